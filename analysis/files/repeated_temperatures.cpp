// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/files/repeated_temperatures.h"

#include <algorithm>

namespace tsc::analysis {

RepeatedTemperatureMerge MergeRepeatedTemperatures(std::span<const double> temperatures,
                                                   std::span<const double> signal) {
  const std::size_t n = std::min(temperatures.size(), signal.size());
  RepeatedTemperatureMerge result;
  result.temperatures.reserve(n);
  result.signal.reserve(n);
  // The group of equal temperatures being summed: its sum and size. The
  // mean is taken once the group closes, so that it does not depend on
  // rounding of running means.
  double groupSum = 0;
  std::size_t groupSize = 0;
  auto closeGroup = [&] {
    if (groupSize > 0) result.signal.back() = groupSum / static_cast<double>(groupSize);
  };
  for (std::size_t i = 0; i < n; ++i) {
    const double t = temperatures[i];
    if (!result.temperatures.empty()) {
      const double last = result.temperatures.back();
      if (t == last) {
        groupSum += signal[i];
        ++groupSize;
        ++result.mergedPoints;
        continue;
      }
      if (!(t > last)) {
        ++result.droppedPoints;
        continue;
      }
    } else if (t != t) {  // NaN before any point
      ++result.droppedPoints;
      continue;
    }
    closeGroup();
    result.temperatures.push_back(t);
    result.signal.push_back(signal[i]);
    groupSum = signal[i];
    groupSize = 1;
  }
  closeGroup();
  return result;
}

MeasuredCurve MergeRepeatedTemperatures(const MeasuredCurve& timeOrdered, std::size_t* mergedPoints,
                                        std::size_t* droppedPoints) {
  RepeatedTemperatureMerge merge =
      MergeRepeatedTemperatures(timeOrdered.temperaturesK, timeOrdered.signal);
  MeasuredCurve curve = timeOrdered;
  curve.temperaturesK = std::move(merge.temperatures);
  curve.signal = std::move(merge.signal);
  if (mergedPoints) *mergedPoints = merge.mergedPoints;
  if (droppedPoints) *droppedPoints = merge.droppedPoints;
  return curve;
}

}  // namespace tsc::analysis
