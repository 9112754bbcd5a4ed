// SPDX-License-Identifier: GPL-3.0-or-later
// An instrument's curve made fit for the analysis, which takes strictly
// rising temperatures. In the first channels the heater has not moved yet,
// and a measured temperature jitters by a few thousandths of a degree, so a
// curve in time order repeats and goes back. Points of equal temperature are
// merged (the mean of their signals) and a point whose temperature is below
// the last one kept is dropped; the counts say how much that changed.
//
//   time order T: 27.08 27.08 27.07 27.09 27.11   signal: 6 4 5 3 2
//   result     T: 27.08 27.09 27.11               signal: 5 3 2
//   merged 1 (the second 27.08), dropped 1 (27.07)
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "analysis/common/measured_curve.h"

namespace tsc::analysis {

struct RepeatedTemperatureMerge {
  std::vector<double> temperatures;  // strictly increasing
  std::vector<double> signal;
  std::size_t mergedPoints = 0;   // points folded into an earlier one of equal temperature
  std::size_t droppedPoints = 0;  // points whose temperature was below the last one kept
};

// The points in time order; temperatures and signal of equal length (the
// shorter length is used otherwise). Comparison is exact: a difference of one
// ulp is a rise. NaN temperatures are dropped (they are not above anything).
RepeatedTemperatureMerge MergeRepeatedTemperatures(std::span<const double> temperatures,
                                                   std::span<const double> signal);

// The same on a curve whose points are in time order (as a CSV file lists an
// instrument's export); the curve's other fields are kept.
MeasuredCurve MergeRepeatedTemperatures(const MeasuredCurve& timeOrdered,
                                        std::size_t* mergedPoints = nullptr,
                                        std::size_t* droppedPoints = nullptr);

}  // namespace tsc::analysis
