/*
 * Picks tick steps of 1, 2 or 5 times a power of ten for a chart axis and gives its labels the
 * decimals such a step needs.
 */
#include "ui/analysis/nice_axis.h"

#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace tsc::ui::analysis {

double NiceStep(double min, double max, int targetTicks) {
  const double span = max - min;
  if (!std::isfinite(span) || span <= 0 || targetTicks < 1) return 1.0;
  // For 0 to 7 with 5 ticks, raw is 1.4 and the decade 1; 1 is too small, so the step is 2.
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
  axis->setTickType(QValueAxis::TicksDynamic);
  // Anchored at zero, ticks fall on multiples of the step wherever the axis begins.
  axis->setTickAnchor(0.0);
  axis->setTickInterval(step);
  axis->setLabelFormat(QStringLiteral("%.%1f").arg(StepDecimals(step)));
}

}  // namespace tsc::ui::analysis
