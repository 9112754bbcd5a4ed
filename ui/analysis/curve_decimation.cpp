// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/curve_decimation.h"

#include <algorithm>
#include <cmath>

namespace tsc::ui::analysis {

// Picks the points a chart needs to draw the visible part of a curve. Two binary searches find the
// visible block in the ascending t, and one neighbour is added on each side. A short block is
// returned point by point; a longer one is walked once, slice by slice.
QList<QPointF> DecimatedPoints(const std::vector<double>& t, const std::vector<double>& y,
                               double factor, double lowT, double highT, int columns) {
  QList<QPointF> points;
  const std::size_t n = std::min(t.size(), y.size());
  if (n == 0) return points;
  auto first = static_cast<std::size_t>(
      std::lower_bound(t.begin(), t.begin() + static_cast<long>(n), lowT) - t.begin());
  auto last = static_cast<std::size_t>(
      std::upper_bound(t.begin(), t.begin() + static_cast<long>(n), highT) - t.begin());
  if (first > 0) --first;
  if (last < n) ++last;
  const std::size_t visible = last > first ? last - first : 0;
  const auto add = [&](std::size_t i) {
    if (std::isfinite(y[i])) points.append(QPointF(t[i], y[i] * factor));
  };
  const double span = highT - lowT;
  // With 800 columns, 1500 points are returned as they are, since the slices could keep up to
  // 1600. A range without a positive, finite width also ends here, before it is used as a divisor.
  if (columns < 1 || visible <= 2 * static_cast<std::size_t>(columns) || !(span > 0) ||
      !std::isfinite(span)) {
    points.reserve(static_cast<qsizetype>(visible));
    for (std::size_t i = first; i < last; ++i) add(i);
    return points;
  }
  // A point exactly at highT can open one slice more, so the most is 2 * (columns + 1) points and
  // the two neighbours.
  points.reserve(2 * columns + 4);
  const double perColumn = columns / span;
  std::size_t i = first;
  // The outside neighbours stay as they are; the slices cover the rest.
  if (t[i] < lowT) add(i++);
  const std::size_t end = last > first && t[last - 1] > highT ? last - 1 : last;
  while (i < end) {
    const long column = static_cast<long>(std::floor((t[i] - lowT) * perColumn));
    // n is no valid index and stands for "no finite value found yet".
    std::size_t lowest = n, highest = n;
    for (; i < end && static_cast<long>(std::floor((t[i] - lowT) * perColumn)) == column; ++i) {
      if (!std::isfinite(y[i])) continue;
      if (lowest == n || y[i] < y[lowest]) lowest = i;
      if (highest == n || y[i] > y[highest]) highest = i;
    }
    if (lowest == n) continue;
    // Added in index order, which keeps t ascending; a slice with a single extreme adds one point.
    add(std::min(lowest, highest));
    if (lowest != highest) add(std::max(lowest, highest));
  }
  if (end < last) add(end);
  return points;
}

}  // namespace tsc::ui::analysis
