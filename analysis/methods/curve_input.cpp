// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/methods/curve_input.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "text/analysis_texts.h"

namespace tsc::analysis {

// Returns the fault at the lowest index. At one index finiteness is tested first, so the later
// comparisons see only finite numbers. Two empty spans have no fault.
std::optional<CurveFault> FindCurveFault(std::span<const double> temperaturesK,
                                         std::span<const double> signal) {
  using Kind = CurveFault::Kind;
  // Must come before the loop, which indexes signal by the temperatures' count.
  if (temperaturesK.size() != signal.size()) return CurveFault{Kind::kLengthsDiffer};
  for (std::size_t i = 0; i < temperaturesK.size(); ++i) {
    if (!std::isfinite(temperaturesK[i]) || !std::isfinite(signal[i]))
      return CurveFault{Kind::kNotFinite, i};
    if (!(temperaturesK[i] > 0)) return CurveFault{Kind::kTemperatureNotPositive, i};
    // Equal neighbours are refused too: 300, 300 is a fault at index 1. PointsWithin's binary
    // searches rely on this order.
    if (i > 0 && !(temperaturesK[i] > temperaturesK[i - 1]))
      return CurveFault{Kind::kNotIncreasing, i};
  }
  return std::nullopt;
}

std::optional<std::string> CheckCurve(std::span<const double> temperaturesK,
                                      std::span<const double> signal) {
  const std::optional<CurveFault> fault = FindCurveFault(temperaturesK, signal);
  if (!fault) return std::nullopt;
  switch (fault->kind) {
    case CurveFault::Kind::kLengthsDiffer:
      return std::string(text::kCurveLengthsDiffer);
    case CurveFault::Kind::kNotFinite:
      return std::string(text::kCurveNotFinite);
    case CurveFault::Kind::kTemperatureNotPositive:
      return std::string(text::kCurveTemperatureNotPositive);
    case CurveFault::Kind::kNotIncreasing:
      break;
  }
  return std::string(text::kCurveNotIncreasing);
}

// Reads only the first and last temperatures, so the answer holds only for a curve that CheckCurve
// has accepted.
std::optional<std::string> CheckTemperatureSpan(std::span<const double> temperaturesK) {
  if (temperaturesK.empty()) return std::nullopt;
  const double low = temperaturesK.front(), high = temperaturesK.back();
  // The ceiling comes first, so a curve that is both too hot and too narrow gets this message.
  if (high > kMaxCurveTemperatureK) {
    return fmt::format(text::kCurveTemperatureTooHigh, fmt::format("{:g}", high),
                       fmt::format("{:g}", kMaxCurveTemperatureK));
  }
  // A span exactly at the minimum passes. A single point has a span of 0.
  if (!(high - low >= kMinTemperatureSpanK)) {
    return fmt::format(text::kCurveSpanTooNarrow, fmt::format("{:g}", high - low),
                       fmt::format("{:g}", kMinTemperatureSpanK));
  }
  return std::nullopt;
}

std::optional<std::string> CheckRange(const TemperatureRange& range) {
  // Equal ends are refused as well as reversed ones. An infinite end is refused here, though
  // PointsWithin would accept it as open.
  if (!std::isfinite(range.lowK) || !std::isfinite(range.highK) || !(range.lowK < range.highK))
    return std::string(text::kRangeInvalid);
  return std::nullopt;
}

// Gives a half-open index span while both temperature ends are inclusive: 310 to 320 over 300,
// 310, 320, 330 gives {1, 3}. The temperatures must be sorted.
IndexSpan PointsWithin(std::span<const double> temperaturesK,
                       const std::optional<TemperatureRange>& range) {
  if (!range) return {0, temperaturesK.size()};
  // The searches would read a NaN end as below or above every point.
  if (std::isnan(range->lowK) || std::isnan(range->highK)) return {0, 0};
  const auto begin = std::lower_bound(temperaturesK.begin(), temperaturesK.end(), range->lowK);
  // Searching from begin keeps the end from falling before it. A reversed range, 320 to 310 over
  // the same points, gives the empty {2, 2} rather than a negative length.
  const auto end = std::upper_bound(begin, temperaturesK.end(), range->highK);
  return {static_cast<std::size_t>(begin - temperaturesK.begin()),
          static_cast<std::size_t>(end - temperaturesK.begin())};
}

}  // namespace tsc::analysis
