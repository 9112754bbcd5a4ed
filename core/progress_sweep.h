// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep of one progress bar after a completed run.
#pragma once

#include <cstdint>

namespace tsc {

struct ProgressSweep {
  int minimum = 0;
  int maximum = 100;
  int position = 0;               // last position set
  std::int64_t positionsSet = 0;  // how many positions the sweep set
};

// Minimum 0, maximum the integer part of endTemp, positions trunc(p) for
// p = 0, step, 2 step, ... accumulated while p <= maximum. The caller has
// refused runs whose step is not positive or whose end is out of range.
// A sweep also stops once it has set stopAfter positions (a guard for
// checks of the run's limits).
ProgressSweep SweepProgress(double endTemp, double tempStep,
                            std::int64_t stopAfter = INT64_MAX);

}  // namespace tsc
