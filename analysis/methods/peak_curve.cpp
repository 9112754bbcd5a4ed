// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/methods/peak_curve.h"

#include <algorithm>
#include <utility>

namespace tsc::analysis {

namespace {

// Indices [first, last) around the peak's top where it is above 1 % of it.
std::pair<std::size_t, std::size_t> OwnSpan(const std::vector<double>& peak) {
  // max_element returns the end of an empty range, so peak[top] would read past it.
  if (peak.empty()) return {0, 0};
  const auto top =
      static_cast<std::size_t>(std::max_element(peak.begin(), peak.end()) - peak.begin());
  // Relative to the height: a top of 200 gives a floor of 2, and a neighbour at exactly 2 still
  // counts.
  const double floor = 0.01 * peak[top];
  // Both walks stop at the first point under the floor, so a later rise above it, past a gap,
  // stays out.
  std::size_t first = top, last = top;
  while (first > 0 && peak[first - 1] >= floor) --first;
  while (last + 1 < peak.size() && peak[last + 1] >= floor) ++last;
  return {first, last + 1};
}

}  // namespace

bool WithinBounds(double temperatureK, std::optional<double> lowK, std::optional<double> highK) {
  return !(lowK && temperatureK < *lowK) && !(highK && temperatureK > *highK);
}

PeakCurve PointsWithinBounds(std::span<const double> temperaturesK,
                             std::span<const double> signal, std::optional<double> lowK,
                             std::optional<double> highK) {
  PeakCurve out;
  const std::size_t count = std::min(temperaturesK.size(), signal.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (!WithinBounds(temperaturesK[i], lowK, highK)) continue;
    out.temperaturesK.push_back(temperaturesK[i]);
    out.signal.push_back(signal[i]);
  }
  return out;
}

PeakCurve FittedPeakCurve(const fit::FitCurves& curves, std::size_t peak) {
  PeakCurve out;
  if (peak >= curves.peaks.size()) return out;
  const std::vector<double>& own = curves.peaks[peak];
  const auto [first, last] = OwnSpan(own);
  // own sets the span, but the other three arrays are indexed with it too, so the loop ends at the
  // shortest of them.
  for (std::size_t i = first; i < last && i < curves.temperaturesK.size() &&
                              i < curves.data.size() && i < curves.fit.size();
       ++i) {
    out.temperaturesK.push_back(curves.temperaturesK[i]);
    // With data 105, fit 100 and own 60 the result is 65: the other 40 of the fit is removed and
    // the residual of 5 stays.
    out.signal.push_back(curves.data[i] - curves.fit[i] + own[i]);
  }
  return out;
}

PeakCurve CurveOfPeak(std::span<const double> temperaturesK, std::span<const double> signal,
                      const fit::FitResult* fit, int peak, std::optional<double> lowK,
                      std::optional<double> highK) {
  // The bounds play no part for a fitted peak; its extent comes from OwnSpan instead.
  if (fit && peak >= 0 && static_cast<std::size_t>(peak) < fit->curves.peaks.size())
    return FittedPeakCurve(fit->curves, static_cast<std::size_t>(peak));
  return PointsWithinBounds(temperaturesK, signal, lowK, highK);
}

}  // namespace tsc::analysis
