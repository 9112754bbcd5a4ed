// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/methods/peak_characteristics.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

struct RoundTripCase {
  const char* name;
  PeakOrder order;
  double b, stepK;
};

class PeakRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// A model curve sampled every step gives back the model's own Tm, T1, T2
// within a tenth of the step, and Im within 0.2 %.
TEST_P(PeakRoundTrip, RecoversTheModelsPeak) {
  const RoundTripCase& testCase = GetParam();
  const TrapLevel trap{testCase.order, 1.0, 1e12, testCase.b, 1e10};
  const SampledCurve curve = ModelCurve({trap}, 250, 500, testCase.stepK);
  const ModelPeak truth = ModelPeakOf(trap, {250, 1}, kCodata2018);
  const PeakCharacteristics peak = AnalysePeak(curve.temperaturesK, curve.signal, {});
  ASSERT_TRUE(peak.status.ok) << peak.status.message;
  const double tolerance = 0.1 * testCase.stepK;
  EXPECT_NEAR(peak.peakTemperatureK, truth.peakTemperatureK, tolerance);
  EXPECT_NEAR(peak.lowHalfTemperatureK, truth.lowHalfTemperatureK, tolerance);
  EXPECT_NEAR(peak.highHalfTemperatureK, truth.highHalfTemperatureK, tolerance);
  EXPECT_NEAR(peak.peakSignal, truth.peakReleasePerCm2PerS, 2e-3 * truth.peakReleasePerCm2PerS);
  // The widths and the shape factor against the model's: each width takes
  // the errors of two temperatures, and mu_g = delta / omega those of both.
  const double tau = truth.peakTemperatureK - truth.lowHalfTemperatureK;
  const double delta = truth.highHalfTemperatureK - truth.peakTemperatureK;
  const double omega = truth.highHalfTemperatureK - truth.lowHalfTemperatureK;
  EXPECT_NEAR(peak.tauK, tau, 2 * tolerance);
  EXPECT_NEAR(peak.deltaK, delta, 2 * tolerance);
  EXPECT_NEAR(peak.omegaK, omega, 2 * tolerance);
  EXPECT_NEAR(peak.geometricFactor, delta / omega, 2 * tolerance * (1 + delta / omega) / omega);
  // Nearly all of the trap empties between 250 and 500 K.
  EXPECT_NEAR(peak.areaSignalK, trap.trapDensityPerCm2 * 1.0, 0.01 * trap.trapDensityPerCm2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeakRoundTrip,
    testing::Values(RoundTripCase{"FirstOrderStep1", PeakOrder::kFirst, 1, 1},
                    RoundTripCase{"FirstOrderStep2", PeakOrder::kFirst, 1, 2},
                    RoundTripCase{"FirstOrderStep5", PeakOrder::kFirst, 1, 5},
                    RoundTripCase{"SecondOrderStep1", PeakOrder::kSecond, 2, 1},
                    RoundTripCase{"SecondOrderStep5", PeakOrder::kSecond, 2, 5},
                    RoundTripCase{"GeneralOrderStep1", PeakOrder::kGeneral, 1.5, 1},
                    RoundTripCase{"GeneralOrderStep2", PeakOrder::kGeneral, 1.5, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The top comes from a fit, not from the highest sample: a peak that falls
// between two samples is found between them.
TEST(PeakCharacteristics, TopLiesBetweenSamples) {
  const TrapLevel trap{PeakOrder::kFirst, 1.0, 1e12, 1, 1e10};
  const double tm = ModelPeakOf(trap, {250, 1}, kCodata2018).peakTemperatureK;  // 384.56
  const SampledCurve curve = ModelCurve({trap}, 250, 500, 1);
  const PeakCharacteristics peak = AnalysePeak(curve.temperaturesK, curve.signal, {});
  EXPECT_NE(peak.peakTemperatureK, std::round(tm));
  EXPECT_NEAR(peak.peakTemperatureK, tm, 0.02);
}

// The calculator's own run (default set, h = 0.05, every 1 K) read back: its
// peak is that of the first-order model with the calculator's constants.
TEST(PeakCharacteristics, CalculatorsRunGivesTheModelsPeak) {
  const SampledCurve curve = test::CalculatorCurve();
  const ModelPeak truth =
      ModelPeakOf(test::kCalculatorDefaultTrap, test::kCalculatorDefaultHeating, kClassicConstants);
  const PeakCharacteristics peak = AnalysePeak(curve.temperaturesK, curve.signal, {});
  ASSERT_TRUE(peak.status.ok) << peak.status.message;
  EXPECT_NEAR(peak.peakTemperatureK, truth.peakTemperatureK, 0.1);
  EXPECT_NEAR(peak.lowHalfTemperatureK, truth.lowHalfTemperatureK, 0.1);
  EXPECT_NEAR(peak.highHalfTemperatureK, truth.highHalfTemperatureK, 0.1);
  EXPECT_EQ(peak.order, OrderSuggestion::kFirst);
}

// One peak of two, picked by its range, with a sloping background under the
// whole curve: the same characteristics as the lone peak on no background.
TEST(PeakCharacteristics, RangeAndLinearBackgroundIsolateOnePeak) {
  const TrapLevel low{PeakOrder::kFirst, 0.6, 1e9, 1, 3e10};    // Tm 290 K, the taller
  const TrapLevel high{PeakOrder::kFirst, 1.2, 1e12, 1, 1e10};  // Tm 457 K
  SampledCurve both = ModelCurve({low, high}, 250, 600, 1);
  const SampledCurve alone = ModelCurve({high}, 250, 600, 1);
  const double highPeak = *std::max_element(alone.signal.begin(), alone.signal.end());
  for (std::size_t i = 0; i < both.signal.size(); ++i)
    both.signal[i] += highPeak * (0.05 + 0.0004 * (both.temperaturesK[i] - 250));

  PeakOptions options;
  options.rangeK = TemperatureRange{360, 560};
  options.subtractLinearBackground = true;
  const PeakCharacteristics picked = AnalysePeak(both.temperaturesK, both.signal, options);
  ASSERT_TRUE(picked.status.ok) << picked.status.message;
  PeakOptions sameRange;
  sameRange.rangeK = options.rangeK;
  const PeakCharacteristics reference = AnalysePeak(alone.temperaturesK, alone.signal, sameRange);
  ASSERT_TRUE(reference.status.ok);
  // What is left of both peaks at the range ends tilts the line a little.
  EXPECT_NEAR(picked.peakTemperatureK, reference.peakTemperatureK, 0.05);
  EXPECT_NEAR(picked.lowHalfTemperatureK, reference.lowHalfTemperatureK, 0.1);
  EXPECT_NEAR(picked.highHalfTemperatureK, reference.highHalfTemperatureK, 0.1);
  EXPECT_EQ(picked.rangeLowK, 360);
  EXPECT_EQ(picked.rangeHighK, 560);
  EXPECT_EQ(picked.pointCount, 201u);

  // Without the range the higher top wins; without the background the
  // slope pulls the half points apart.
  const PeakCharacteristics whole = AnalysePeak(both.temperaturesK, both.signal, {});
  EXPECT_GT(std::abs(whole.peakTemperatureK - reference.peakTemperatureK), 10);
  PeakOptions noBackground;
  noBackground.rangeK = options.rangeK;
  const PeakCharacteristics raw = AnalysePeak(both.temperaturesK, both.signal, noBackground);
  EXPECT_GT(std::abs(raw.omegaK - reference.omegaK), 1);
}

// The area of a TSC curve in pA gives back the charge q*S*Nt it carried and
// the trap density.
TEST(PeakCharacteristics, ChargeAndTrapDensityOfATscCurve) {
  const TrapLevel trap{PeakOrder::kFirst, 0.8, 1e8, 1, 10e12};
  const double beta = 2.0 / 60, areaMm2 = 1.5;
  std::vector<double> t;
  for (double x = 200; x <= 450; x += 0.5) t.push_back(x);
  const TrapLevel traps[] = {trap};
  std::vector<double> current = TscCurrentCurveA(traps, {200, beta}, areaMm2, t, kCodata2018);
  for (double& v : current) v *= 1e12;  // pA

  PeakOptions options;
  options.heatingRateKPerS = beta;
  options.electrodeAreaMm2 = areaMm2;
  options.currentUnitFactor = 1e12;
  const PeakCharacteristics peak = AnalysePeak(t, current, options);
  ASSERT_TRUE(peak.status.ok);
  const double charge = kCodata2018.elementaryChargeC * trap.trapDensityPerCm2 * areaMm2 * 0.01;
  ASSERT_TRUE(peak.chargeC && peak.trapDensityPerCm2);
  EXPECT_NEAR(*peak.chargeC, charge, 1e-3 * charge);
  EXPECT_NEAR(*peak.trapDensityPerCm2, trap.trapDensityPerCm2, 1e-3 * trap.trapDensityPerCm2);

  options.electrodeAreaMm2.reset();
  const PeakCharacteristics noArea = AnalysePeak(t, current, options);
  EXPECT_TRUE(noArea.chargeC.has_value());
  EXPECT_FALSE(noArea.trapDensityPerCm2.has_value());
  const PeakCharacteristics noRate = AnalysePeak(t, current, {});
  EXPECT_FALSE(noRate.chargeC.has_value());
}

TEST(PeakCharacteristics, Refglow001IsAFirstOrderPeak) {
  const MeasuredCurve curve =
      ReadCurveFile(std::string(TSC_EXAMPLES_DIR) + "/glocanin/Refglow001.csv");
  const PeakCharacteristics peak = AnalysePeak(curve.temperaturesK, curve.signal, {});
  ASSERT_TRUE(peak.status.ok) << peak.status.message;
  // Published Tm 490.5 K; read here 490.51, T1 466.68, T2 507.65, mu_g 0.418.
  EXPECT_NEAR(peak.peakTemperatureK, 490.5, 0.1);
  EXPECT_NEAR(peak.geometricFactor, 0.42, 0.005);
  EXPECT_EQ(peak.order, OrderSuggestion::kFirst);
}

struct OrderCase {
  double mu;
  OrderSuggestion order;
};

TEST(PeakCharacteristics, OrderSuggestedByTheGeometricFactor) {
  for (const OrderCase& c :
       {OrderCase{0.42, OrderSuggestion::kFirst}, OrderCase{0.40, OrderSuggestion::kFirst},
        OrderCase{0.47, OrderSuggestion::kGeneral}, OrderCase{0.52, OrderSuggestion::kSecond},
        OrderCase{0.30, OrderSuggestion::kUnclear}, OrderCase{0.65, OrderSuggestion::kUnclear},
        OrderCase{std::nan(""), OrderSuggestion::kUnclear}}) {
    EXPECT_EQ(SuggestOrder(c.mu), c.order) << c.mu;
  }
}

// Signals at the ends of the double range, a lone spike and a saw tooth:
// a peak with finite, ordered numbers, or a status.
TEST(PeakCharacteristics, ExtremeSignalsGiveFiniteNumbersOrAStatus) {
  std::vector<double> t;
  for (int i = 0; i < 41; ++i) t.push_back(300 + i);
  const auto scaled = [&](double factor) {
    std::vector<double> y;
    for (double x : t) y.push_back(factor * std::exp(-(x - 320.3) * (x - 320.3) / 30));
    return y;
  };
  std::vector<double> spike(t.size(), 0.0);
  spike[20] = 1;
  std::vector<double> saw;
  for (std::size_t i = 0; i < t.size(); ++i) saw.push_back(i % 2 ? 1.0 : 0.1);
  std::vector<double> mixed = scaled(1.0);
  mixed[3] = -1e308;
  mixed[30] = 1e308;
  for (const auto& y : {scaled(1.7e308), scaled(4.9e-324 * 1e10), scaled(-1), spike, saw, mixed}) {
    for (bool background : {false, true}) {
      PeakOptions options;
      options.subtractLinearBackground = background;
      const PeakCharacteristics peak = AnalysePeak(t, y, options);
      if (!peak.status.ok) {
        EXPECT_FALSE(peak.status.message.empty());
        continue;
      }
      for (double v : {peak.peakTemperatureK, peak.peakSignal, peak.lowHalfTemperatureK,
                       peak.highHalfTemperatureK, peak.geometricFactor, peak.areaSignalK})
        EXPECT_TRUE(std::isfinite(v)) << y[20];
      EXPECT_LE(peak.lowHalfTemperatureK, peak.peakTemperatureK);
      EXPECT_LE(peak.peakTemperatureK, peak.highHalfTemperatureK);
    }
  }
}

// Two samples above half maximum on each side are enough; a signal that
// comes back above half maximum outside T1..T2 gives a warning, one that
// stays below none.
TEST(PeakCharacteristics, NarrowPeakIsReadAndASecondPeakWarned) {
  std::vector<double> t;
  for (int i = 0; i < 41; ++i) t.push_back(300 + i);
  std::vector<double> narrow(t.size(), 0.0);
  narrow[18] = narrow[22] = 0.55;
  narrow[19] = narrow[21] = 0.8;
  narrow[20] = 1;
  const PeakCharacteristics alone = AnalysePeak(t, narrow, {});
  ASSERT_TRUE(alone.status.ok) << alone.status.message;
  EXPECT_TRUE(alone.warnings.empty());
  EXPECT_GT(alone.lowHalfTemperatureK, 317);
  EXPECT_LT(alone.lowHalfTemperatureK, 318);

  for (std::size_t second : {std::size_t{5}, std::size_t{35}}) {
    std::vector<double> twin = narrow;
    twin[second] = 0.6;
    const PeakCharacteristics peak = AnalysePeak(t, twin, {});
    ASSERT_TRUE(peak.status.ok) << peak.status.message;
    EXPECT_EQ(peak.warnings, std::vector<std::string>{text::kPeakNotAlone}) << second;
  }
}

struct PeakRefusal {
  const char* name;
  std::vector<double> t, y;
  PeakOptions options;
  std::string message;
};

std::vector<double> Bell(const std::vector<double>& t, double centre) {
  std::vector<double> y;
  for (double x : t) y.push_back(std::exp(-(x - centre) * (x - centre) / 50));
  return y;
}

std::string NotResolved(std::size_t low, std::size_t high) {
  const std::string message = fmt::format(text::kPeakNotResolved, low, high, std::size_t{2});
  return message;
}

std::vector<PeakRefusal> PeakRefusalCases() {
  const std::vector<double> t = {300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310,
                                 311, 312, 313, 314, 315, 316, 317, 318, 319, 320};
  const std::vector<double> bell = Bell(t, 310);
  const double nan = std::nan("");
  std::vector<PeakRefusal> cases;
  auto add = [&](const char* name, std::vector<double> tt, std::vector<double> yy,
                 std::string message, PeakOptions o = {}) {
    cases.push_back({name, std::move(tt), std::move(yy), o, std::move(message)});
  };
  add("LengthsDiffer", t, std::vector<double>(bell.begin(), bell.end() - 1),
      text::kCurveLengthsDiffer);
  auto withNaN = bell;
  withNaN[4] = nan;
  add("NaNSignal", t, withNaN, text::kCurveNotFinite);
  auto withInf = t;
  withInf[0] = -INFINITY;
  add("InfiniteTemperature", withInf, bell, text::kCurveNotFinite);
  auto fromZero = t;
  fromZero[0] = 0;
  add("ZeroKelvin", fromZero, bell, text::kCurveTemperatureNotPositive);
  auto swapped = t;
  std::swap(swapped[3], swapped[4]);
  add("OutOfOrder", swapped, bell, text::kCurveNotIncreasing);
  auto repeated = t;
  repeated[5] = repeated[4];
  add("RepeatedTemperature", repeated, bell, text::kCurveNotIncreasing);
  PeakOptions inverted;
  inverted.rangeK = TemperatureRange{315, 305};
  add("RangeInverted", t, bell, text::kRangeInvalid, inverted);
  PeakOptions narrow;
  narrow.rangeK = TemperatureRange{309, 312.5};
  add("FourPointsInRange", t, bell, "ピークの解析には 5 点以上が必要です（範囲内は 4 点）", narrow);
  add("NoPoints", {}, {}, "ピークの解析には 5 点以上が必要です（範囲内は 0 点）");
  add("AllZero", t, std::vector<double>(t.size(), 0.0), text::kPeakNotPositive);
  add("FallingOnly", t, Bell(t, 295), text::kNoLowHalf);
  add("RisingOnly", t, Bell(t, 325), text::kNoHighHalf);
  // No resolved peak: half maximum within a sample or two of the top, which
  // once gave T1, T2 = Tm -+ 0.5 K and Chen's E of tens of eV.
  std::vector<double> spike(t.size(), 0.0);
  spike[10] = 1;
  add("LoneSpike", t, spike, NotResolved(0, 0));
  std::vector<double> alternating;
  for (std::size_t i = 0; i < t.size(); ++i) alternating.push_back(i % 2 ? 100.0 : 0.0);
  add("Alternating", t, alternating, NotResolved(0, 0));
  add("Noise", t,
      {0.31, 0.82, 0.12, 0.55, 0.97, 0.44, 0.05, 0.61, 0.73, 0.28, 0.19,
       0.66, 0.38, 0.91, 0.02, 0.47, 0.85, 0.23, 0.59, 0.14, 0.77},
      NotResolved(1, 0));
  std::vector<double> threeSampleTop(t.size(), 0.1);
  threeSampleTop[9] = threeSampleTop[11] = 0.6;
  threeSampleTop[10] = 1;
  add("OneSampleEachSideAboveHalf", t, threeSampleTop, NotResolved(1, 1));
  std::vector<double> steepHighSide = bell;
  for (std::size_t i = 12; i < t.size(); ++i) steepHighSide[i] = 0;
  add("OneSampleAboveHalfOnTheHighSide", t, steepHighSide, NotResolved(5, 1));
  PeakOptions badRate;
  badRate.heatingRateKPerS = 0;
  add("ZeroHeatingRate", t, bell, text::kModelRateNotPositive, badRate);
  PeakOptions badArea;
  badArea.heatingRateKPerS = 1;
  badArea.electrodeAreaMm2 = -1;
  add("NegativeArea", t, bell, text::kAreaNotPositive, badArea);
  PeakOptions badUnit;
  badUnit.currentUnitFactor = 0;
  add("ZeroUnitFactor", t, bell, text::kUnitFactorNotPositive, badUnit);
  return cases;
}

class PeakRefusals : public testing::TestWithParam<PeakRefusal> {};

TEST_P(PeakRefusals, StatusWithMessage) {
  const PeakRefusal& c = GetParam();
  const PeakCharacteristics peak = AnalysePeak(c.t, c.y, c.options);
  EXPECT_FALSE(peak.status.ok);
  EXPECT_EQ(peak.status.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeakRefusals, testing::ValuesIn(PeakRefusalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsc::analysis
