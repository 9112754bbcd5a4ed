// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/methods/initial_rise.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/methods/curve_input.h"
#include "analysis/methods/line_fit.h"
#include "text/analysis_texts.h"

namespace tsc::analysis {
namespace {

constexpr std::size_t kMinimumPoints = 4;

InitialRiseResult Failed(std::string message) {
  InitialRiseResult result;
  result.status = AnalysisStatus::Failed(std::move(message));
  return result;
}

// The noise of a stretch of signal: the spread of its second differences,
// which a smooth rise hardly has (median absolute value, scaled to a
// standard deviation: sqrt(6) for the difference, 0.6745 for the median).
double NoiseLevel(std::span<const double> y) {
  if (y.size() < 3) return 0;
  std::vector<double> curvatures;
  for (std::size_t i = 2; i < y.size(); ++i)
    curvatures.push_back(std::abs(y[i] - 2 * y[i - 1] + y[i - 2]));
  std::nth_element(curvatures.begin(), curvatures.begin() + curvatures.size() / 2,
                   curvatures.end());
  return curvatures[curvatures.size() / 2] / 0.6745 / std::sqrt(6.0);
}

// [first, last) of the rising edge: up to the last point at or below
// fraction * the highest signal before the top, down to the first point of
// the run above three times the noise that reaches it.
IndexSpan RisingEdge(std::span<const double> y, double fraction) {
  const std::size_t top = std::max_element(y.begin(), y.end()) - y.begin();
  const double cutoff = fraction * y[top];
  std::size_t last = top + 1;
  while (last > 0 && y[last - 1] > cutoff) --last;
  if (last == 0) return {0, 0};
  const double floor = std::max(0.0, 3 * NoiseLevel(y.first(last)));
  std::size_t first = last;
  while (first > 0 && y[first - 1] > floor) --first;
  return {first, last};
}

}  // namespace

InitialRiseResult InitialRise(std::span<const double> temperaturesK,
                              std::span<const double> signal, const InitialRiseOptions& options) {
  if (auto message = CheckCurve(temperaturesK, signal)) return Failed(*message);
  if (auto message = CheckTemperatureSpan(temperaturesK)) return Failed(*message);
  IndexSpan used;
  if (options.rangeK) {
    if (auto message = CheckRange(*options.rangeK)) return Failed(*message);
    used = PointsWithin(temperaturesK, options.rangeK);
  } else {
    if (!(options.fractionOfPeak > 0 && options.fractionOfPeak <= 1))
      return Failed(text::kFractionInvalid);
    if (!signal.empty()) used = RisingEdge(signal, options.fractionOfPeak);
  }
  std::vector<double> x, lnY;
  InitialRiseResult result;
  for (std::size_t i = used.first; i < used.last; ++i) {
    if (!(signal[i] > 0)) continue;  // only within a range can one be here
    if (x.empty()) result.lowTemperatureK = temperaturesK[i];
    result.highTemperatureK = temperaturesK[i];
    x.push_back(1 / temperaturesK[i]);
    lnY.push_back(std::log(signal[i]));
  }
  if (x.size() < kMinimumPoints) {
    const std::string message = fmt::format(text::kTooFewRisePoints, x.size());
    return Failed(message);
  }
  // The peak this rise belongs to: the highest signal from the first point
  // used until the signal falls below half of it.
  double top = 0.0;
  for (std::size_t i = used.first; i < signal.size(); ++i) {
    if (signal[i] < 0.5 * top) break;
    top = std::max(top, signal[i]);
  }
  const double firstSignal = std::exp(lnY.front());
  if (top > 0.0 && firstSignal > kRiseStartShare * top) {
    char share[32];
    std::snprintf(share, sizeof share, "%.2g", 100.0 * firstSignal / top);
    char at[32];
    std::snprintf(at, sizeof at, "%.6g", result.lowTemperatureK);
    result.warnings.push_back(fmt::format(text::kRiseStartsHigh, at, share));
  }
  const LineFit fit = FitLine(x, lnY);
  result.pointCount = x.size();
  const double k = options.constants.BoltzmannEvPerK();
  result.activationEnergyEv = -fit.slope * k;
  result.standardErrorEv = fit.slopeError * k;
  // Temperatures so close in 1/T that the line's slope is lost count as no rise.
  result.status = result.activationEnergyEv > 0 && std::isfinite(result.activationEnergyEv) &&
                          std::isfinite(result.standardErrorEv)
                      ? AnalysisStatus::Ok()
                      : AnalysisStatus::Failed(text::kRiseNotRising);
  return result;
}

}  // namespace tsc::analysis
