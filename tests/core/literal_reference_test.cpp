// SPDX-License-Identifier: GPL-3.0-or-later
// The run carries each listed temperature's partial sum into the next one.
// The restart-from-StartTemp loop below is the reference: every listed number
// and the final state must be bit-for-bit the same.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>
#include <vector>

#include "core/number_from_text.h"
#include "core/units.h"
#include "literal_run.h"
#include "run_fixture.h"

namespace {

using namespace tsc;
using namespace tsc::test;

// Runs each parameter set twice, once through RunCalculate and once through LiteralRun, and
// compares points and final state. Both sides start from the same field texts and unit factor, so
// a difference can only come from the calculation. This reporter gives the reference loop
// somewhere to send its overflow reports.
struct CountingReporter : ExpOverflowReporter {
  void ReportExpOverflow() override { ++count; }
  int count = 0;
};

// Comparing bytes is stricter than ==, which treats 0.0 and -0.0 as equal and a NaN as unequal to
// itself.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct ReferenceCase {
  const char* name;
  FieldTexts fields;
  int unitRow;
  friend void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }
};

class LiteralReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(LiteralReference, IncrementalRunIsBitIdentical) {
  const auto& param = GetParam();
  const auto& row = UnitTable()[static_cast<std::size_t>(param.unitRow)];
  CurrentUnit unit{row.factor, row.caption};

  RunResult fast;
  RunCalculate(fast, param.fields, unit);
  ASSERT_TRUE(fast.out.completed);

  RunState literal;
  ReadParameters(literal, param.fields, '.');
  CountingReporter reporter;
  const auto points = LiteralRun(literal, unit.UnitFactor, reporter);

  ASSERT_EQ(points.size(), fast.out.points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    ASSERT_TRUE(SameBits(points[i].first, fast.out.points[i].first)) << "T at " << i;
    ASSERT_TRUE(SameBits(points[i].second, fast.out.points[i].second))
        << "I at " << i << ": " << points[i].second << " vs " << fast.out.points[i].second;
  }
  // The whole numeric state, run members included, ends the same.
  EXPECT_EQ(std::memcmp(&literal, &fast.state, sizeof literal), 0);
}

// The off-grid case has temperatures closer together than samples. Samples fall at 200, 200.7 and
// 201.4, so 200.3 and 200.6 add none and must reuse the carried sum unchanged.
INSTANTIATE_TEST_SUITE_P(
    ParameterSets, LiteralReference,
    ::testing::Values(
        ReferenceCase{"defaults", Fields(), 0},
        ReferenceCase{"step005_interval3", Fields({{kInterval, "3"}}), 0},
        ReferenceCase{"interval01", Fields({{kInterval, "0.1"}}), 0},
        ReferenceCase{"start_equals_end", Fields({{kT0, "300"}, {kTe, "300"}}), 0},
        ReferenceCase{"interval_beyond_range", Fields({{kInterval, "250"}}), 0},
        ReferenceCase{"et30", Fields({{kEt, "30"}}), 0},
        ReferenceCase{"fine_step", Fields({{kStep, "0.001"}}), 0},
        ReferenceCase{"unit_pA", Fields(), 4},
        ReferenceCase{"coarse_step_off_grid", Fields({{kStep, "0.7"}, {kInterval, "0.3"}}), 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
