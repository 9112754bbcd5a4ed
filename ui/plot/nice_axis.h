// SPDX-License-Identifier: GPL-3.0-or-later
// Tick steps and label formats that stay readable at any zoom: a step of
// 1, 2 or 5 times a power of ten and as many decimals as the step needs.
#pragma once

class QValueAxis;

namespace tsc::ui::plot {

// 0 to 10 with 5 ticks -> 2; 400.1 to 400.35 -> 0.05.
double NiceStep(double min, double max, int targetTicks);

// Decimals a label needs for ticks `step` apart: 2 -> 0, 0.05 -> 2.
int StepDecimals(double step);

// Ticks anchored at 0, `targetTicks` or so over the axis' current range.
void ApplyNiceTicks(QValueAxis* axis, int targetTicks);

// The one way to move an axis: the range and its ticks change together, so
// the axis is never asked for more than about 2·targetTicks ticks (a range
// of ±1 under the step of a ±1e-7 range would ask for tens of millions).
void SetAxisRange(QValueAxis* axis, double min, double max, int targetTicks);

// Zooms the axis by `factor` (< 1 zooms in) about `centre`; stops before the
// labels run out of digits.
void ZoomAxis(QValueAxis* axis, double factor, double centre, int targetTicks);

}  // namespace tsc::ui::plot
