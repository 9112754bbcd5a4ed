// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/progress_sweep.h"

#include <cmath>

namespace tsc {

// Steps through the positions of a progress bar without drawing, returning the last position and
// the count.
ProgressSweep SweepProgress(double endTemp, double tempStep, std::int64_t stopAfter) {
  ProgressSweep sweep;
  sweep.minimum = 0;
  sweep.maximum = static_cast<int>(std::trunc(endTemp));
  sweep.position = 0;
  double p = sweep.minimum;
  while (sweep.maximum >= p && sweep.positionsSet < stopAfter) {
    sweep.position = static_cast<int>(std::trunc(p));
    ++sweep.positionsSet;
    // Rounded to double at each step, so rounding errors accumulate in p.
    p = static_cast<double>(static_cast<long double>(tempStep) + p);
  }
  return sweep;
}

}  // namespace tsc
