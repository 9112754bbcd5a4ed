// SPDX-License-Identifier: GPL-3.0-or-later
// What a chart draws of a long curve: per pixel column only the lowest and
// the highest point, in their order, so a line through them looks the same
// as one through every point. 800 000 points become about 2 000 and a redraw
// stays fast.
#pragma once

#include <QList>
#include <QPointF>
#include <vector>

namespace tsc::ui::analysis {

// Points of (t, y·factor) with lowT ≤ t ≤ highT, plus the nearest point on
// each side so the line runs to the edges. t ascending; points whose y is
// not finite are left out. When more than 2·columns points are visible,
// each of `columns` equal slices of [lowT, highT] keeps its minimum and
// maximum. Linear in the number of visible points.
QList<QPointF> DecimatedPoints(const std::vector<double>& t, const std::vector<double>& y,
                               double factor, double lowT, double highT, int columns);

}  // namespace tsc::ui::analysis
