// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/kinetics/trap_models.h"

#include <gtest/gtest.h>

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "text/analysis_texts.h"

namespace tsc::analysis {
namespace {

const PhysicalConstants& kC = kCodata2018;

std::string Figure(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3g", v);
  return buffer;
}

struct RoundTripCase {
  const char* name;
  TrapModel model;
  double energyEv, factorPerS, parameter, betaKPerS, startK;
};

class TrapModelRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// The model's own peak against its curve: Tm where the sampled curve is
// highest (a parabola through the top three of 0.01 K samples), Im the
// curve's value there, the curve at T1 and T2 half of it; and every carrier
// trapped at the start is released once (integral of rate dT / beta = 1),
// which checks each model's prefactor and a distribution's weights.
TEST_P(TrapModelRoundTrip, PeakMatchesCurveAndCarriersAreConserved) {
  const RoundTripCase& testCase = GetParam();
  const ModelTrapLevel trap{testCase.model, testCase.energyEv, testCase.factorPerS, 1e10,
                            testCase.parameter};
  const HeatingProgramme heating{testCase.startK, testCase.betaKPerS};
  const ModelPeak peak = ModelPeakOf(trap, heating, kC);
  ASSERT_TRUE(peak.status.ok) << peak.status.message;
  const double tm = peak.peakTemperatureK;
  const auto rate = [&](double t) { return ModelReleaseRatePerS(trap, heating, t, kC); };

  const double h = 0.01;
  double best = tm - 0.5;
  for (double t = tm - 0.5; t <= tm + 0.5; t += h) {
    if (rate(t) > rate(best)) best = t;
  }
  const double y0 = rate(best - h), y1 = rate(best), y2 = rate(best + h);
  const double sampledTm = best + h / 2 * (y0 - y2) / (y0 - 2 * y1 + y2);
  EXPECT_NEAR(tm, sampledTm, 1e-5) << testCase.name;
  RecordProperty("tm_minus_curve_maximum_K", Figure(tm - sampledTm));
  EXPECT_NEAR(peak.peakReleasePerCm2PerS, 1e10 * rate(sampledTm), 1e-9 * peak.peakReleasePerCm2PerS);

  ASSERT_LT(peak.lowHalfTemperatureK, tm);
  ASSERT_GT(peak.highHalfTemperatureK, tm);
  const double halfRate = peak.peakReleasePerCm2PerS / 2e10;
  EXPECT_NEAR(rate(peak.lowHalfTemperatureK), halfRate, 1e-9 * halfRate);
  EXPECT_NEAR(rate(peak.highHalfTemperatureK), halfRate, 1e-9 * halfRate);

  const double released = boost::math::quadrature::gauss_kronrod<double, 31>::integrate(
                              rate, testCase.startK, 5 * tm, 12, 1e-11) /
                          testCase.betaKPerS;
  EXPECT_NEAR(released, 1.0, 1e-6) << testCase.name;
}

INSTANTIATE_TEST_SUITE_P(
    Models, TrapModelRoundTrip,
    testing::Values(
        RoundTripCase{"OtorR01", TrapModel::kOtor, 1.0, 1e12, 0.1, 1, 250},
        RoundTripCase{"OtorR09", TrapModel::kOtor, 1.0, 1e12, 0.9, 1, 250},
        RoundTripCase{"OtorRTiny", TrapModel::kOtor, 1.0, 1e12, 1e-12, 1, 250},
        RoundTripCase{"OtorRNearOne", TrapModel::kOtor, 1.0, 1e12, 1 - 1e-9, 1, 250},
        RoundTripCase{"OtorFromAbsoluteZero", TrapModel::kOtor, 0.6, 1e9, 0.5, 0.1, 0},
        RoundTripCase{"MixedAlpha03", TrapModel::kMixedOrder, 1.0, 1e12, 0.3, 1, 250},
        RoundTripCase{"MixedAlpha07", TrapModel::kMixedOrder, 1.2, 1e13, 0.7, 2, 250},
        RoundTripCase{"MixedAlphaNearOne", TrapModel::kMixedOrder, 1.0, 1e12, 1 - 1e-9, 1, 250},
        RoundTripCase{"Gaussian005", TrapModel::kGaussianDepths, 1.0, 1e12, 0.05, 1, 200},
        RoundTripCase{"GaussianCutAtZero", TrapModel::kGaussianDepths, 0.5, 1e8, 0.1, 1, 0},
        RoundTripCase{"Exponential005", TrapModel::kExponentialDepths, 1.0, 1e12, 0.05, 1, 200},
        // At 2 K/min, twice Tm empties even the deepest traps many times
        // over: the quadrature must narrow to the last of them there.
        RoundTripCase{"GaussianSlowRate", TrapModel::kGaussianDepths, 1.0, 1e12, 0.05, 1.0 / 30, 100},
        RoundTripCase{"ExponentialSlowRate", TrapModel::kExponentialDepths, 1.0, 1e12, 0.05,
                      1.0 / 30, 100}),
    [](const auto& info) { return std::string(info.param.name); });

struct LimitCase {
  const char* name;
  ModelTrapLevel trap;
  TrapLevel reference;
  double tolerance;  // largest relative difference where the curve is above 1e-6 of its peak
};

class TrapModelLimit : public testing::TestWithParam<LimitCase> {};

// Each model's ends are the classic orders with the same E and s.
TEST_P(TrapModelLimit, CurveEqualsTheClassicOrder) {
  const LimitCase& testCase = GetParam();
  const HeatingProgramme heating{250, 1};
  std::vector<double> temperatures;
  for (double t = 250; t <= 600; t += 0.5) temperatures.push_back(t);
  const std::vector<ModelTrapLevel> traps{testCase.trap};
  const std::vector<TrapLevel> references{testCase.reference};
  const std::vector<double> got = ModelGlowCurve(traps, heating, temperatures, kC);
  const std::vector<double> want = GlowCurve(references, heating, temperatures, kC);
  double peak = 0;
  for (double v : want) peak = std::max(peak, v);
  double worst = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] > 1e-6 * peak) worst = std::max(worst, std::abs(got[i] / want[i] - 1));
  }
  EXPECT_LE(worst, testCase.tolerance) << testCase.name;
  RecordProperty("largest_relative_difference", Figure(worst));
}

constexpr TrapLevel kFirst{PeakOrder::kFirst, 1.0, 1e12, 1, 1e10};
constexpr TrapLevel kSecond{PeakOrder::kSecond, 1.0, 1e12, 2, 1e10};

INSTANTIATE_TEST_SUITE_P(
    Ends, TrapModelLimit,
    testing::Values(
        LimitCase{"OtorRZeroIsFirstOrder", {TrapModel::kOtor, 1.0, 1e12, 1e10, 0}, kFirst, 1e-14},
        // Far in the tail OTOR departs from first order by about R e^F (R N/n):
        // F reaches 12 where the curve is 1e-6 of its peak, hence R = 1e-13.
        LimitCase{"OtorRSmallIsFirstOrder", {TrapModel::kOtor, 1.0, 1e12, 1e10, 1e-13}, kFirst, 1e-7},
        LimitCase{"OtorROneIsSecondOrder", {TrapModel::kOtor, 1.0, 1e12, 1e10, 1}, kSecond, 1e-14},
        LimitCase{"OtorRNearOneIsSecondOrder", {TrapModel::kOtor, 1.0, 1e12, 1e10, 1 - 1e-9},
                  kSecond, 1e-6},
        LimitCase{"MixedAlphaSmallIsFirstOrder",
                  {TrapModel::kMixedOrder, 1.0, 1e12, 1e10, 1e-9}, kFirst, 1e-7},
        LimitCase{"MixedAlphaNearOneIsSecondOrder",
                  {TrapModel::kMixedOrder, 1.0, 1e12, 1e10, 1 - 1e-9}, kSecond, 1e-6},
        // A spread of depths departs by about (sigmaE F/kT)^2 / 2 (Gaussian)
        // and sigmaE F/kT (exponential, whose mean is E + sigmaE).
        LimitCase{"GaussianNarrowIsFirstOrder",
                  {TrapModel::kGaussianDepths, 1.0, 1e12, 1e10, 1e-5}, kFirst, 1e-5},
        LimitCase{"ExponentialNarrowIsFirstOrder",
                  {TrapModel::kExponentialDepths, 1.0, 1e12, 1e10, 1e-6}, kFirst, 1e-3}),
    [](const auto& info) { return std::string(info.param.name); });

struct StartCase {
  const char* name;
  TrapModel model;
  double energyEv, parameter, temperatureK;
  double expectedOverBoltzmann;  // rate / (s exp(-E/kT)) while nothing is emptied yet
};

class TrapModelStart : public testing::TestWithParam<StartCase> {};

// Before any depletion every model releases as s e^(-E/kT); a spread of
// depths as its average, e^(sigma^2/2(kT)^2) for the Gaussian and
// 1/(1 + sigma/kT) for the exponential. The distributions are taken far
// below their peak, where the quadrature must find depths no trap empties
// (kept where the cut at 8 sigmaE leaves below 1e-8 of the average).
TEST_P(TrapModelStart, RateIsTheBoltzmannFactor) {
  const StartCase& c = GetParam();
  const ModelTrapLevel trap{c.model, c.energyEv, 1e12, 1e10, c.parameter};
  const double kT = c.temperatureK * kC.boltzmannJPerK / kC.joulePerElectronVolt;
  const double boltzmann = 1e12 * std::exp(-c.energyEv / kT);
  const double expected = boltzmann * (c.expectedOverBoltzmann > 0 ? c.expectedOverBoltzmann
                                       : c.model == TrapModel::kGaussianDepths
                                           ? std::exp(c.parameter * c.parameter / (2 * kT * kT))
                                           : 1 / (1 + c.parameter / kT));
  const double rate = ModelReleaseRatePerS(trap, {c.temperatureK, 1}, c.temperatureK, kC);
  EXPECT_NEAR(rate, expected, 1e-7 * expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Models, TrapModelStart,
    testing::Values(StartCase{"OtorR01", TrapModel::kOtor, 1.0, 0.1, 300, 1},
                    StartCase{"OtorR09", TrapModel::kOtor, 1.0, 0.9, 300, 1},
                    StartCase{"MixedAlpha05", TrapModel::kMixedOrder, 1.0, 0.5, 300, 1},
                    // 0.0 asks for the distribution's average, computed above.
                    StartCase{"GaussianFarBelowPeak", TrapModel::kGaussianDepths, 1.5, 0.05, 250, 0},
                    StartCase{"GaussianWiderThanKT", TrapModel::kGaussianDepths, 1.5, 0.1, 500, 0},
                    StartCase{"ExponentialFarBelowPeak", TrapModel::kExponentialDepths, 1.5, 0.05,
                              250, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadParameterCase {
  const char* name;
  TrapModel model;
  double parameter;
  const char* message;
};

class TrapModelBadParameter : public testing::TestWithParam<BadParameterCase> {};

TEST_P(TrapModelBadParameter, IsRefusedWithItsMessage) {
  const BadParameterCase& c = GetParam();
  const ModelTrapLevel trap{c.model, 1.0, 1e12, 1e10, c.parameter};
  EXPECT_EQ(CheckModelTrapLevel(trap).value_or("accepted"), c.message);
  const std::vector<ModelTrapLevel> traps{trap};
  const std::vector<double> temperatures{300};
  EXPECT_THROW(ModelGlowCurve(traps, {250, 1}, temperatures, kC), std::invalid_argument);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Refused, TrapModelBadParameter,
    testing::Values(
        BadParameterCase{"OtorRNegative", TrapModel::kOtor, -0.1, text::kModelRatioOutOfRange},
        BadParameterCase{"OtorRAboveOne", TrapModel::kOtor, 1.1, text::kModelRatioOutOfRange},
        BadParameterCase{"OtorRNaN", TrapModel::kOtor, kNaN, text::kModelRatioOutOfRange},
        BadParameterCase{"MixedAlphaZero", TrapModel::kMixedOrder, 0, text::kModelAlphaOutOfRange},
        BadParameterCase{"MixedAlphaOne", TrapModel::kMixedOrder, 1, text::kModelAlphaOutOfRange},
        BadParameterCase{"MixedAlphaNaN", TrapModel::kMixedOrder, kNaN, text::kModelAlphaOutOfRange},
        BadParameterCase{"GaussianWidthZero", TrapModel::kGaussianDepths, 0,
                         text::kModelWidthNotPositive},
        BadParameterCase{"GaussianWidthInfinite", TrapModel::kGaussianDepths, kInf,
                         text::kModelWidthNotPositive},
        BadParameterCase{"ExponentialWidthNegative", TrapModel::kExponentialDepths, -0.05,
                         text::kModelWidthNotPositive}),
    [](const auto& info) { return std::string(info.param.name); });

// The OTOR model's W argument e^x overflows beyond x = 709: both sides of
// the switch to Newton's method, and far below where W vanishes.
TEST(WrightOmega, SolvesWPlusLnW) {
  for (double x : {-700.0, -30.0, 0.0, 1.0, 699.0, 701.0, 1e5, 1e300}) {
    const double w = WrightOmega(x);
    EXPECT_NEAR(w + std::log(w), x, 4e-16 * std::max(1.0, std::abs(x))) << x;
  }
  EXPECT_EQ(WrightOmega(-kInf), 0.0);
}

}  // namespace
}  // namespace tsc::analysis
