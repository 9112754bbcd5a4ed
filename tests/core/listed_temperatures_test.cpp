// SPDX-License-Identifier: GPL-3.0-or-later
// The temperatures listed without a run are the run's own, to the bit, also
// for intervals that no binary fraction holds; too many, or an interval the
// temperature absorbs, are refused with the run's messages.
#include "core/listed_temperatures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/number_from_text.h"
#include "run_fixture.h"
#include "text/core_texts.h"

namespace tsc {
namespace {

// Tests two ways of listing temperatures against separate expectations. ListedTemperatures must
// return the very doubles that a completed RunCalculate lists, so the test performs that run and
// collects them. SteppedTemperatures must return the start plus a whole number of steps, which the
// test works out itself. The refusal tests then cover ranges that are too long and steps too small
// to change the temperature.
struct ListedCase {
  const char* name;
  const char* t0;
  const char* te;
  const char* interval;
};

class ListedTemperaturesTest : public testing::TestWithParam<ListedCase> {};

TEST_P(ListedTemperaturesTest, AreTheRunsListedTemperatures) {
  const ListedCase& testCase = GetParam();
  test::RunResult run;
  test::RunCalculate(run, test::Fields({{test::kT0, testCase.t0},
                                        {test::kTe, testCase.te},
                                        {test::kInterval, testCase.interval},
                                        {test::kStep, "0.5"}}));
  // A run that did not complete would give no valid reference, so the test stops here.
  ASSERT_TRUE(run.out.completed);
  std::vector<double> expected;
  // Each point pairs a temperature with its current, and only the temperature matters here.
  for (const auto& [temperature, current] : run.out.points) expected.push_back(temperature);
  // Parsing the same texts that the run is given, instead of repeating them as double literals,
  // keeps one source for both sides.
  const auto field = [](const char* text) { return StoreDouble(NumberFromText(text, '.')); };
  // Vector equality compares the lengths and every element with no tolerance, so a difference in
  // the last bit fails.
  EXPECT_EQ(ListedTemperatures(field(testCase.t0), field(testCase.te), field(testCase.interval)),
            expected);
}

INSTANTIATE_TEST_SUITE_P(Intervals, ListedTemperaturesTest,
                         testing::Values(ListedCase{"Whole", "200", "400", "1"},
                                         ListedCase{"Tenth", "300", "480", "0.1"},
                                         ListedCase{"Third", "100", "200", "0.3333333333333333"},
                                         ListedCase{"EndBetweenSteps", "250.7", "260", "0.37"},
                                         ListedCase{"OneTemperature", "300", "300", "5"}),
                         [](const auto& info) { return std::string(info.param.name); });

// tsc-cli model's listing: T0 + i·ΔT, ending on the end temperature where a
// whole number of intervals reaches it.
struct SteppedCase {
  const char* name;
  double from, to, step;
  std::size_t count;
  double last;
};
class SteppedTemperaturesTest : public testing::TestWithParam<SteppedCase> {};
TEST_P(SteppedTemperaturesTest, AreStartPlusWholeIntervals) {
  const SteppedCase& testCase = GetParam();
  const std::vector<double> temperatures =
      SteppedTemperatures(testCase.from, testCase.to, testCase.step);
  // Must stop the test on a mismatch, since back() on an empty vector is undefined.
  ASSERT_EQ(temperatures.size(), testCase.count);
  EXPECT_EQ(temperatures.back(), testCase.last);
  // The last element is left out because it is checked against its own expected value above.
  for (std::size_t i = 0; i + 1 < temperatures.size(); ++i)
    EXPECT_EQ(temperatures[i], testCase.from + static_cast<double>(i) * testCase.step) << i;
}
INSTANTIATE_TEST_SUITE_P(
    Intervals, SteppedTemperaturesTest,
    testing::Values(SteppedCase{"TenthTo400", 200.0, 400.0, 0.1, 2001, 400.0},
                    SteppedCase{"Whole", 200.0, 400.0, 1.0, 201, 400.0},
                    SteppedCase{"EndBetweenSteps", 250.7, 260.0, 0.37, 26, 250.7 + 25 * 0.37},
                    SteppedCase{"OneTemperature", 300.0, 300.0, 5.0, 1, 300.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SteppedTemperaturesRefusal, TooManyAndAbsorbedStepsAreRefused) {
  EXPECT_THROW(SteppedTemperatures(1, 1e9, 1), Exception);
  // Doubles near 1e20 are 16384 apart, so adding 1 leaves the temperature where it was.
  EXPECT_THROW(SteppedTemperatures(1e20, 1e21, 1), Exception);
}

TEST(ListedTemperaturesRefusal, TooManyAndAbsorbedStepsAreRefused) {
  // 100000 temperatures are the most accepted; the range one longer is refused below.
  EXPECT_EQ(ListedTemperatures(1, 100000, 1).size(), 100000u);
  // Turns each outcome into a string, so that a call that throws nothing shows up as "accepted".
  const auto message = [](double from, double to, double step) {
    try {
      ListedTemperatures(from, to, step);
    } catch (const Exception& error) {
      return error.Message();
    }
    return std::string("accepted");
  };
  EXPECT_EQ(message(1, 100001, 1), text::kTooManyTemperatures);
  // The step is a hair over 2^-54, half the spacing of doubles near 0.75. Rounded once to double,
  // the sum would move up to the next double. Rounded to a 64-bit significand first and to double
  // afterwards, it falls back to 0.75 and counts as absorbed.
  EXPECT_EQ(message(0.75, 0.750000000001, 5.551115123125784e-17), text::kTempStepAbsorbed);
  EXPECT_EQ(message(300, 299, 1), "accepted");  // nothing to list
}

}  // namespace
}  // namespace tsc
