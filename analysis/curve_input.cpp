// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/curve_input.h"

#include <algorithm>
#include <cmath>

#include "text/analysis_texts.h"

namespace tsc::analysis {

// Checks sampled curves and selects part of them. The checks return a message for the first fault
// they meet and nothing for good input. PointsWithin finds its indices by binary search and checks
// nothing itself, so the temperatures must already be in increasing order.
std::optional<std::string> CheckCurve(std::span<const double> temperaturesK,
                                      std::span<const double> signal) {
  if (temperaturesK.size() != signal.size()) return std::string(text::kCurveLengthsDiffer);
  for (std::size_t i = 0; i < temperaturesK.size(); ++i) {
    if (!std::isfinite(temperaturesK[i]) || !std::isfinite(signal[i]))
      return std::string(text::kCurveNotFinite);
    if (!(temperaturesK[i] > 0)) return std::string(text::kCurveTemperatureNotPositive);
    if (i > 0 && !(temperaturesK[i] > temperaturesK[i - 1]))
      return std::string(text::kCurveNotIncreasing);
  }
  return std::nullopt;
}

std::optional<std::string> CheckRange(const TemperatureRange& range) {
  if (!std::isfinite(range.lowK) || !std::isfinite(range.highK) || !(range.lowK < range.highK))
    return std::string(text::kRangeInvalid);
  return std::nullopt;
}

IndexSpan PointsWithin(std::span<const double> temperaturesK,
                       const std::optional<TemperatureRange>& range) {
  if (!range) return {0, temperaturesK.size()};
  // With 300, 310, 320 and a range from 310 to 320, the searches give 1 and 3, so both ends are
  // included. A range that falls between two points gives an empty span.
  const auto begin = std::lower_bound(temperaturesK.begin(), temperaturesK.end(), range->lowK);
  const auto end = std::upper_bound(begin, temperaturesK.end(), range->highK);
  return {static_cast<std::size_t>(begin - temperaturesK.begin()),
          static_cast<std::size_t>(end - temperaturesK.begin())};
}

}  // namespace tsc::analysis
