// SPDX-License-Identifier: GPL-3.0-or-later
// The values typed after tsc-cli fit's --tm, --range and --fix, read by the
// functions the command reads them with. Each is taken whole or refused
// with a Japanese message in UTF-8, never with a crash. An accepted --tm
// list holds one finite temperature per item, the --celsius reading of each
// the kelvin one plus 273.15; an accepted range is finite and rising;
// accepted --fix items each hold a name, a peak number (0: every peak) and
// a finite value, and the fit's check of them against a small two-peak
// curve, for every model, passes or refuses in the same way.
// The first byte picks the option and --celsius, the rest is the text
// typed; for --fix each line is one repetition of the option.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/fit/fit_curve.h"
#include "analysis/fit/fixed_parameters.h"
#include "core/errors.h"
#include "core/units.h"
#include "text/utf8.h"
#include "tools/cli/option_values.h"
#include "tools/cli/usage_errors.h"

namespace {

using tsc::analysis::fit::FitDescription;

void Require(bool condition) {
  if (!condition) std::abort();
}

// Well-formed UTF-8 with at least one character from U+3000 to U+9FFF
// (kana, kanji, Japanese punctuation).
void RequireJapanese(std::string_view message) {
  Require(tsc::text::IsUtf8(message));
  bool japanese = false;
  for (std::size_t i = 0; i < message.size(); ++i) {
    const auto lead = static_cast<unsigned char>(message[i]);
    japanese = japanese || (lead >= 0xE3 && lead <= 0xE9);
  }
  Require(japanese);
}

void CheckTemperatures(const std::string& text) {
  std::vector<double> kelvin;
  try {
    kelvin = tsc::cli::PeakTemperaturesK(text, false);
  } catch (const tsc::Exception& error) {
    RequireJapanese(error.Message());
    try {
      tsc::cli::PeakTemperaturesK(text, true);
      std::abort();  // the scale changes no item's reading
    } catch (const tsc::Exception& celsius) {
      Require(celsius.Message() == error.Message());
    }
    return;
  }
  Require(kelvin.size() == 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')));
  const std::vector<double> celsius = tsc::cli::PeakTemperaturesK(text, true);
  Require(celsius.size() == kelvin.size());
  for (std::size_t i = 0; i < kelvin.size(); ++i) {
    Require(std::isfinite(kelvin[i]) && celsius[i] == kelvin[i] + tsc::kZeroCelsiusK);
  }
}

void CheckRange(const std::string& text, bool celsius) {
  try {
    const tsc::analysis::TemperatureRange range = tsc::cli::RangeK(text, celsius);
    Require(std::isfinite(range.lowK) && std::isfinite(range.highK) && range.lowK < range.highK);
  } catch (const tsc::Exception& error) {
    RequireJapanese(error.Message());
  }
}

const FitDescription& TwoPeaks() {
  static const FitDescription curve = [] {
    FitDescription description;
    for (double t = 350.0; t <= 520.0; t += 2.0) {
      description.temperaturesK.push_back(t);
      description.intensities.push_back(std::exp(-(t - 420.0) * (t - 420.0) / 300.0) +
                                        0.6 * std::exp(-(t - 465.0) * (t - 465.0) / 250.0));
    }
    description.peakCount = 2;
    return description;
  }();
  return curve;
}

void CheckFixed(const std::string& text) {
  std::vector<std::string> items;
  for (std::string_view line : tsc::cli::SplitAt(text, '\n')) items.emplace_back(line);
  std::vector<tsc::analysis::fit::FixedParameter> fixed;
  try {
    fixed = tsc::cli::FixedParameters(items);
  } catch (const tsc::cli::WordedUsageError& error) {
    RequireJapanese(error.what());
    Require(tsc::cli::UsageErrorText(error) == std::string(error.what()) + "\n");
    return;
  }
  Require(fixed.size() == items.size() + static_cast<std::size_t>(
                                             std::count(text.begin(), text.end(), ',')));
  for (const auto& parameter : fixed)
    Require(!parameter.name.empty() && parameter.peak >= 0 && std::isfinite(parameter.value));
  // Every model, named by its place in the list of models.
  for (int model = 0; model < 7; ++model) {
    FitDescription description = TwoPeaks();
    description.order = static_cast<decltype(description.order)>(model);
    description.fixedParameters = fixed;
    if (const auto refusal = tsc::analysis::fit::CheckFixedParameters(description))
      RequireJapanese(*refusal);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0:
      CheckTemperatures(text);
      break;
    case 1:
    case 2:
      CheckRange(text, data[0] % 4 == 2);
      break;
    default:
      CheckFixed(text);
      break;
  }
  return 0;
}
