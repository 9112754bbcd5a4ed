// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>

#include "core/errors.h"
#include "core/read_parameters.h"
#include "run_fixture.h"

namespace {

using namespace tsc;
using namespace tsc::test;

// Tests how ReadParameters fills a RunState from text fields and how CheckTemperatures judges the
// stored range. Fields are converted and stored one at a time, so a failure leaves a partly filled
// state, and the physical constants are still unset at that point. Reading does not judge the
// temperatures, so the check is a separate step on a state already filled.
TEST(ReadParameters, StoresEveryFieldAndTheConstants) {
  RunState state;
  ReadParameters(state, Fields(), '.');
  EXPECT_EQ(state.ActivationEnergy, 0.8);
  EXPECT_EQ(state.ActivationEnergyJ,
            static_cast<double>(static_cast<long double>(0.8) * 1.602e-19));
  EXPECT_EQ(state.EscapeFrequency, 1e8);
  EXPECT_EQ(state.TrapDensity, 1e13);
  EXPECT_EQ(state.StartTemp, 200);
  EXPECT_EQ(state.EndTemp, 400);
  EXPECT_EQ(state.HeatingRate, 2);
  EXPECT_EQ(state.ElectrodeArea, 1);
  EXPECT_EQ(state.IntegStep, 0.05);
  EXPECT_EQ(state.TempStep, 1);
  EXPECT_EQ(state.Boltzmann, 1.3804e-23);
  EXPECT_EQ(state.ElectronCharge, -1.602e-19);
  EXPECT_EQ(state.Temperature, 0);  // run members untouched
}

// A failing field keeps what was stored before it and nothing after it.
TEST(ReadParameters, FailureLeavesEarlierFieldsStored) {
  RunState state;
  // Marker values that differ from the default fields, 1e13 and 0.05, so that a write to either
  // member would show.
  state.TrapDensity = 7;
  state.IntegStep = 9;
  try {
    ReadParameters(state, Fields({{kNt, "x"}}), '.');
    FAIL();
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), "'x' は浮動小数点数ではありません");
  }
  EXPECT_EQ(state.ActivationEnergy, 0.8);
  EXPECT_EQ(state.ActivationEnergyJ,
            static_cast<double>(static_cast<long double>(0.8) * 1.602e-19));
  EXPECT_EQ(state.EscapeFrequency, 1e8);
  EXPECT_EQ(state.TrapDensity, 7);
  EXPECT_EQ(state.IntegStep, 9);
  // Still zero, because the constants are not stored before the failing field.
  EXPECT_EQ(state.Boltzmann, 0);
  EXPECT_EQ(state.ElectronCharge, 0);
}

TEST(ReadParameters, OverflowingFieldIsNotWritten) {
  RunState state;
  state.EndTemp = 5;
  // "1e400" parses as a number and fails only when rounded to double, before the assignment, so
  // EndTemp keeps its 5 while StartTemp already holds its new value.
  EXPECT_THROW(ReadParameters(state, Fields({{kTe, "1e400"}}), '.'), EOverflow);
  EXPECT_EQ(state.StartTemp, 200);
  EXPECT_EQ(state.EndTemp, 5);
}

TEST(ReadParameters, AllFieldsAreReadBeforeAnyCheck) {
  RunState state;
  // The start of -1 is a valid number that only the temperature check would reject, so the
  // unreadable end temperature must be what is reported.
  EXPECT_THROW(ReadParameters(state, Fields({{kT0, "-1"}, {kTe, "abc"}}), '.'), EConvertError);
}

TEST(ReadParameters, EmptiedSettingFieldIsQuotedEmpty) {
  RunState state;
  try {
    // An empty field is an error; it does not fall back to a default.
    ReadParameters(state, Fields({{kStep, ""}}), '.');
    FAIL();
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), "'' は浮動小数点数ではありません");
  }
}

// The message is nullptr where CheckTemperatures must return an empty optional.
struct CheckCase {
  double start, end;
  const char* message;  // nullptr: passes
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.start << " to " << c.end; }
};

class TemperatureChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(TemperatureChecks, FirstFailingCheckGivesItsMessage) {
  RunState state;
  // Only the two temperatures are set, since the check is tested without reading any fields.
  state.StartTemp = GetParam().start;
  state.EndTemp = GetParam().end;
  const auto result = CheckTemperatures(state);
  if (GetParam().message == nullptr) {
    EXPECT_FALSE(result.has_value());
  } else {
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, GetParam().message);
  }
}

// From 0 to -5 breaks both rules, a negative temperature and a wrong order, and must report the
// negative one. Zero itself passes, and so does -0.0, which is not less than zero. Equal start and
// end are allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemperatureChecks,
    ::testing::Values(CheckCase{-1, 400, "絶対温度は正の値しかとり得ません"},
                      CheckCase{0, -5, "絶対温度は正の値しかとり得ません"},
                      CheckCase{300, 200, "開始温度と終了温度の大小関係が違います"},
                      CheckCase{300, 300, nullptr}, CheckCase{0, 0, nullptr},
                      CheckCase{-0.0, 100, nullptr}));

}  // namespace
