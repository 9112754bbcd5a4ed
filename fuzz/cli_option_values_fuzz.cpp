// SPDX-License-Identifier: GPL-3.0-or-later
// The values typed after tsc-cli's analysis options: each parser either
// returns what it promises (a finite positive rate, a finite range with its
// low end below its high end, a finite trap whose order matches b) or
// refuses with tsc::Exception and a message. The first byte picks the
// parser, the rest is the text typed.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/fit/fit_bounds.h"
#include "core/errors.h"
#include "tools/cli/option_values.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void Check(std::uint8_t which, const std::string& text) {
  using namespace tsc;
  switch (which % 8) {
    case 0: {
      const double rate = cli::HeatingRateKPerS(text);
      // Inside the fit's bounds, the one rule every subcommand keeps.
      Require(std::isfinite(rate) && rate > 0 && !analysis::fit::HeatingRateRefusal(rate));
      break;
    }
    case 1:
      for (double rate : cli::HeatingRatesKPerS(text))
        Require(std::isfinite(rate) && rate > 0 && !analysis::fit::HeatingRateRefusal(rate));
      break;
    case 2:
    case 3: {
      const analysis::TemperatureRange range = cli::RangeK(text, which % 8 == 3);
      Require(std::isfinite(range.lowK) && std::isfinite(range.highK) && range.lowK < range.highK);
      break;
    }
    case 4: {
      const analysis::TrapLevel trap = cli::TrapFromText(text);
      for (double v : {trap.activationEnergyEv, trap.frequencyFactorPerS, trap.trapDensityPerCm2,
                       trap.kineticOrderB}) {
        Require(std::isfinite(v));
      }
      using analysis::PeakOrder;
      const PeakOrder expected = trap.kineticOrderB == 1.0   ? PeakOrder::kFirst
                                 : trap.kineticOrderB == 2.0 ? PeakOrder::kSecond
                                                             : PeakOrder::kGeneral;
      Require(trap.order == expected);
      break;
    }
    case 5: {
      const double value = cli::PositiveNumber("--area", text);
      Require(std::isfinite(value) && value > 0);
      break;
    }
    case 6:
      Require(std::isfinite(cli::FiniteNumber("--t0", text)));
      break;
    case 7:
      // A known name gives a row with a symbol, any other text none.
      if (const auto unit = UnitNamed(text)) {
        Require(unit->cliName == text && !cli::UnitSymbol(*unit).empty());
      } else {
        for (const std::string& name : cli::UnitNames()) Require(name != text);
      }
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    Check(data[0], text);
  } catch (const tsc::Exception& error) {
    Require(std::string(error.what()).size() > 0);
  }
  return 0;
}
