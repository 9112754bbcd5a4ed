// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>

#include "core/progress_sweep.h"

namespace {

// Checks the progress figures for a sweep that starts at 0 and adds the step until the end
// temperature is passed. The maximum and the position are whole numbers, cut down from the
// temperatures.
struct SweepCase {
  double endTemp, step;
  int maximum, position;
  long long positionsSet;
  friend void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.endTemp << " by " << c.step; }
};

class Sweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(Sweep, EndsAtTheLastAccumulatedPositionNotAboveTheMaximum) {
  const auto progress = tsc::SweepProgress(GetParam().endTemp, GetParam().step);
  EXPECT_EQ(progress.minimum, 0);
  EXPECT_EQ(progress.maximum, GetParam().maximum);
  EXPECT_EQ(progress.position, GetParam().position);
  EXPECT_EQ(progress.positionsSet, GetParam().positionsSet);
}

// From 0 by 3 the last value within 400.7 is 399, the 134th position. With 0.1 the rounding errors
// add up, so the sum that should be 400 lies just above it: the sweep stops at 399 after 4000
// positions, not 4001.
INSTANTIATE_TEST_SUITE_P(Cases, Sweep,
                         ::testing::Values(SweepCase{400, 1, 400, 400, 401},
                                           SweepCase{400.7, 3, 400, 399, 134},
                                           SweepCase{400, 0.1, 400, 399, 4000},
                                           SweepCase{400, 0.5, 400, 400, 801},
                                           SweepCase{0, 1, 0, 0, 1},
                                           SweepCase{0.5, 5, 0, 0, 1}));

}  // namespace
