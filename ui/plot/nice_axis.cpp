// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/plot/nice_axis.h"

#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace tsc::ui::plot {

double NiceStep(double min, double max, int targetTicks) {
  const double span = max - min;
  if (!std::isfinite(span) || span <= 0 || targetTicks < 1) return 1.0;
  const double raw = span / targetTicks;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * decade * (1 + 1e-9)) return m * decade;
  return 10 * decade;
}

int StepDecimals(double step) {
  if (!std::isfinite(step) || step <= 0) return 0;
  return std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 12);
}

void ApplyNiceTicks(QValueAxis* axis, int targetTicks) {
  const double step = NiceStep(axis->min(), axis->max(), targetTicks);
  // The step first: dynamic ticks lay themselves out at once, and the new
  // range under the old step can ask for millions of them.
  axis->setTickInterval(step);
  axis->setTickAnchor(0.0);
  axis->setLabelFormat(QStringLiteral("%.%1f").arg(StepDecimals(step)));
  axis->setTickType(QValueAxis::TicksDynamic);
}

void SetAxisRange(QValueAxis* axis, double min, double max, int targetTicks) {
  if (!std::isfinite(min) || !std::isfinite(max)) return;
  if (!(max > min)) max = min + 1;
  // Fixed ticks (a handful) while the range changes, so no moment pairs the
  // new range with the old step.
  axis->setTickType(QValueAxis::TicksFixed);
  axis->setRange(min, max);
  ApplyNiceTicks(axis, targetTicks);
}

void ZoomAxis(QValueAxis* axis, double factor, double centre, int targetTicks) {
  const double low = axis->min();
  const double high = axis->max();
  if (!(factor > 0) || !std::isfinite(centre)) return;
  const double newLow = centre - (centre - low) * factor;
  const double newHigh = centre + (high - centre) * factor;
  if (newHigh - newLow < 1e-3 || !std::isfinite(newHigh - newLow)) return;
  SetAxisRange(axis, newLow, newHigh, targetTicks);
}

}  // namespace tsc::ui::plot
