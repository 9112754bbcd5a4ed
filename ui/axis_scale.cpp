// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/axis_scale.h"

#include <cmath>
#include <limits>

#include "ui/axis_labels.h"

namespace tsc::ui {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

double ClampToDouble(long double v) {
  if (v > kLargest) return kLargest;
  if (v < -kLargest) return -kLargest;
  return static_cast<double>(v);
}

// A single value still needs a span to be drawn against. Long double keeps
// the tenth from vanishing below the smallest subnormal and the sum from
// overflowing; each end moves by at least one step of the double grid.
void Widen(double& lo, double& hi) {
  const double value = lo;
  const long double pad = value == 0 ? 1.0L : std::fabs(static_cast<long double>(value)) / 10;
  lo = ClampToDouble(value - pad);
  hi = ClampToDouble(value + pad);
  if (!(lo < value) && value > -kLargest) lo = std::nextafter(value, -kLargest);
  if (!(hi > value) && value < kLargest) hi = std::nextafter(value, kLargest);
}

}  // namespace

AxisScale ScaleAxis(bool anyValues, double lo, double hi, int maxTicks) {
  AxisScale scale;
  if (!anyValues || !std::isfinite(lo) || !std::isfinite(hi) || lo > hi) return scale;
  if (lo == hi) Widen(lo, hi);
  scale.min = lo;
  scale.max = hi;
  scale.empty = false;
  // The span of the widest double range only fits a long double.
  const long double span = static_cast<long double>(hi) - static_cast<long double>(lo);
  for (const double tick : NiceTicks(lo, hi, maxTicks)) {
    scale.ticks.push_back(tick);
    scale.positions.push_back(
        static_cast<double>((static_cast<long double>(tick) - static_cast<long double>(lo)) / span));
  }
  return scale;
}

}  // namespace tsc::ui
