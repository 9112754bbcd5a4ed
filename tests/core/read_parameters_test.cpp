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

// Checks how the text fields of a run are read into its state, and the temperature check that is a
// separate call afterwards. Fields are stored one at a time in order and the physical constants
// last, so a failure leaves the state partly filled. The tests set some members beforehand to see
// which ones a failed read leaves alone.
TEST(ReadParameters, StoresEveryFieldAndTheConstants) {
  RunState s;
  ReadParameters(s, Fields(), '.');
  EXPECT_EQ(s.ActivationEnergy, 0.8);
  // The product is formed in long double and rounded once to double. A product taken in double
  // throughout could differ in the last bit and fail this exact comparison.
  EXPECT_EQ(s.ActivationEnergyJ, static_cast<double>(static_cast<long double>(0.8) * 1.602e-19));
  EXPECT_EQ(s.EscapeFrequency, 1e8);
  EXPECT_EQ(s.TrapDensity, 1e13);
  EXPECT_EQ(s.StartTemp, 200);
  EXPECT_EQ(s.EndTemp, 400);
  EXPECT_EQ(s.HeatingRate, 2);
  EXPECT_EQ(s.ElectrodeArea, 1);
  EXPECT_EQ(s.IntegStep, 0.05);
  EXPECT_EQ(s.TempStep, 1);
  EXPECT_EQ(s.Boltzmann, 1.3804e-23);
  EXPECT_EQ(s.ElectronCharge, -1.602e-19);
  EXPECT_EQ(s.Temperature, 0);  // run members untouched
}

// A failing field keeps what was stored before it and nothing after it.
TEST(ReadParameters, FailureLeavesEarlierFieldsStored) {
  RunState s;
  // 7 and 9 differ from both the zero start and the texts' values 1e13 and 0.05, so any write to
  // these members would show.
  s.TrapDensity = 7;
  s.IntegStep = 9;
  try {
    ReadParameters(s, Fields({{kNt, "x"}}), '.');
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'x' は浮動小数点数ではありません");
  }
  EXPECT_EQ(s.ActivationEnergy, 0.8);
  EXPECT_EQ(s.ActivationEnergyJ, static_cast<double>(static_cast<long double>(0.8) * 1.602e-19));
  EXPECT_EQ(s.EscapeFrequency, 1e8);
  EXPECT_EQ(s.TrapDensity, 7);
  EXPECT_EQ(s.IntegStep, 9);
  // The constants are still zero because they are stored only after every field has been read.
  EXPECT_EQ(s.Boltzmann, 0);
  EXPECT_EQ(s.ElectronCharge, 0);
}

TEST(ReadParameters, OverflowingFieldIsNotWritten) {
  RunState s;
  s.EndTemp = 5;
  // "1e400" is a valid number but too large for a double, so this is an overflow and not a
  // conversion error.
  EXPECT_THROW(ReadParameters(s, Fields({{kTe, "1e400"}}), '.'), EOverflow);
  EXPECT_EQ(s.StartTemp, 200);
  EXPECT_EQ(s.EndTemp, 5);
}

TEST(ReadParameters, AllFieldsAreReadBeforeAnyCheck) {
  RunState s;
  // The -1 would fail the temperature check, but the bad text in the later field is what gets
  // reported.
  EXPECT_THROW(ReadParameters(s, Fields({{kT0, "-1"}, {kTe, "abc"}}), '.'), EConvertError);
}

TEST(ReadParameters, EmptiedSettingFieldIsQuotedEmpty) {
  RunState s;
  try {
    ReadParameters(s, Fields({{kStep, ""}}), '.');
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'' は浮動小数点数ではありません");
  }
}

struct CheckCase {
  double start, end;
  const char* message;  // nullptr: passes
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.start << " to " << c.end; }
};

class TemperatureChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(TemperatureChecks, FirstFailingCheckGivesItsMessage) {
  RunState s;
  s.StartTemp = GetParam().start;
  s.EndTemp = GetParam().end;
  const auto result = CheckTemperatures(s);
  if (GetParam().message == nullptr) {
    EXPECT_FALSE(result.has_value());
  } else {
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, GetParam().message);
  }
}

// The sign check comes before the order check: 0 to -5 breaks both rules and gives the first
// message. Zero, minus zero and equal temperatures pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemperatureChecks,
    ::testing::Values(CheckCase{-1, 400, "絶対温度は正の値しかとり得ません"},
                      CheckCase{0, -5, "絶対温度は正の値しかとり得ません"},
                      CheckCase{300, 200, "開始温度と終了温度の大小関係が違います"},
                      CheckCase{300, 300, nullptr}, CheckCase{0, 0, nullptr},
                      CheckCase{-0.0, 100, nullptr}));

}  // namespace
