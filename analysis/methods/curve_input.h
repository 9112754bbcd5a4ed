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

// What the methods can resolve: a peak's shape needs a curve wider than a
// thermometer's resolution (a curve of 1e-9 K once fitted to "Tm 400 ±
// 1.7e10" and gave an initial-rise energy of 5e10 eV), and no measurement
// comes near 1e7 K (temperatures near 1e302 K overflowed the kinetics into
// messages about the signal). The bound is far above any laboratory so that
// synthetic curves, a sawtooth "i i%7" of 1.8 M points, still test the fit.
inline constexpr double kMinTemperatureSpanK = 0.01;
inline constexpr double kMaxCurveTemperatureK = 1e7;

// A Japanese message when the (increasing) temperatures span less than
// kMinTemperatureSpanK or reach beyond kMaxCurveTemperatureK; none for an
// empty span.
std::optional<std::string> CheckTemperatureSpan(std::span<const double> temperaturesK);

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
