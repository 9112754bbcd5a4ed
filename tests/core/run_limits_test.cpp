// SPDX-License-Identifier: GPL-3.0-or-later
// Steps that cannot advance the temperature and the size of a run, decided
// the way the run adds: an extended sum stored as a double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "core/calculate.h"
#include "core/progress_sweep.h"
#include "core/run_limits.h"
#include "run_fixture.h"
#include "text/core_texts.h"

namespace {

using namespace tsc;
using namespace tsc::test;

// The accumulation as the run's loops make it, counted; nullopt once it
// passes `cap` (a stall never ends).
std::optional<std::int64_t> CountByAdding(double from, double to, double step, std::int64_t cap) {
  std::int64_t values = 0;
  for (double p = from; p <= to; p = static_cast<double>(static_cast<long double>(step) + p)) {
    if (++values > cap) return std::nullopt;
  }
  return values;
}

// Binary orders of magnitude from the smaller of from and step up to `to`.
int Binades(double from, double to, double step) {
  int low = 0;
  int high = 0;
  std::frexp(std::fmax(from, step), &low);
  std::frexp(to, &high);
  return std::max(high - low + 1, 1);
}

struct CountCase {
  const char* name;
  double from, to, step;
  friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
};

class Accumulated : public ::testing::TestWithParam<CountCase> {};

// The bound never falls below what adding yields, and stays within a
// couple of values per binade of it.
TEST_P(Accumulated, BoundsTheValuesTheLoopTakes) {
  const auto& testCase = GetParam();
  const long double bound = AccumulatedValues(testCase.from, testCase.to, testCase.step);
  const auto counted = CountByAdding(testCase.from, testCase.to, testCase.step, 100'000'000);
  ASSERT_TRUE(counted.has_value()) << "the loop stalls";
  ASSERT_TRUE(std::isfinite(bound));
  EXPECT_GE(bound, static_cast<long double>(*counted));
  EXPECT_LE(bound, static_cast<long double>(
                       *counted + 2 * Binades(testCase.from, testCase.to, testCase.step)));
}

constexpr double kGapAt1024 = 0x1p-42;  // between doubles in [1024, 2048)
constexpr double kGapAt400 = 0x1p-44;   // in [256, 512)

INSTANTIATE_TEST_SUITE_P(
    Cases, Accumulated,
    ::testing::Values(
        CountCase{"default_listing", 200, 400, 1},
        CountCase{"default_integration", 200, 400, 0.05},
        CountCase{"drifting_tenth", 0, 400, 0.1},
        CountCase{"across_binades", 1.9, 2.1, 1e-6},
        CountCase{"from_zero", 0, 1000, 0.37},
        CountCase{"step_beyond_range", 200, 400, 1000},
        CountCase{"start_equals_end", 300, 300, 0.05},
        // Steps near whole gaps: the run moves by whole gaps, not by the step.
        CountCase{"gap_1_49", 1024, 1024 + 1e5 * kGapAt1024, 1.49 * kGapAt1024},
        CountCase{"gap_1_51", 1024, 1024 + 1e5 * kGapAt1024, 1.51 * kGapAt1024},
        CountCase{"tie_1_5_from_even", 1024, 1024 + 1e5 * kGapAt1024, 1.5 * kGapAt1024},
        CountCase{"tie_1_5_from_odd", 1024 + kGapAt1024, 1024 + 1e5 * kGapAt1024, 1.5 * kGapAt1024},
        CountCase{"tie_2_5_from_odd", 1024 + kGapAt1024, 1024 + 1e5 * kGapAt1024, 2.5 * kGapAt1024},
        CountCase{"just_over_half_gap", 400, 400 + 1e5 * kGapAt400, 2.84356e-14},
        CountCase{"gaps_across_binades", 1023.9999999, 1024.0000001, 1.49 * kGapAt1024}),
    [](const auto& info) { return std::string(info.param.name); });

struct LimitCase {
  const char* name;
  double startTemp, endTemp, integStep, tempStep;
  std::optional<std::string> message;
  friend void PrintTo(const LimitCase& testCase, std::ostream* os) { *os << testCase.name; }
};

class RunLimits : public ::testing::TestWithParam<LimitCase> {};

// Both checks are decided the way the run adds: whether a step advances
// the stored sum at all, and how many additions the range takes.
TEST_P(RunLimits, AreDecidedByTheStoredSum) {
  const auto& testCase = GetParam();
  RunState state;
  state.StartTemp = testCase.startTemp;
  state.EndTemp = testCase.endTemp;
  state.IntegStep = testCase.integStep;
  state.TempStep = testCase.tempStep;
  EXPECT_EQ(CheckRunLimits(state), testCase.message);
}

const std::string kIntegAbsorbed = text::kIntegStepAbsorbed;
const std::string kTempAbsorbed = text::kTempStepAbsorbed;
const std::string kTooManySamples = text::kTooManySamples;
const std::string kTooManyTemperatures = text::kTooManyTemperatures;
constexpr double kTeNear400 = 400.000001;
constexpr double kTeNear075 = 0.750000000001;
// Ranges of 0.9 and 1.2 times a limit in steps. The listed temperatures
// stay below 1 K, where the progress sweep is a single position.
constexpr double kStep149 = 1.49 * kGapAt1024;
constexpr double kStep151 = 1.51 * kGapAt1024;
constexpr double kGapBelow1 = 0x1p-53;  // in [0.5, 1)
constexpr double kInterval149 = 1.49 * kGapBelow1;
constexpr double kInterval151 = 1.51 * kGapBelow1;

INSTANTIATE_TEST_SUITE_P(
    Cases, RunLimits,
    ::testing::Values(
        // Around half a gap the extended sum rounds first to exactly half a
        // gap above, and that tie rounds back to an even value: such a step
        // is refused.
        LimitCase{"below_half_gap", 400, kTeNear400, 2.8420e-14, 1, kIntegAbsorbed},
        LimitCase{"half_gap", 400, kTeNear400, 0x1p-45, 1, kIntegAbsorbed},
        LimitCase{"sum_rounds_to_half_gap", 400, kTeNear400, 2.8425e-14, 1, kIntegAbsorbed},
        LimitCase{"last_step_rounding_to_half_gap", 400, kTeNear400, 2.843558e-14, 1, kIntegAbsorbed},
        LimitCase{"first_step_that_moves", 400, kTeNear400, 2.84356e-14, 1, std::nullopt},
        // The largest value the loop reaches decides, whatever the start.
        LimitCase{"start_in_lower_binade", 200, 400.5, 2.8425e-14, 1, kIntegAbsorbed},
        // In [128, 256) the same step moves one whole gap.
        LimitCase{"end_at_binade_start", 255.9999999, 256, 2.8425e-14, 1, kIntegAbsorbed},
        LimitCase{"end_below_binade", 255.9999999, 255.99999999, 2.8425e-14, 1, std::nullopt},
        // The interval, where a stalled loop also adds a line per pass.
        LimitCase{"interval_rounds_to_half_gap", 0.75, kTeNear075, 1e-16, 5.551115123125784e-17,
                  kTempAbsorbed},
        LimitCase{"interval_half_gap", 0.75, kTeNear075, 1e-16, 0x1p-54, kTempAbsorbed},
        LimitCase{"interval_last_absorbed", 0.75, kTeNear075, 1e-16, 5.5538e-17, kTempAbsorbed},
        LimitCase{"interval_first_moving", 0.75, kTeNear075, 1e-16, 5.5539e-17, std::nullopt},
        // A step of 1.49 gaps moves one gap per addition and one of 1.51
        // gaps moves two: the limits count the additions, not range / step.
        LimitCase{"samples_1_49_gaps", 1024, 1024 + 0.9e8 * kStep149, kStep149, 1, kTooManySamples},
        LimitCase{"samples_1_51_gaps", 1024, 1024 + 1.2e8 * kStep151, kStep151, 1, std::nullopt},
        LimitCase{"listed_1_49_gaps", 0.75, 0.75 + 0.9e5 * kInterval149, kInterval149, kInterval149,
                  kTooManyTemperatures},
        LimitCase{"listed_1_51_gaps", 0.75, 0.75 + 1.2e5 * kInterval151, kInterval151, kInterval151,
                  std::nullopt},
        LimitCase{"samples_just_inside", 1, 100.99, 1e-6, 0.001, std::nullopt},
        LimitCase{"samples_just_outside", 1, 101.01, 1e-6, 0.001, kTooManySamples}),
    [](const auto& info) { return std::string(info.param.name); });

// The two runs that never ended are refused before their first line.
struct StalledRunCase {
  const char* name;
  FieldTexts fields;
  const char* message;
  friend void PrintTo(const StalledRunCase& c, std::ostream* os) { *os << c.name; }
};

class StalledRun : public ::testing::TestWithParam<StalledRunCase> {};

TEST_P(StalledRun, IsRefusedWithTheAbsorbedStepMessage) {
  RunResult result;
  RunCounts counts;
  CalculateCounted(result.state, {}, GetParam().fields, '.', result.host, result.out, counts);
  EXPECT_FALSE(result.out.completed);
  ASSERT_EQ(result.host.warnings.size(), 1u);
  EXPECT_EQ(result.host.warnings[0], GetParam().message);
  EXPECT_EQ(result.out.listings.data.size(), 12u);
  EXPECT_TRUE(result.out.points.empty());
  EXPECT_EQ(counts.integrationPasses, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, StalledRun,
    ::testing::Values(
        StalledRunCase{"integration", Fields({{kT0, "400"}, {kTe, "400.000001"}, {kStep, "2.8425e-14"}}),
                       text::kIntegStepAbsorbed},
        StalledRunCase{"temperature_loop",
                       Fields({{kT0, "0.75"},
                               {kTe, "0.750000000001"},
                               {kStep, "1e-16"},
                               {kInterval, "5.551115123125784e-17"}}),
                       text::kTempStepAbsorbed}),
    [](const auto& info) { return std::string(info.param.name); });

// The counted run stops its sweep one past the bound, so a sweep far
// longer than counted (here some 2^54 positions) ends there.
TEST(CountedSweep, StopsAfterTheGivenPositions) {
  const ProgressSweep stalled = SweepProgress(400, 0x1p-46, 1000);
  EXPECT_EQ(stalled.positionsSet, 1000);
  const ProgressSweep whole = SweepProgress(400, 1, 1000);
  EXPECT_EQ(whole.positionsSet, 401);
  EXPECT_EQ(whole.position, 400);
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct CountedRunCase {
  const char* name;
  FieldTexts fields;
  friend void PrintTo(const CountedRunCase& c, std::ostream* os) { *os << c.name; }
};

class CountedRun : public ::testing::TestWithParam<CountedRunCase> {};

// Counting changes nothing of the run, and the counts stay within the
// bounds the check computed (else CalculateCounted would throw).
TEST_P(CountedRun, MatchesThePlainRunWithinItsBounds) {
  RunResult plain;
  RunCalculate(plain, GetParam().fields);
  RunResult counted;
  RunCounts counts;
  CalculateCounted(counted.state, {}, GetParam().fields, '.', counted.host, counted.out, counts);
  ASSERT_TRUE(counted.out.completed);
  EXPECT_EQ(counted.out.listings.data, plain.out.listings.data);
  ASSERT_EQ(counted.out.points.size(), plain.out.points.size());
  for (std::size_t i = 0; i < plain.out.points.size(); ++i) {
    EXPECT_TRUE(SameBits(counted.out.points[i].second, plain.out.points[i].second)) << i;
  }
  EXPECT_EQ(counted.out.sweep.positionsSet, plain.out.sweep.positionsSet);

  const RunSteps bounds = CountRunSteps(counted.state);
  EXPECT_EQ(counts.listedTemperatures, static_cast<std::int64_t>(plain.out.points.size()));
  EXPECT_EQ(counts.sweepPositions, plain.out.sweep.positionsSet);
  EXPECT_GT(counts.integrationPasses, 0);
  EXPECT_LE(counts.integrationPasses, bounds.integrationPasses);
  EXPECT_LE(counts.listedTemperatures, bounds.listedTemperatures);
  EXPECT_LE(counts.sweepPositions, bounds.sweepPositions);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CountedRun,
    ::testing::Values(CountedRunCase{"default", Fields()},
                      CountedRunCase{"interval_tenth", Fields({{kInterval, "0.1"}})},
                      CountedRunCase{"start_equals_end", Fields({{kT0, "300"}, {kTe, "300"}})},
                      // One gap per addition: 1.49 gaps in [0.5, 1).
                      CountedRunCase{"gap_steps", Fields({{kT0, "0.75"},
                                                          {kTe, "0.75000000001"},
                                                          {kStep, "1.6542323066914832e-16"},
                                                          {kInterval, "1e-12"}})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
