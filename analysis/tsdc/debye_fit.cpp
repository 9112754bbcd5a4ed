// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/tsdc/debye_fit.h"

#include <cmath>

#include "analysis/fit/fit_curve.h"

namespace tsc::analysis::tsdc {

// Runs the general curve fit with a single peak and restates its result as relaxation quantities.
// The options are copied into a fit description, FitCurve does the work, and the peak's frequency
// factor s becomes τ0 = 1/s. The background is then evaluated again from its fitted parameters on
// the caller's own temperatures, so it can be subtracted point by point.
DebyeFit FitDebye(std::span<const double> temperaturesK, std::span<const double> signal,
                  const DebyeFitOptions& options) {
  fit::FitDescription description;
  description.temperaturesK.assign(temperaturesK.begin(), temperaturesK.end());
  description.intensities.assign(signal.begin(), signal.end());
  description.rangeLowK = options.rangeLowK;
  description.rangeHighK = options.rangeHighK;
  description.peakCount = 1;
  description.order = options.kind == DebyeFitKind::kSingle ? PeakOrder::kFirst
                                                            : PeakOrder::kGaussianDepths;
  description.background = options.background;
  description.heatingRateKPerS = options.heatingRateKPerS;
  description.boltzmannEvPerK = options.constants.BoltzmannEvPerK();
  description.elementaryChargeC = options.constants.elementaryChargeC;
  description.cancelRequested = options.cancelRequested;
  const fit::FitResult result = fit::FitCurve(description);

  DebyeFit out;
  // Sized before the early return, so even a failed fit hands back one zero per input point.
  out.background.assign(temperaturesK.size(), 0.0);
  if (!result.Usable() || result.peaks.empty()) {
    out.message = result.message;
    return out;
  }
  out.usable = true;
  out.message = result.message;
  out.warnings = result.warnings;
  const fit::PeakFit& peak = result.peaks.front();
  out.energyEv = peak.energyEv;
  out.energySigmaEv = peak.energySigmaEv;
  out.tmK = peak.tmK;
  if (peak.frequencyPerS && *peak.frequencyPerS > 0) {
    out.tau0S = 1.0 / *peak.frequencyPerS;
    out.log10Tau0 = -std::log10(*peak.frequencyPerS);
    if (peak.frequencySigmaPerS) {
      // First-order propagation, σ(log10 s) = σs/(s ln 10), and the sign change to τ0 leaves it as
      // it is: s = 1e12 with σs = 2.3e11 gives 0.1 decade.
      out.log10Tau0Sigma = *peak.frequencySigmaPerS / (*peak.frequencyPerS * std::log(10.0));
    }
  }
  out.widthEv = peak.modelParameter;
  out.widthSigmaEv = peak.modelParameterSigma;
  const std::vector<double>& p = result.backgroundParameters;
  if (!result.curves.temperaturesK.empty()) {
    // The reference temperatures come from the fit's own curve, not from the input: the linear
    // form counts from its first point, the exponential from its last, where it equals p[0] +
    // p[1].
    const double firstK = result.curves.temperaturesK.front();
    const double lastK = result.curves.temperaturesK.back();
    for (std::size_t i = 0; i < temperaturesK.size(); ++i) {
      const double t = temperaturesK[i];
      if (result.background == fit::BackgroundKind::kLinear && p.size() >= 2) {
        out.background[i] = p[0] + p[1] * (t - firstK);
      } else if (result.background == fit::BackgroundKind::kExponential && p.size() >= 3) {
        out.background[i] = p[0] + p[1] * std::exp((t - lastK) / p[2]);
      }
    }
  }
  return out;
}

}  // namespace tsc::analysis::tsdc
