// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli's --fix values as typed, on a small two-peak curve: read, checked against
// the model, then fitted. Reading never crashes; what the check accepts the
// fit does not refuse for the fixed parameters, what it refuses the fit
// refuses with the same message; a usable fit reports finite numbers and
// no error for a held parameter. The first byte chooses the model and the
// number of peaks, the rest is the text after --fix.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/fit/fit_curve.h"
#include "analysis/fit/fixed_parameters.h"
#include "analysis/fit/peak_shape.h"
#include "tools/cli/option_values.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

const tsc::analysis::fit::FitDescription& Curve() {
  static const tsc::analysis::fit::FitDescription curve = [] {
    tsc::analysis::fit::FitDescription description;
    for (double t = 350.0; t <= 520.0; t += 2.0) {
      description.temperaturesK.push_back(t);
      description.intensities.push_back(
          tsc::analysis::fit::PeakIntensity(t, 420.0, 600.0, 1.1, 1.3, 8.617e-5) +
          tsc::analysis::fit::PeakIntensity(t, 460.0, 1000.0, 1.4, 1.6, 8.617e-5));
    }
    return description;
  }();
  return curve;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tsc::analysis::fit;
  if (size < 1 || size > 4096) return 0;
  FitDescription description = Curve();
  description.order = static_cast<PeakOrder>(data[0] % 3);
  description.peakCount = 1 + (data[0] >> 2) % 3;
  description.maxIterations = 20;
  description.maxModelValues = 2e5;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (tsc::cli::ReadFixedParameters(text, description.fixedParameters)) return 0;
  const auto refusal = CheckFixedParameters(description);
  const FitResult result = FitCurve(description);
  if (refusal) {
    Require(result.status == FitStatus::kRefused && result.message == *refusal);
    return 0;
  }
  if (!result.Usable()) return 0;
  for (const PeakFit& peak : result.peaks) {
    for (double v : {peak.tmK, peak.im, peak.energyEv, peak.order}) Require(std::isfinite(v));
    for (const std::string& name : peak.fixedParameters) {
      if (name == "E") Require(!peak.energySigmaEv);
      if (name == "Tm") Require(!peak.tmSigmaK);
      if (name == "Im") Require(!peak.imSigma);
      if (name == "b") Require(!peak.orderSigma);
    }
  }
  return 0;
}
