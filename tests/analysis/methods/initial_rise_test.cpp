// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/methods/initial_rise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/files/curve_file.h"
#include "analysis/kinetics/kinetics_model.h"
#include "tests/analysis/model_curves.h"
#include "text/analysis_texts.h"

namespace tsc::analysis {
namespace {

using test::ModelCurve;
using test::SampledCurve;

struct RiseCase {
  const char* name;
  PeakOrder order;
  double b, energyEv, factorPerS, stepK;
};

class InitialRiseRoundTrip : public testing::TestWithParam<RiseCase> {};

// Up to a tenth of the peak the traps have hardly begun to empty, so the
// slope of ln I against 1/T gives E within 1 % (the emptying bends the line
// by a few tenths of a per cent).
TEST_P(InitialRiseRoundTrip, RecoversTheEnergy) {
  const RiseCase& c = GetParam();
  const SampledCurve curve =
      ModelCurve({{c.order, c.energyEv, c.factorPerS, c.b, 1e10}}, 200, 650, c.stepK);
  const InitialRiseResult result = InitialRise(curve.temperaturesK, curve.signal, {});
  ASSERT_TRUE(result.status.ok) << result.status.message;
  EXPECT_NEAR(result.activationEnergyEv, c.energyEv, 0.01 * c.energyEv);
  EXPECT_GE(result.pointCount, 4u);
  // The fit ends below a tenth of the highest sample.
  const double top = *std::max_element(curve.signal.begin(), curve.signal.end());
  const auto last =
      std::find(curve.temperaturesK.begin(), curve.temperaturesK.end(), result.highTemperatureK) -
      curve.temperaturesK.begin();
  EXPECT_LE(curve.signal[last], 0.1 * top);
  EXPECT_GT(curve.signal[last + 1], 0.1 * top);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitialRiseRoundTrip,
    testing::Values(RiseCase{"FirstOrder", PeakOrder::kFirst, 1, 1.0, 1e12, 1},
                    RiseCase{"FirstOrderCoarse", PeakOrder::kFirst, 1, 1.0, 1e12, 4},
                    RiseCase{"FirstOrderShallow", PeakOrder::kFirst, 1, 0.5, 1e7, 1},
                    RiseCase{"SecondOrder", PeakOrder::kSecond, 2, 1.2, 1e12, 1},
                    RiseCase{"GeneralOrder", PeakOrder::kGeneral, 1.4, 0.9, 1e10, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InitialRise, CalculatorsRunGivesItsEnergy) {
  const SampledCurve curve = test::CalculatorCurve();
  InitialRiseOptions options;
  options.constants = kClassicConstants;
  const InitialRiseResult result = InitialRise(curve.temperaturesK, curve.signal, options);
  ASSERT_TRUE(result.status.ok) << result.status.message;
  EXPECT_NEAR(result.activationEnergyEv, 0.8, 0.01 * 0.8);
}

TEST(InitialRise, Refglow001) {
  const MeasuredCurve curve =
      ReadCurveFile(std::string(TSC_EXAMPLES_DIR) + "/glocanin/Refglow001.csv");
  const InitialRiseResult result = InitialRise(curve.temperaturesK, curve.signal, {});
  ASSERT_TRUE(result.status.ok) << result.status.message;
  // Read here: 1.1810 +- 0.0002 eV from 106 points, 335 to 440 K.
  EXPECT_NEAR(result.activationEnergyEv, 1.182, 0.01 * 1.182);
  EXPECT_LT(result.standardErrorEv, 0.005);
}

// A range takes exactly its points; the fraction then plays no part.
TEST(InitialRise, RangeTakesItsPoints) {
  const SampledCurve curve = ModelCurve({{PeakOrder::kFirst, 1.0, 1e12, 1, 1e10}}, 250, 500, 1);
  InitialRiseOptions options;
  options.rangeK = TemperatureRange{300.5, 320};
  options.fractionOfPeak = 5;  // ignored with a range
  const InitialRiseResult result = InitialRise(curve.temperaturesK, curve.signal, options);
  ASSERT_TRUE(result.status.ok) << result.status.message;
  EXPECT_EQ(result.pointCount, 20u);
  EXPECT_EQ(result.lowTemperatureK, 301);
  EXPECT_EQ(result.highTemperatureK, 320);
  EXPECT_NEAR(result.activationEnergyEv, 1.0, 0.005);
}

// Noise around zero before the rise: the fit starts above it, not in it,
// where ln I would follow the noise instead of the trap.
TEST(InitialRise, StartsAboveTheNoise) {
  SampledCurve curve = ModelCurve({{PeakOrder::kFirst, 1.0, 1e12, 1, 1e10}}, 250, 500, 1);
  const double top = *std::max_element(curve.signal.begin(), curve.signal.end());
  const double noise = 2e-4 * top;
  std::uint32_t state = 12345;
  for (double& y : curve.signal) {
    state = state * 1664525u + 1013904223u;  // a fixed sequence, same on every run
    y += noise * ((state >> 8) / double(1u << 24) - 0.5) * 2;
  }
  const InitialRiseResult result = InitialRise(curve.temperaturesK, curve.signal, {});
  ASSERT_TRUE(result.status.ok) << result.status.message;
  const auto first =
      std::find(curve.temperaturesK.begin(), curve.temperaturesK.end(), result.lowTemperatureK) -
      curve.temperaturesK.begin();
  EXPECT_GT(curve.signal[first], noise);
  EXPECT_NEAR(result.activationEnergyEv, 1.0, 0.05);
}

struct RiseRefusal {
  const char* name;
  InitialRiseOptions options;
  std::string message;
};

class InitialRiseRefusals : public testing::TestWithParam<RiseRefusal> {};

TEST_P(InitialRiseRefusals, StatusWithMessage) {
  const SampledCurve curve = ModelCurve({{PeakOrder::kFirst, 1.0, 1e12, 1, 1e10}}, 250, 500, 1);
  const InitialRiseResult result =
      InitialRise(curve.temperaturesK, curve.signal, GetParam().options);
  EXPECT_FALSE(result.status.ok);
  EXPECT_EQ(result.status.message, GetParam().message);
}

InitialRiseOptions Fraction(double f) {
  InitialRiseOptions options;
  options.fractionOfPeak = f;
  return options;
}

InitialRiseOptions Range(double low, double high) {
  InitialRiseOptions options;
  options.rangeK = TemperatureRange{low, high};
  return options;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitialRiseRefusals,
    testing::Values(RiseRefusal{"ZeroFraction", Fraction(0), text::kFractionInvalid},
                    RiseRefusal{"FractionAboveOne", Fraction(1.5), text::kFractionInvalid},
                    RiseRefusal{"NaNFraction", Fraction(std::nan("")), text::kFractionInvalid},
                    RiseRefusal{"ThreePointsInRange", Range(330, 332),
                                "初期立ち上がり法には 4 点以上が必要です（条件を満たす点は 3 点）"},
                    // The first sample, 250 K, is already above 1e-30 of the peak.
                    RiseRefusal{"FractionBelowTheFirstPoint", Fraction(1e-30),
                                "初期立ち上がり法には 4 点以上が必要です（条件を満たす点は 0 点）"},
                    RiseRefusal{"FallingSide", Range(420, 480), text::kRiseNotRising},
                    RiseRefusal{"InvertedRange", Range(340, 330), text::kRangeInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InitialRise, RefusesABadCurve) {
  const std::vector<double> t = {300, 301, 301, 303, 304};
  const std::vector<double> y = {1, 2, 3, 4, 5};
  EXPECT_EQ(InitialRise(t, y, {}).status.message, text::kCurveNotIncreasing);
  const std::vector<double> shorter = {1, 2, 3};
  EXPECT_EQ(InitialRise(t, shorter, {}).status.message, text::kCurveLengthsDiffer);
  const std::vector<double> none;
  EXPECT_FALSE(InitialRise(none, none, {}).status.ok);
}

// Points at or below zero inside a range cannot enter ln I; they are left out
// and the count says how many remained.
TEST(InitialRise, RangeSkipsPointsWithoutSignal) {
  SampledCurve curve = ModelCurve({{PeakOrder::kFirst, 1.0, 1e12, 1, 1e10}}, 250, 500, 1);
  for (std::size_t i = 0; i < curve.temperaturesK.size(); ++i)
    if (curve.temperaturesK[i] == 305 || curve.temperaturesK[i] == 310) curve.signal[i] = 0;
  const InitialRiseResult result =
      InitialRise(curve.temperaturesK, curve.signal, Range(300.5, 320));
  ASSERT_TRUE(result.status.ok);
  EXPECT_EQ(result.pointCount, 18u);
  EXPECT_NEAR(result.activationEnergyEv, 1.0, 0.005);
}

}  // namespace
}  // namespace tsc::analysis
