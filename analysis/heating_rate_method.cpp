// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/heating_rate_method.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "analysis/line_fit.h"
#include "text/analysis_texts.h"

namespace tsc::analysis {
namespace {

// Only the status and curve count are filled in; the numbers keep their zero defaults and the
// optionals stay empty, so a failure found after the fit hands back no half-computed values.
HeatingRateResult Failed(std::string message, std::size_t count) {
  HeatingRateResult r;
  r.status = AnalysisStatus::Failed(std::move(message));
  r.curveCount = count;
  return r;
}

}  // namespace

HeatingRateResult HeatingRateMethod(std::span<const PeakAtRate> peaks,
                                    const PhysicalConstants& constants) {
  if (peaks.size() < 2) {
    const std::string message = fmt::format(text::kTooFewRates, peaks.size());
    return Failed(message, peaks.size());
  }
  std::vector<double> x, y;
  for (const PeakAtRate& p : peaks) {
    const double beta = p.heatingRateKPerS, tm = p.peakTemperatureK;
    // Written as a negated conjunction so that NaN is rejected too; past this point 1/tm and the
    // logarithm are defined.
    if (!(std::isfinite(beta) && beta > 0 && std::isfinite(tm) && tm > 0))
      return Failed(text::kRateValuesInvalid, peaks.size());
    x.push_back(1 / tm);
    y.push_back(std::log(tm * tm / beta));
  }
  // A line needs some spread in 1/Tm. The comparison is exact, so peaks that differ only by
  // rounding go on to the fit and are left to the later checks.
  bool allEqual = true;
  for (double v : x) allEqual = allEqual && v == x.front();
  if (allEqual) return Failed(text::kRatePeaksCoincide, peaks.size());

  const LineFit fit = FitLine(x, y);
  if (!(fit.slope > 0 && std::isfinite(fit.slope) && std::isfinite(fit.intercept)))
    return Failed(text::kRateSlopeNotPositive, peaks.size());
  HeatingRateResult r;
  r.status = AnalysisStatus::Ok();
  r.curveCount = peaks.size();
  // For example, a slope of 12000 K with k near 8.617e-5 eV/K gives E of about 1.03 eV.
  const double k = constants.BoltzmannEvPerK();
  // slope = E/k and intercept = ln(E/(s*k)), so s = slope * exp(-intercept).
  r.activationEnergyEv = fit.slope * k;
  r.frequencyFactorPerS = fit.slope * std::exp(-fit.intercept);
  std::vector<std::pair<double, double>> points;
  for (const PeakAtRate& p : peaks) points.emplace_back(p.heatingRateKPerS, p.peakTemperatureK);
  // std::unique merges only neighbours, so equal pairs must first be sorted together. The rates 1,
  // 1, 2 with peaks 400, 400, 410 count as two distinct points and get no errors, though the line
  // was fitted to all three.
  std::sort(points.begin(), points.end());
  r.distinctPointCount =
      static_cast<std::size_t>(std::unique(points.begin(), points.end()) - points.begin());
  if (r.distinctPointCount < 3) {
    const std::string message = fmt::format(text::kRateErrorsNeedThree, r.distinctPointCount);
    r.noErrorsReason = message;
  } else {
    r.activationEnergyErrorEv = fit.slopeError * k;
    // ln s = ln slope - intercept, to first order in the two errors.
    const double relSlope = fit.slopeError / fit.slope;
    // Slope and intercept come from the same points, hence the covariance term; its minus sign
    // comes from ln s falling with the intercept. Rounding can push the sum just below zero, which
    // the clamp keeps out of the square root.
    const double varLnS = relSlope * relSlope + fit.interceptError * fit.interceptError -
                          2 * fit.covariance / fit.slope;
    r.frequencyFactorErrorPerS = r.frequencyFactorPerS * std::sqrt(std::max(0.0, varLnS));
  }
  // Peaks that barely move with the rate give an E, and with it an s, beyond
  // the range of a double.
  for (double v : {r.activationEnergyEv, r.frequencyFactorPerS,
                   r.activationEnergyErrorEv.value_or(0), r.frequencyFactorErrorPerS.value_or(0)}) {
    // Errors left unset count as 0 and pass. The status is already Ok here, so an overflow has to
    // replace the whole result.
    if (!std::isfinite(v)) return Failed(text::kRateFactorOutOfRange, peaks.size());
  }
  return r;
}

}  // namespace tsc::analysis
