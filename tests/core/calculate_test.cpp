// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/number_text.h"
#include "core/run_limits.h"
#include "core/units.h"
#include "run_fixture.h"
#include "text/core_texts.h"

namespace {

using namespace tsc;
using namespace tsc::test;

// Runs the whole calculation from field texts and checks the state, points, listings and host
// reports it leaves in a RunResult. Fields() supplies the default inputs, with single fields
// replaced where a case needs it. Most checks are exact, because temperatures are summed in
// floating point and the drift decides how many rows appear. How a run ends shows in its output: a
// field that does not convert leaves the listings empty, a failed check leaves the header and a
// warning, and a floating-point error throws but keeps the lines finished before it.
TEST(Calculate, DefaultRunListsTheCurveAndItsPeak) {
  RunResult result;
  RunCalculate(result, Fields());
  ASSERT_TRUE(result.out.completed);
  const auto& display = result.out.listings.display;
  const auto& data = result.out.listings.data;
  ASSERT_EQ(display.size(), 216u);
  ASSERT_EQ(result.out.points.size(), 201u);
  EXPECT_EQ(result.out.points.front().first, 200);
  EXPECT_EQ(result.out.points.back().first, 400);
  EXPECT_NEAR(result.out.points.front().second, 1.107e-20, 0.001e-20);
  EXPECT_NEAR(result.out.points.back().second, 2.517e-12, 0.001e-12);
  EXPECT_EQ(result.state.PeakTemp, 378);
  EXPECT_NEAR(result.state.PeakCurrent, 1.372e-11, 0.001e-11);

  const std::vector<std::string> header = {
      "入力したパラメータ",
      "　・活性化エネルギー Et = 0.8 [ eV ]",
      "　・脱出周波数 νt = 100000000 [ Hz ]",
      "　・トラップの面密度 Nt = 10000000000000 [ cm-2 ]",
      "　・開始温度 To = 200 [ K ]",
      "　・終了温度 Te = 400 [ K ]",
      "　・昇温率 β = 2 [ K/min ]",
      "　・電極面積 S = 1 [ mm2 ]",
      "　・積分精度 = 0.05",
      "",
      "",
      "温度 [K]   放出電流Itsc[ A ]",
  };
  for (std::size_t i = 0; i < header.size(); ++i) {
    EXPECT_EQ(display[i], header[i]) << "line " << i + 1;
    // The data listing carries the same lines with "%" in front of the text, while blank lines
    // stay blank without the mark.
    EXPECT_EQ(data[i], header[i].empty() ? "" : "%" + header[i]) << "line " << i + 1;
  }
  for (std::size_t i = 12; i < 213; ++i) {
    const auto& [t, current] = result.out.points[i - 12];
    const std::string line = " " + NumberText(t) + "        " + NumberText(current);
    EXPECT_EQ(display[i], line);
    EXPECT_EQ(data[i], line);
  }
  EXPECT_EQ(display[213], "");
  EXPECT_EQ(data[213], "");
  EXPECT_EQ(display[214], "　・ピーク温度 Tpeak = 378 [ K ]");
  EXPECT_EQ(data[214], "%　・ピーク温度 Tpeak = 378 [ K ]");
  EXPECT_EQ(display[215],
            "　・ピーク電流 Ipeak = " + NumberText(result.state.PeakCurrent) + " [ A ]");
  EXPECT_EQ(data[215], "%" + display[215]);

  EXPECT_EQ(result.out.sweep.minimum, 0);
  EXPECT_EQ(result.out.sweep.maximum, 400);
  EXPECT_EQ(result.out.sweep.position, 400);
  // The sweep starts at 0 K, not at the start temperature, so steps of 1 K up to 400 set 401
  // positions.
  EXPECT_EQ(result.out.sweep.positionsSet, 401);
  EXPECT_TRUE(result.host.warnings.empty());
  EXPECT_EQ(result.host.expOverflows, 0);
}

// The sample points accumulated from 200 by 0.05 reach 201.00000000000023
// after twenty steps, so the integral for 201 K has 20 terms, not 21.
TEST(Calculate, IntegralUsesOnlyAccumulatedSamplesNotAboveTemperature) {
  RunResult result;
  RunCalculate(result, Fields({{kTe, "201"}}));
  ASSERT_TRUE(result.out.completed);
  // The state keeps the first sample above the temperature, the one that ended the integration and
  // was not added to it.
  EXPECT_EQ(result.state.IntegTemp, 201.00000000000023);
  double sample = 200;
  // The sum is formed in long double and rounded to double at every step; rounding once at the end
  // would not reproduce this drift.
  for (int i = 0; i < 20; ++i) sample = static_cast<double>(0.05L + sample);
  EXPECT_EQ(sample, 201.00000000000023);
}

TEST(Calculate, StartEqualToEndIntegratesOnePass) {
  RunResult result;
  RunCalculate(result, Fields({{kT0, "300"}, {kTe, "300"}}));
  ASSERT_EQ(result.out.points.size(), 1u);
  RecordingHost host;
  const long double f = BoltzmannFactor(result.state, 300, host);
  const double sum = static_cast<double>(f * 0.05L);
  // With one sample f the running sum is f * 0.05 and the end term (f + f) * 0.025 adds the same
  // again, about 0.1 * f in all. One f of the end term is rounded to double first, and the exact
  // comparison depends on keeping that.
  const double expected = static_cast<double>((f + static_cast<double>(f)) * (0.05L * 0.5L) + sum);
  EXPECT_EQ(result.state.Integral, expected);
  EXPECT_NEAR(result.state.Integral, 2 * static_cast<double>(f) * 0.05,
              1e-12 * result.state.Integral);
}

struct ListedCase {
  const char* name;
  FieldTexts fields;
  std::size_t points;
  double first;
  double last;
  // GoogleTest calls this to print the parameter, so a failure shows the case name instead of the
  // raw bytes of the struct.
  friend void PrintTo(const ListedCase& testCase, std::ostream* os) { *os << testCase.name; }
};

class ListedTemperatures : public ::testing::TestWithParam<ListedCase> {};

TEST_P(ListedTemperatures, AccumulatesTheIntervalWhileNotAboveEnd) {
  RunResult result;
  RunCalculate(result, GetParam().fields);
  ASSERT_TRUE(result.out.completed);
  ASSERT_EQ(result.out.points.size(), GetParam().points);
  EXPECT_EQ(result.out.points.front().first, GetParam().first);
  EXPECT_EQ(result.out.points.back().first, GetParam().last);
}

// Interval 3 gives 200 + 66 * 3 = 398 as the last row, since 401 is above the end, hence 67 rows.
// Interval 500 still lists the start. Interval 0.1 gives 2000 rows, not 2001, because the
// accumulated sum passes 400 just before it would have been listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListedTemperatures,
    ::testing::Values(ListedCase{"interval3", Fields({{kInterval, "3"}}), 67, 200, 398},
                      ListedCase{"interval_beyond_range", Fields({{kInterval, "500"}}), 1, 200, 200},
                      ListedCase{"interval01", Fields({{kInterval, "0.1"}}), 2000, 200,
                                 399.90000000002954},
                      ListedCase{"from350", Fields({{kT0, "350"}}), 51, 350, 400},
                      ListedCase{"from399_half", Fields({{kT0, "399"}, {kInterval, "0.5"}}), 3, 399,
                                 400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Calculate, IntervalOfOneTenthDriftsAsAccumulated) {
  RunResult result;
  RunCalculate(result, Fields({{kInterval, "0.1"}}));
  ASSERT_TRUE(result.out.completed);
  EXPECT_EQ(result.out.points[100].first, 209.99999999999943);
  EXPECT_EQ(result.out.listings.display[12 + 100].substr(0, 17), " 209.999999999999");
  EXPECT_EQ(result.out.listings.display[12 + 1999].substr(0, 16), " 399.90000000003");
  // The temperature that ended the loop stays in the state; it is above 400 by about 3e-11, which
  // is why no row for 400 exists.
  EXPECT_EQ(result.state.Temperature, 400.00000000002956);
}

TEST(Calculate, UnitScalesEveryCurrentAfterRounding) {
  RunResult amps;
  RunCalculate(amps, Fields());
  for (std::size_t row = 1; row < UnitTable().size(); ++row) {
    const auto& unit = UnitTable()[row];
    RunResult scaled;
    RunCalculate(scaled, Fields(), CurrentUnit{unit.factor, unit.caption});
    ASSERT_EQ(scaled.out.points.size(), amps.out.points.size());
    for (std::size_t i = 0; i < amps.out.points.size(); ++i) {
      // The factor is applied to the current already rounded to double, and the product is rounded
      // again. Scaling the unrounded current could differ in the last bit and fail this exact
      // comparison.
      ASSERT_EQ(scaled.out.points[i].second,
                static_cast<double>(static_cast<long double>(amps.out.points[i].second) * unit.factor));
    }
    EXPECT_EQ(scaled.state.PeakTemp, amps.state.PeakTemp);
    EXPECT_EQ(scaled.out.listings.display[11], std::string("温度 [K]   放出電流Itsc") + unit.caption);
    const std::string& last = scaled.out.listings.display.back();
    // Takes the caption's length in bytes plus one for the space before it, so the peak current
    // line must end in the unit.
    EXPECT_EQ(last.substr(last.size() - std::string(unit.caption).size() - 1),
              std::string(" ") + unit.caption);
  }
}

// At 400 K, 30 eV gives E/kT of about 870, and exp(-870) is near 1e-378, below the smallest
// double, so the currents round to 0. With no current above 0 the peak temperature stays 0 too,
// not the start temperature.
TEST(Calculate, LargeActivationEnergyGivesZeroCurrentsAndZeroPeak) {
  RunResult result;
  RunCalculate(result, Fields({{kEt, "30"}}));
  ASSERT_TRUE(result.out.completed);
  for (const auto& point : result.out.points) EXPECT_EQ(point.second, 0);
  EXPECT_EQ(result.state.PeakTemp, 0);
  EXPECT_EQ(result.state.PeakCurrent, 0);
  EXPECT_EQ(result.out.listings.display[12], " 200        0");
}

// The host is kept between the two runs and its count is not cleared, so going from 1 to 2 shows
// one report per run, however many temperatures overflow.
TEST(Calculate, NegativeActivationEnergyReportsExpOverflowOncePerRun) {
  RunResult result;
  RunCalculate(result, Fields({{kEt, "-30"}}));
  EXPECT_EQ(result.host.expOverflows, 1);
  // Each run reports again.
  RunCalculate(result, Fields({{kEt, "-30"}}));
  EXPECT_EQ(result.host.expOverflows, 2);
}

// How each kind of early end leaves the output.
TEST(Calculate, FieldThatDoesNotConvertLeavesListingsEmpty) {
  RunResult result;
  // Leftovers planted before the run, so that the empty checks at the end prove the old output was
  // cleared even though the run failed on a field.
  result.out.listings.AddDataLine("old");
  result.out.points.emplace_back(1, 1);
  try {
    RunCalculate(result, Fields({{kNt, "x"}}));
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), "'x' は浮動小数点数ではありません");
  }
  EXPECT_TRUE(result.out.listings.display.empty());
  EXPECT_TRUE(result.out.listings.data.empty());
  EXPECT_TRUE(result.out.points.empty());
}

struct FailedCheckCase {
  const char* name;
  FieldTexts fields;
  const char* message;
  friend void PrintTo(const FailedCheckCase& c, std::ostream* os) { *os << c.name; }
};

class FailedCheck : public ::testing::TestWithParam<FailedCheckCase> {};

// A failed check is told through the host's warning and not thrown, so RunCalculate returns
// normally and completed is what tells the caller that there are no results.
TEST_P(FailedCheck, ShowsItsWarningAfterTheHeader) {
  RunResult result;
  RunCalculate(result, GetParam().fields);
  EXPECT_FALSE(result.out.completed);
  ASSERT_EQ(result.host.warnings.size(), 1u);
  EXPECT_EQ(result.host.warnings[0], GetParam().message);
  EXPECT_EQ(result.out.listings.display.size(), 12u);
  EXPECT_EQ(result.out.listings.data.size(), 12u);
  EXPECT_TRUE(result.out.points.empty());
}

// The order of checks matters: start 0 with end -5 is also out of order, yet the negative
// temperature is reported. Near 1e9 doubles lie about 1.2e-7 apart, so adding 1e-8 changes nothing
// and the loop would stand still. At 256 the spacing is 5.7e-14, and a step of exactly half of it
// ties and rounds back to 256. Absorbed steps are refused even when start equals end.
INSTANTIATE_TEST_SUITE_P(
    Checks, FailedCheck,
    ::testing::Values(
        FailedCheckCase{"negative_start", Fields({{kT0, "-1"}}), text::kNegativeTemperature},
        FailedCheckCase{"negative_end", Fields({{kT0, "0"}, {kTe, "-5"}}), text::kNegativeTemperature},
        FailedCheckCase{"start_above_end", Fields({{kT0, "300"}, {kTe, "200"}}),
                        text::kTemperatureOrder},
        // Refusals of runs that could never end or would run too long.
        FailedCheckCase{"zero_step", Fields({{kStep, "0"}}), text::kIntegStepNotPositive},
        FailedCheckCase{"negative_step", Fields({{kStep, "-0.05"}}), text::kIntegStepNotPositive},
        FailedCheckCase{"zero_interval", Fields({{kInterval, "-0"}}), text::kTempStepNotPositive},
        FailedCheckCase{"end_beyond_int32", Fields({{kTe, "2147483648"}}), text::kEndTempTooLarge},
        FailedCheckCase{"step_absorbed", Fields({{kT0, "1e9"}, {kTe, "1e9"}, {kStep, "1e-8"}}),
                        text::kIntegStepAbsorbed},
        FailedCheckCase{"step_half_ulp", Fields({{kT0, "256"}, {kTe, "256"}, {kStep, "2.842170943040401e-14"}}),
                        text::kIntegStepAbsorbed},
        FailedCheckCase{"interval_absorbed", Fields({{kT0, "1e9"}, {kTe, "1e9"}, {kInterval, "1e-8"}}),
                        text::kTempStepAbsorbed},
        FailedCheckCase{"too_many_samples", Fields({{kStep, "1e-6"}}), text::kTooManySamples},
        FailedCheckCase{"too_many_temperatures", Fields({{kInterval, "0.001"}}),
                        text::kTooManyTemperatures},
        FailedCheckCase{"too_long_sweep",
                        Fields({{kT0, "2000000000"}, {kTe, "2000000001"}, {kStep, "0.5"}, {kInterval, "1"}}),
                        text::kTooManySweepSteps}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the check directly on a filled state, so the largest allowed sizes are tested without
// running them. Fields not set again carry over to the later checks, such as the integration step
// of 1e-6.
TEST(Calculate, LimitsAcceptTheLargestRunsInside) {
  RunState state;
  state.StartTemp = 1;
  state.EndTemp = 100.99;
  state.IntegStep = 1e-6;  // 9.999e7 samples
  state.TempStep = 0.001;  // 99990 listed temperatures
  EXPECT_EQ(CheckRunLimits(state), std::nullopt);
  state.StartTemp = 2147483646;
  // The fraction above 2147483647 is accepted, while 2147483648 is refused in the cases above.
  state.EndTemp = 2147483647.9;
  state.TempStep = 30;  // the sweep from 0 takes about 7e7 steps
  EXPECT_EQ(CheckRunLimits(state), std::nullopt);
  // 2147483647 / 20 is about 1.07e8 steps, so the sweep limit lies between this and the 7e7
  // accepted with 30.
  state.TempStep = 20;
  EXPECT_EQ(CheckRunLimits(state), text::kTooManySweepSteps);
}

struct FloatErrorCase {
  const char* name;
  FieldTexts fields;
  const char* message;
  friend void PrintTo(const FloatErrorCase& c, std::ostream* os) { *os << c.name; }
};

class FloatError : public ::testing::TestWithParam<FloatErrorCase> {};

// Unlike a failed check, these errors are thrown. They arise at the first temperature, after the
// header is written, so its twelve lines remain and no point does.
TEST_P(FloatError, EndsTheRunBeforeTheFirstDataLine) {
  RunResult result;
  try {
    RunCalculate(result, GetParam().fields);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), GetParam().message);
  }
  EXPECT_FALSE(result.out.completed);
  EXPECT_EQ(result.out.listings.display.size(), 12u);
  EXPECT_TRUE(result.out.points.empty());
}

// The pairs tell a nonzero number over zero from zero over zero: 0.8 eV at 0 K is a zero divide,
// while 0 eV at 0 K is an invalid operation. Heating rate 0 behaves likewise with a frequency of
// 1e8 or 0.
INSTANTIATE_TEST_SUITE_P(
    Errors, FloatError,
    ::testing::Values(
        FloatErrorCase{"zero_start", Fields({{kT0, "0"}, {kTe, "100"}}), text::kZeroDivide},
        FloatErrorCase{"zero_start_zero_energy", Fields({{kEt, "0"}, {kT0, "0"}, {kTe, "100"}}),
                       text::kInvalidOp},
        FloatErrorCase{"zero_heating_rate", Fields({{kBeta, "0"}}), text::kZeroDivide},
        FloatErrorCase{"zero_rate_zero_frequency", Fields({{kBeta, "0"}, {kNu, "0"}}),
                       text::kInvalidOp},
        // exp overflows to +inf, and inf times a zero prefactor is invalid.
        FloatErrorCase{"overflow_times_zero_area",
                       Fields({{kEt, "-30"}, {kBeta, "-2"}, {kArea, "0"}}),
                       text::kInvalidOp},
        // A finite current beyond the double range at its rounding.
        FloatErrorCase{"current_beyond_double", Fields({{kNt, "1e300"}, {kArea, "1e300"}}),
                       text::kOverflow}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Calculate, ErrorInTheLoopKeepsCompletedLines) {
  // Currents grow past the double range part way: the lines before stay.
  RunResult result;
  // These fields scale the default currents by 1e287 * 1e33 = 1e320. The first, 1.107e-20, becomes
  // about 1e300 and fits in a double, but the peak of 1.372e-11 would be about 1.4e309, past the
  // limit near 1.8e308, so the error comes on the way up.
  EXPECT_THROW(RunCalculate(result, Fields({{kNt, "1e300"}, {kArea, "1e33"}})), EOverflow);
  EXPECT_FALSE(result.out.completed);
  EXPECT_GT(result.out.points.size(), 10u);
  EXPECT_LT(result.out.points.size(), 201u);
  // Points and lines must agree in number, so the temperature that failed leaves neither a point
  // without its line nor a line without its point.
  EXPECT_EQ(result.out.listings.display.size(), 12u + result.out.points.size());
  EXPECT_EQ(result.out.listings.data.size(), 12u + result.out.points.size());
}

TEST(Calculate, CommaSeparatorReadsAndWritesNumbers) {
  RunResult result;
  // The step and the energy are the defaults written with a decimal point, so both must be given
  // again with a comma for the run to read them.
  auto fields = Fields({{kStep, "0,05"}, {kEt, "0,8"}});
  RunCalculate(result, fields, {}, ',');
  ASSERT_TRUE(result.out.completed);
  EXPECT_EQ(result.out.listings.display[1], "　・活性化エネルギー Et = 0,8 [ eV ]");
  EXPECT_EQ(result.out.listings.display[8], "　・積分精度 = 0,05");
  EXPECT_THROW(RunCalculate(result, Fields(), {}, ','), EConvertError);  // "0.05" is refused
}

}  // namespace
