// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/kinetics/kinetics_model.h"

#include <gtest/gtest.h>

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/calculate.h"
#include "core/default_parameters.h"
#include "text/analysis_texts.h"

namespace tsc::analysis {
namespace {

// E/k in kelvin for an energy in eV.
double EnergyOverK(double energyEv, const PhysicalConstants& constants = kCodata2018) {
  return energyEv * constants.joulePerElectronVolt / constants.boltzmannJPerK;
}

TrapLevel Trap(PeakOrder order, double energyEv, double factorPerS, double b = 1) {
  return {order, energyEv, factorPerS, b, 1e10};
}

struct IntegralCase {
  const char* name;
  double energyEv, fromK, toK;
};

class BoltzmannIntegral : public testing::TestWithParam<IntegralCase> {};

// The closed form against adaptive quadrature of exp(-a/T).
TEST_P(BoltzmannIntegral, MatchesQuadrature) {
  const IntegralCase& c = GetParam();
  const double a = EnergyOverK(c.energyEv);
  const double quadrature = boost::math::quadrature::gauss_kronrod<double, 61>::integrate(
      [a](double t) { return t > 0 ? std::exp(-a / t) : 0.0; }, c.fromK, c.toK, 15, 1e-14);
  EXPECT_NEAR(BoltzmannIntegralK(a, c.fromK, c.toK), quadrature, 1e-9 * quadrature + 1e-300)
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, BoltzmannIntegral,
                         testing::Values(IntegralCase{"OneEvOverThePeak", 1.0, 300, 420},
                                         IntegralCase{"FromAbsoluteZero", 0.5, 0, 250},
                                         IntegralCase{"NarrowInterval", 1.2, 480, 480.5},
                                         IntegralCase{"ShallowTrapHot", 0.1, 200, 900}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoltzmannIntegral, EmptyOrReversedIntervalIsZero) {
  EXPECT_EQ(BoltzmannIntegralK(1e4, 300, 300), 0.0);
  EXPECT_EQ(BoltzmannIntegralK(1e4, 300, 200), 0.0);
}

struct PeakCase {
  const char* name;
  PeakOrder order;
  double b, energyEv, factorPerS, betaKPerS, startK;
};

class ModelPeakCondition : public testing::TestWithParam<PeakCase> {};

// Tm is a maximum of the modelled curve and T1, T2 lie at half of it, for
// every order; for first order Tm also meets beta*E/(kTm^2) = s*exp(-E/kTm).
TEST_P(ModelPeakCondition, PeakAndHalfPointsOfTheCurve) {
  const PeakCase& c = GetParam();
  const TrapLevel trap = Trap(c.order, c.energyEv, c.factorPerS, c.b);
  const HeatingProgramme heating{c.startK, c.betaKPerS};
  const ModelPeak peak = ModelPeakOf(trap, heating, kCodata2018);
  ASSERT_TRUE(peak.status.ok) << peak.status.message;
  const double tm = peak.peakTemperatureK;
  const auto release = [&](double t) {
    return trap.trapDensityPerCm2 * ReleaseRatePerS(trap, heating, t, kCodata2018);
  };
  EXPECT_NEAR(release(tm), peak.peakReleasePerCm2PerS, 1e-12 * peak.peakReleasePerCm2PerS);
  // A shift of 0.01 K lowers a peak some tens of kelvin wide by about 1e-7.
  EXPECT_LT(release(tm - 0.01), peak.peakReleasePerCm2PerS * (1 - 1e-8));
  EXPECT_LT(release(tm + 0.01), peak.peakReleasePerCm2PerS * (1 - 1e-8));
  const double half = peak.peakReleasePerCm2PerS / 2;
  EXPECT_NEAR(release(peak.lowHalfTemperatureK), half, 1e-9 * half);
  EXPECT_NEAR(release(peak.highHalfTemperatureK), half, 1e-9 * half);
  EXPECT_LT(peak.lowHalfTemperatureK, tm);
  EXPECT_GT(peak.highHalfTemperatureK, tm);
  if (c.order == PeakOrder::kFirst) {
    const double a = EnergyOverK(c.energyEv);
    const double lhs = c.betaKPerS * a / (tm * tm);
    EXPECT_NEAR(lhs, c.factorPerS * std::exp(-a / tm), 1e-12 * lhs);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelPeakCondition,
    testing::Values(
        PeakCase{"FirstOrder", PeakOrder::kFirst, 1, 1.0, 1e12, 1, 0},
        PeakCase{"FirstOrderSlowDeep", PeakOrder::kFirst, 1, 1.6, 1e13, 0.05, 0},
        PeakCase{"FirstOrderFastShallow", PeakOrder::kFirst, 1, 0.4, 1e8, 10, 0},
        PeakCase{"FirstOrderFromStart", PeakOrder::kFirst, 1, 0.8, 1e8, 2.0 / 60, 200},
        PeakCase{"SecondOrder", PeakOrder::kSecond, 2, 1.0, 1e12, 1, 0},
        PeakCase{"SecondOrderFromStart", PeakOrder::kSecond, 2, 0.8, 1e8, 1, 250},
        PeakCase{"GeneralOrderNearOne", PeakOrder::kGeneral, 1.05, 1.2, 1e11, 1, 0},
        PeakCase{"GeneralOrderMiddle", PeakOrder::kGeneral, 1.5, 1.0, 1e12, 1, 0},
        PeakCase{"GeneralOrderAboveTwo", PeakOrder::kGeneral, 2.5, 0.9, 1e10, 0.2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelPeak, OneElectronvoltAtOneKelvinPerSecondPeaksAt384_56) {
  const ModelPeak peak = ModelPeakOf(Trap(PeakOrder::kFirst, 1.0, 1e12), {0, 1}, kCodata2018);
  ASSERT_TRUE(peak.status.ok);
  EXPECT_NEAR(peak.peakTemperatureK, 384.56, 0.005);
}

struct ShapeCase {
  const char* name;
  PeakOrder order;
  double b, energyEv, factorPerS, expectedMu;
};

class GeometricFactor : public testing::TestWithParam<ShapeCase> {};

// First-order peaks lean to the low side (mu_g about 0.42), second-order
// peaks are nearly symmetric (about 0.52).
TEST_P(GeometricFactor, OfTheModelPeak) {
  const ShapeCase& testCase = GetParam();
  const ModelPeak peak =
      ModelPeakOf(Trap(testCase.order, testCase.energyEv, testCase.factorPerS, testCase.b), {0, 1},
                  kCodata2018);
  ASSERT_TRUE(peak.status.ok);
  const double mu = (peak.highHalfTemperatureK - peak.peakTemperatureK) /
                    (peak.highHalfTemperatureK - peak.lowHalfTemperatureK);
  EXPECT_NEAR(mu, testCase.expectedMu, 0.01) << testCase.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeometricFactor,
    testing::Values(ShapeCase{"FirstOrder", PeakOrder::kFirst, 1, 1.0, 1e12, 0.42},
                    ShapeCase{"FirstOrderDeep", PeakOrder::kFirst, 1.5, 1.5, 1e14, 0.42},
                    ShapeCase{"SecondOrder", PeakOrder::kSecond, 2, 1.0, 1e12, 0.52},
                    ShapeCase{"SecondOrderShallow", PeakOrder::kSecond, 2, 0.6, 1e8, 0.52},
                    ShapeCase{"GeneralOrderOneAndAHalf", PeakOrder::kGeneral, 1.5, 1.0, 1e12,
                              0.48}),
    [](const auto& info) { return std::string(info.param.name); });

// The general-order expression tends to Garlick-Gibson as b -> 2 and to
// Randall-Wilkins as b -> 1, over the whole curve and not just at its peak.
TEST(GeneralOrder, TendsToTheNamedOrders) {
  std::vector<double> t;
  for (double x = 250; x <= 520; x += 2) t.push_back(x);
  const HeatingProgramme heating{250, 1};
  const auto curve = [&](TrapLevel trap) {
    const TrapLevel traps[] = {trap};
    return GlowCurve(traps, heating, t, kCodata2018);
  };
  struct Limit {
    PeakOrder named;
    double b;
  };
  for (const Limit& limit :
       {Limit{PeakOrder::kSecond, 2 - 1e-7}, Limit{PeakOrder::kSecond, 2 + 1e-7},
        Limit{PeakOrder::kFirst, 1 + 1e-7}}) {
    const std::vector<double> named = curve(Trap(limit.named, 1.0, 1e12));
    const std::vector<double> general = curve(Trap(PeakOrder::kGeneral, 1.0, 1e12, limit.b));
    const double peak = *std::max_element(named.begin(), named.end());
    for (std::size_t i = 0; i < t.size(); ++i)
      EXPECT_NEAR(general[i], named[i], 1e-5 * peak) << "b = " << limit.b << " at " << t[i] << " K";
  }
  // Away from the limit the curves differ plainly.
  const std::vector<double> second = curve(Trap(PeakOrder::kSecond, 1.0, 1e12));
  const std::vector<double> middle = curve(Trap(PeakOrder::kGeneral, 1.0, 1e12, 1.5));
  EXPECT_GT(std::abs(middle[70] - second[70]), 0.01 * second[70]);
}

// Several traps: the sum of their curves, each from its own peak.
TEST(GlowCurve, SumsTheTraps) {
  const std::vector<double> t = {300, 350, 380, 400, 450};
  const TrapLevel low = Trap(PeakOrder::kFirst, 0.9, 1e11);
  const TrapLevel high = Trap(PeakOrder::kSecond, 1.3, 1e13);
  const TrapLevel both[] = {low, high};
  const TrapLevel lowOnly[] = {low};
  const TrapLevel highOnly[] = {high};
  const auto sum = GlowCurve(both, {0, 1}, t, kCodata2018);
  const auto lowCurve = GlowCurve(lowOnly, {0, 1}, t, kCodata2018);
  const auto highCurve = GlowCurve(highOnly, {0, 1}, t, kCodata2018);
  for (std::size_t i = 0; i < t.size(); ++i) EXPECT_DOUBLE_EQ(sum[i], lowCurve[i] + highCurve[i]);
}

// Nothing is released before the heating starts.
TEST(GlowCurve, ZeroBelowTheStart) {
  const TrapLevel traps[] = {Trap(PeakOrder::kFirst, 0.5, 1e10)};
  const std::vector<double> t = {0, 100, 199.9, 200};
  const auto y = GlowCurve(traps, {200, 1}, t, kCodata2018);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(y[1], 0.0);
  EXPECT_EQ(y[2], 0.0);
  EXPECT_GT(y[3], 0.0);
}

// The first-order TSC current with the calculator's constants against its
// own run, which sums exp(-E/kT) by steps of h: where a sample point falls on
// the listed temperature it counts h*f(T) twice, an error of about
// h*E/(kT^2) in the integral, growing with (nu/beta)*integral past the peak.
// At h = 0.001 K over the default set every current above a thousandth of the
// peak agrees within 5e-4 (measured: 2.5e-4 at most, on the hot side).
TEST(TscCurrent, FirstOrderModelAgreesWithTheCalculatorsRun) {
  FieldTexts fields;
  for (std::size_t i = 0; i < kDefaultParameterTexts.size(); ++i)
    fields[i] = kDefaultParameterTexts[i];
  fields[7] = "0.001";
  fields[8] = "2";
  struct Host : RunHost {
    void ShowWarning(const std::string&) override {}
    void ReportExpOverflow() override {}
  } host;
  RunState state;
  RunOutput out;
  Calculate(state, CurrentUnit{}, fields, '.', host, out);
  ASSERT_TRUE(out.completed);

  // The default set: 0.8 eV, 1e8 Hz, 10e12 cm-2, 200 to 400 K, 2 K/min, 1 mm2.
  const TrapLevel traps[] = {{PeakOrder::kFirst, 0.8, 1e8, 1, 10e12}};
  std::vector<double> t, calculator;
  for (const auto& [temperature, current] : out.points) {
    t.push_back(temperature);
    calculator.push_back(current);
  }
  const std::vector<double> model =
      TscCurrentCurveA(traps, {200, 2.0 / 60}, 1.0, t, kClassicConstants);
  double worst = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (calculator[i] < 1e-3 * state.PeakCurrent) continue;
    worst = std::max(worst, std::abs(model[i] / calculator[i] - 1));
  }
  EXPECT_LT(worst, 5e-4);
  RecordProperty("worst_relative_difference", std::to_string(worst));
}

struct RefusalCase {
  const char* name;
  TrapLevel trap;
  HeatingProgramme heating;
  const char* message;
};

class ModelRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ModelRefusal, NamesTheParameter) {
  const RefusalCase& testCase = GetParam();
  std::optional<std::string> message = CheckTrapLevel(testCase.trap);
  if (!message) message = CheckHeatingProgramme(testCase.heating);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(*message, testCase.message);
  const double t[] = {300.0};
  const TrapLevel traps[] = {testCase.trap};
  EXPECT_THROW(GlowCurve(traps, testCase.heating, t, kCodata2018), std::invalid_argument);
  EXPECT_THROW(ModelPeakOf(testCase.trap, testCase.heating, kCodata2018), std::invalid_argument);
}

const double kNaN = std::nan("");
const TrapLevel kGood{PeakOrder::kFirst, 1.0, 1e12, 1, 1e10};

TrapLevel With(void (*change)(TrapLevel&)) {
  TrapLevel level = kGood;
  change(level);
  return level;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelRefusal,
    testing::Values(RefusalCase{"ZeroEnergy",
                                With([](TrapLevel& t) { t.activationEnergyEv = 0; }),
                                {0, 1},
                                text::kModelEnergyNotPositive},
                    RefusalCase{"NaNEnergy",
                                With([](TrapLevel& t) { t.activationEnergyEv = kNaN; }),
                                {0, 1},
                                text::kModelEnergyNotPositive},
                    RefusalCase{"NegativeFactor",
                                With([](TrapLevel& t) { t.frequencyFactorPerS = -1; }),
                                {0, 1},
                                text::kModelFactorNotPositive},
                    RefusalCase{"InfiniteFactor",
                                With([](TrapLevel& t) { t.frequencyFactorPerS = INFINITY; }),
                                {0, 1},
                                text::kModelFactorNotPositive},
                    RefusalCase{"ZeroDensity",
                                With([](TrapLevel& t) { t.trapDensityPerCm2 = 0; }),
                                {0, 1},
                                text::kModelDensityNotPositive},
                    RefusalCase{"GeneralOrderOne",
                                With([](TrapLevel& level) {
                                  level.order = PeakOrder::kGeneral;
                                  level.kineticOrderB = 1;
                                }),
                                {0, 1},
                                text::kModelOrderNotAboveOne},
                    // The other models have their own trap (trap_models.h).
                    RefusalCase{"OtorIsNoKineticOrder",
                                With([](TrapLevel& t) { t.order = PeakOrder::kOtor; }),
                                {0, 1},
                                text::kModelNotKineticOrder},
                    RefusalCase{"NegativeStart", kGood, {-1, 1}, text::kModelStartNegative},
                    RefusalCase{"ZeroRate", kGood, {0, 0}, text::kModelRateNotPositive},
                    RefusalCase{"NaNRate", kGood, {0, kNaN}, text::kModelRateNotPositive}),
    [](const auto& info) { return std::string(info.param.name); });

// A start above the peak leaves the curve falling from its first point: no
// peak to describe, said rather than a wrong number.
TEST(ModelPeak, StartAboveThePeakIsAStatus) {
  for (PeakOrder order : {PeakOrder::kFirst, PeakOrder::kSecond}) {
    const ModelPeak peak = ModelPeakOf(Trap(order, 0.5, 1e12), {300, 1}, kCodata2018);
    EXPECT_FALSE(peak.status.ok);
    EXPECT_EQ(peak.status.message, text::kModelPeakBelowStart);
  }
}

// Parameters far outside any trap still end in a peak or a status, never in
// an exception or a NaN: a command line may hand in anything that is
// positive and finite.
TEST(ModelPeak, ExtremeParametersEndInAPeakOrAStatus) {
  const double big = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  struct Extreme {
    const char* name;
    double energyEv, factorPerS, b, densityPerCm2, startK, betaKPerS;
  };
  const Extreme extremes[] = {
      {"HugeFactor", 1, big, 1.5, 1, 0, 1},      {"TinyFactor", 1, tiny, 1.5, 1, 0, 1},
      {"HugeEnergy", 1e300, 1e12, 1.5, 1, 0, 1}, {"TinyEnergy", tiny, 1e12, 1.5, 1, 0, 1},
      {"TinyRate", 1, 1e12, 1.5, 1, 0, tiny},    {"HugeRate", 1, 1e12, 1.5, 1, 0, big},
      {"HugeStart", 1, 1e12, 1.5, 1, 1e300, 1},  {"HugeOrder", 1, 1e12, 1e300, 1, 0, 1},
      {"HugeDensity", 1, 1e12, 1.5, big, 0, 1},
  };
  const std::vector<double> t = {1e-300, 1, 300, 1e6, 1e300};
  for (const Extreme& x : extremes) {
    for (PeakOrder order :
         {PeakOrder::kFirst, PeakOrder::kSecond, PeakOrder::kGeneral}) {
      const TrapLevel trap{order, x.energyEv, x.factorPerS, x.b, x.densityPerCm2};
      const HeatingProgramme heating{x.startK, x.betaKPerS};
      ModelPeak peak;
      ASSERT_NO_THROW(peak = ModelPeakOf(trap, heating, kCodata2018)) << x.name;
      if (peak.status.ok) {
        EXPECT_TRUE(std::isfinite(peak.peakReleasePerCm2PerS)) << x.name;
        EXPECT_LT(peak.lowHalfTemperatureK, peak.peakTemperatureK) << x.name;
        EXPECT_LT(peak.peakTemperatureK, peak.highHalfTemperatureK) << x.name;
      } else {
        EXPECT_FALSE(peak.status.message.empty()) << x.name;
      }
      const TrapLevel traps[] = {trap};
      for (double y : GlowCurve(traps, heating, t, kCodata2018))
        EXPECT_FALSE(std::isnan(y)) << x.name;
    }
  }
}

// A density and an area whose product q * S * Nt * rate leaves the double
// range: the current is refused with a message instead of written as INF;
// the same trap with a usual area passes.
TEST(TscCurrent, OverflowIsNamed) {
  const TrapLevel traps[] = {{PeakOrder::kFirst, 0.8, 1e8, 1, 1e300}};
  const HeatingProgramme heating{200, 2.0 / 60};
  const std::vector<double> t = {200, 300, 378, 400};
  const std::vector<double> huge = TscCurrentCurveA(traps, heating, 1e300, t, kCodata2018);
  EXPECT_EQ(CheckModelValues(huge), std::optional<std::string>(text::kModelCurveOverflow));
  const std::vector<double> usual = TscCurrentCurveA(traps, heating, 1, t, kCodata2018);
  EXPECT_EQ(CheckModelValues(usual), std::nullopt);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(CheckModelValues(std::vector<double>{1, nan}).has_value());
  EXPECT_EQ(CheckModelValues(std::vector<double>{}), std::nullopt);
}

}  // namespace
}  // namespace tsc::analysis
