// SPDX-License-Identifier: GPL-3.0-or-later
// Peaks are listed by Tm everywhere (fits, tables, files): one order for all.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <numeric>
#include <span>
#include <vector>

namespace tsc::analysis {

// The indices of peaks in ascending Tm (tmOf gives a peak's), peaks of equal
// Tm in their given order.
template <class Peaks, class TmOf>
std::vector<std::size_t> OrderByTm(const Peaks& peaks, TmOf tmOf) {
  std::vector<std::size_t> order(std::size(peaks));
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return tmOf(peaks[a]) < tmOf(peaks[b]);
  });
  return order;
}

inline std::vector<std::size_t> OrderByTm(std::span<const double> tmK) {
  return OrderByTm(tmK, [](double t) { return t; });
}

}  // namespace tsc::analysis
