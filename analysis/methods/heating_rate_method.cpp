// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/methods/heating_rate_method.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "analysis/methods/line_fit.h"
#include "text/analysis_texts.h"

namespace tsc::analysis {
namespace {

// Turns pairs of heating rate and peak temperature into an activation energy and a frequency
// factor. HeatingRateMethod checks the pairs, maps each to a point (1/Tm, ln(Tm^2/beta)), lets
// FitLine draw the line and converts slope and intercept back. Rejections go through Failed, which
// leaves the energies and errors at their defaults.
HeatingRateResult Failed(std::string message, std::size_t count) {
  HeatingRateResult result;
  result.status = AnalysisStatus::Failed(std::move(message));
  result.curveCount = count;
  return result;
}

}  // namespace

HeatingRateResult HeatingRateMethod(std::span<const PeakAtRate> peaks,
                                    const PhysicalConstants& constants) {
  if (peaks.size() < 2) {
    const std::string message = fmt::format(text::kTooFewRates, peaks.size());
    return Failed(message, peaks.size());
  }
  std::vector<double> x, y;
  for (const PeakAtRate& peak : peaks) {
    const double beta = peak.heatingRateKPerS, tm = peak.peakTemperatureK;
    // The negated form also rejects NaN. Zero or negative values would break the reciprocal or the
    // logarithm below.
    if (!(std::isfinite(beta) && beta > 0 && std::isfinite(tm) && tm > 0))
      return Failed(text::kRateValuesInvalid, peaks.size());
    x.push_back(1 / tm);
    y.push_back(std::log(tm * tm / beta));
  }
  bool allEqual = true;
  // Compares the reciprocals, not Tm, because FitLine divides by the spread of x.
  for (double v : x) allEqual = allEqual && v == x.front();
  if (allEqual) return Failed(text::kRatePeaksCoincide, peaks.size());

  const LineFit fit = FitLine(x, y);
  // A peak that falls with rising rate gives a negative slope and so a negative E. A positive
  // slope also keeps the divisions by it below valid.
  if (!(fit.slope > 0 && std::isfinite(fit.slope) && std::isfinite(fit.intercept)))
    return Failed(text::kRateSlopeNotPositive, peaks.size());
  HeatingRateResult result;
  result.status = AnalysisStatus::Ok();
  result.curveCount = peaks.size();
  const double k = constants.BoltzmannEvPerK();
  // slope = E/k and intercept = ln(E/(s*k)), so s = slope * exp(-intercept).
  result.activationEnergyEv = fit.slope * k;
  result.frequencyFactorPerS = fit.slope * std::exp(-fit.intercept);
  std::vector<std::pair<double, double>> points;
  for (const PeakAtRate& peak : peaks)
    points.emplace_back(peak.heatingRateKPerS, peak.peakTemperatureK);
  // unique drops only adjacent duplicates, hence the sort. (1, 400), (2, 410), (1, 400) leaves 2
  // distinct points, so no errors are given, although the line was fitted through all three.
  std::sort(points.begin(), points.end());
  result.distinctPointCount =
      static_cast<std::size_t>(std::unique(points.begin(), points.end()) - points.begin());
  if (result.distinctPointCount < 3) {
    const std::string message = fmt::format(text::kRateErrorsNeedThree, result.distinctPointCount);
    result.noErrorsReason = message;
  } else {
    result.activationEnergyErrorEv = fit.slopeError * k;
    // ln s = ln slope - intercept, to first order in the two errors.
    const double relSlope = fit.slopeError / fit.slope;
    // FitLine's covariance is negative here, since every 1/Tm is positive, so the last term adds
    // to the variance.
    const double varLnS = relSlope * relSlope + fit.interceptError * fit.interceptError -
                          2 * fit.covariance / fit.slope;
    // An error of ln s is a relative error of s, hence the factor; max keeps rounding from handing
    // sqrt a negative number.
    result.frequencyFactorErrorPerS = result.frequencyFactorPerS * std::sqrt(std::max(0.0, varLnS));
  }
  // Peaks that barely move with the rate give an E, and with it an s, beyond
  // the range of a double.
  for (double v :
       {result.activationEnergyEv, result.frequencyFactorPerS,
        result.activationEnergyErrorEv.value_or(0), result.frequencyFactorErrorPerS.value_or(0)}) {
    if (!std::isfinite(v)) return Failed(text::kRateFactorOutOfRange, peaks.size());
  }
  return result;
}

}  // namespace tsc::analysis
