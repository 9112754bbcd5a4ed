// SPDX-License-Identifier: GPL-3.0-or-later
// Checks shared by the methods that read a sampled curve, and the choice of
// the points within a temperature range.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "analysis/methods/peak_characteristics.h"

namespace tsc::analysis {

// The first fault of a sampled curve, read point by point: at each point its
// values are finite, then its temperature positive, then above the one before.
// `index` is the 0-based point (0 for differing lengths); callers word it
// their own way.
struct CurveFault {
  enum class Kind { kLengthsDiffer, kNotFinite, kTemperatureNotPositive, kNotIncreasing };
  Kind kind;
  std::size_t index = 0;
};
std::optional<CurveFault> FindCurveFault(std::span<const double> temperaturesK,
                                         std::span<const double> signal);

// A Japanese message when the spans differ in length, hold NaN or infinity, or
// the temperatures (in K) are not positive and strictly increasing.
std::optional<std::string> CheckCurve(std::span<const double> temperaturesK,
                                      std::span<const double> signal);

// A Japanese message for a range whose ends are not finite and increasing.
std::optional<std::string> CheckRange(const TemperatureRange& range);

// Indices [first, last) of the points within the range, ends included; all
// points without a range, none for a NaN end. The temperatures increase.
struct IndexSpan {
  std::size_t first = 0;
  std::size_t last = 0;
  std::size_t Size() const { return last - first; }
};
IndexSpan PointsWithin(std::span<const double> temperaturesK,
                       const std::optional<TemperatureRange>& range);

}  // namespace tsc::analysis
