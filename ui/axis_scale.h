// SPDX-License-Identifier: GPL-3.0-or-later
// Where one chart axis puts its labelled ticks. The chart component drops
// an axis whose span is below about 1e-12 (picoampere currents in [ A ]) and
// works badly with spans near the ends of the double range, so the labels
// are placed on a fixed 0..1 scale and only their texts carry the values.
#pragma once

#include <vector>

namespace tsc::ui {

struct AxisScale {
  // The values the axis spans, as the series is drawn against them.
  // [0, 1] when there is nothing to show.
  double min = 0;
  double max = 1;
  bool empty = true;
  // Round values inside [min, max], rising, and where each stands as a
  // fraction of the span: 0 at min, 1 at max.
  std::vector<double> ticks;
  std::vector<double> positions;
};

// The scale for values from lo to hi (lo <= hi, both finite), or an empty
// one when there are none. Equal ends are widened by a tenth of their size
// (by 1 around zero), staying finite at the ends of the double range.
AxisScale ScaleAxis(bool anyValues, double lo, double hi, int maxTicks);

}  // namespace tsc::ui
