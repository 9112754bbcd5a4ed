// SPDX-License-Identifier: GPL-3.0-or-later
// The fit's peak shape, frequency factor and area against the textbook forms
// of the kinetics evaluated independently with Boost.Math's E2.
#include "analysis/fit/peak_models.h"
#include "analysis/fit/peak_shape.h"
#include "analysis/fit/temperature_integral.h"

#include <gtest/gtest.h>

#include <boost/math/special_functions/expint.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace tsc::analysis::fit {
namespace {

// Holds the peak functions to answers reached another way. The scaled E2 function is set against
// Boost, then the curve built from Tm, Im, E and order b is set against a textbook curve whose s
// and n0 come from the log functions under test, so shape, s and area must all agree for it to
// pass. Maximum and area are then checked on the curve itself, without the textbook form. The last
// tests take the curve far above its peak and compare points evaluated in groups with the same
// points evaluated singly.
constexpr double kK = 8.617333262e-5;

struct ScaledE2Case {
  const char* name;
  double x;
};

class ScaledE2Test : public ::testing::TestWithParam<ScaledE2Case> {};

// The quotient is compared with 1, so 1e-13 is a relative bound, as strict at x = 700, where the
// scaled value is near 1/702, as at x = 1e-6, where it is close to 1.
TEST_P(ScaledE2Test, MatchesBoostExpint) {
  const long double x = GetParam().x;
  const long double reference = std::exp(x) * boost::math::expint(2, x);
  EXPECT_NEAR(ScaledE2(GetParam().x) / static_cast<double>(reference), 1.0, 1e-13);
}

TEST_P(ScaledE2Test, JetSlopeIsTheDerivative) {
  const double x = GetParam().x;
  // Seeding component 0 with slope 1 makes jet.v[0] the derivative by x itself.
  const ceres::Jet<double, 1> jet = ScaledE2(ceres::Jet<double, 1>(x, 0));
  // A step in proportion to x keeps x - h positive even at x = 1e-6, which a fixed step of 1e-5
  // would not.
  const long double h = 1e-5L * x;
  const auto g = [](long double v) { return std::exp(v) * boost::math::expint(2, v); };
  const double slope = static_cast<double>((g(x + h) - g(x - h)) / (2 * h));
  // The slope falls off as about -1/x². At x = 700 it is near -2e-6, so the relative part allows
  // only 2e-13 and the 1e-12 floor decides.
  EXPECT_NEAR(jet.v[0], slope, 1e-7 * std::fabs(slope) + 1e-12);
}

// x stands for E/kT: 1.182 eV at 490.5 K gives about 28. Names become part of the test names, so
// they must be unique and free of dots, hence x1_5.
INSTANTIATE_TEST_SUITE_P(
    Range, ScaledE2Test,
    ::testing::Values(ScaledE2Case{"tiny", 1e-6}, ScaledE2Case{"small", 0.01},
                      ScaledE2Case{"half", 0.5}, ScaledE2Case{"belowSeam", 0.999999},
                      ScaledE2Case{"seam", 1.0}, ScaledE2Case{"x1_5", 1.5}, ScaledE2Case{"x3", 3.0},
                      ScaledE2Case{"x7", 7.0}, ScaledE2Case{"x13", 13.0},
                      ScaledE2Case{"x28", 28.0}, ScaledE2Case{"x45", 45.0},
                      ScaledE2Case{"x90", 90.0}, ScaledE2Case{"x250", 250.0},
                      ScaledE2Case{"x700", 700.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShapeCase {
  const char* name;
  double tmK, energyEv, order;
};

class PeakShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// I(T) from s, n0 = area/β and the May–Partridge (b > 1) or Randall–Wilkins
// (b = 1) formula with the temperature integral T·E2(E/kT) from Boost.
long double Textbook(const ShapeCase& testCase, double beta, long double tempK) {
  const double s =
      std::exp(LogFrequencyFactor(testCase.tmK, testCase.energyEv, testCase.order, beta, kK));
  // LogPeakArea is given a top of 1, the same Im that the curve under test gets, so both curves
  // are on one scale. The area is over temperature; dividing by β makes it the number of trapped
  // carriers.
  const double n0 =
      std::exp(LogPeakArea(testCase.tmK, 1.0, testCase.energyEv, testCase.order, kK)) / beta;
  const long double x = testCase.energyEv / (kK * tempK);
  const long double integral = tempK * boost::math::expint(2, x);
  // The comparison is exact on purpose: the general form below divides by b - 1, so b = 1 itself
  // must leave here, while 1 + 1e-7 must not.
  if (testCase.order == 1.0) return n0 * s * std::exp(-x - s / beta * integral);
  const long double b = testCase.order;
  // Near first order this raises a number close to 1 to a power of about -1e7, which magnifies
  // rounding ten million times. Long double gives the reference digits to spare where it is wider
  // than double.
  return n0 * s * std::exp(-x) * std::pow(1 + (b - 1) * s / beta * integral, -b / (b - 1));
}

TEST_P(PeakShapeTest, AgreesWithTheTextbookFormWithItsSAndArea) {
  const ShapeCase testCase = GetParam();
  // Any rate other than 1 will do. At 1, a β dropped from s or n0 would go unnoticed.
  const double beta = 2.0;
  for (double offset : {-40.0, -15.0, -3.0, 0.0, 4.0, 12.0, 30.0}) {
    const double t = testCase.tmK + offset;
    const double fit = PeakIntensity(t, testCase.tmK, 1.0, testCase.energyEv, testCase.order, kK);
    const double textbook = static_cast<double>(Textbook(testCase, beta, t));
    // The bound follows the curve down its flanks, so the tails are tested as strictly as the top.
    // The 1e-300 keeps it above zero should the reference underflow.
    EXPECT_NEAR(fit, textbook, 1e-9 * textbook + 1e-300) << "T = " << t;
  }
}

TEST_P(PeakShapeTest, MaximumIsImAtTm) {
  const ShapeCase testCase = GetParam();
  EXPECT_NEAR(PeakIntensity(testCase.tmK, testCase.tmK, 3.5, testCase.energyEv, testCase.order, kK),
              3.5, 1e-13);
  // dI/dT = 0 at Tm (central difference; the curve's scale is 1).
  const auto slopeAt = [&](double dt) {
    const double v1 =
        PeakIntensity(testCase.tmK + dt, testCase.tmK, 1.0, testCase.energyEv, testCase.order, kK);
    const double v0 =
        PeakIntensity(testCase.tmK - dt, testCase.tmK, 1.0, testCase.energyEv, testCase.order, kK);
    return (v1 - v0) / (2 * dt);
  };
  // The step of 1e-3 K is small against the peak's width, so the difference measures the slope at
  // Tm and not the skew of the peak.
  EXPECT_NEAR(slopeAt(1e-3), 0.0, 1e-7);
  // A zero slope alone would also fit a minimum or a flat curve; the drop half a kelvin higher
  // rules these out.
  EXPECT_GT(
      PeakIntensity(testCase.tmK, testCase.tmK, 1.0, testCase.energyEv, testCase.order, kK),
      PeakIntensity(testCase.tmK + 0.5, testCase.tmK, 1.0, testCase.energyEv, testCase.order, kK));
}

TEST_P(PeakShapeTest, AreaIsTheIntegralOfTheCurve) {
  const ShapeCase testCase = GetParam();
  // Simpson over a range that holds all but a negligible tail (second-order
  // tails are long: go far up).
  const double lo = 0.5 * testCase.tmK, hi = 3.0 * testCase.tmK;
  // Simpson's rule needs an even number of intervals. For Tm = 490.5 K the step is 2.5 · 490.5 /
  // 60000, about 0.02 K.
  const int n = 60000;
  const double h = (hi - lo) / n;
  double sum = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
    sum += w * PeakIntensity(lo + i * h, testCase.tmK, 1.0, testCase.energyEv, testCase.order, kK);
  }
  const double area =
      std::exp(LogPeakArea(testCase.tmK, 1.0, testCase.energyEv, testCase.order, kK));
  // Orders 2 and 2.5 get the wide bound because their tails are cut at 3 Tm; order 1.3 and below
  // must meet 1e-6.
  EXPECT_NEAR(sum * h / 3.0, area, (testCase.order > 1.5 ? 2e-3 : 1e-6) * area);
}

INSTANTIATE_TEST_SUITE_P(Orders, PeakShapeTest,
                         ::testing::Values(ShapeCase{"FirstOrder", 490.5, 1.182, 1.0},
                                           ShapeCase{"FirstOrderLowEnergy", 300.0, 0.4, 1.0},
                                           ShapeCase{"NearFirst", 450.0, 1.6, 1.0 + 1e-7},
                                           ShapeCase{"General1_3", 420.0, 1.3, 1.3},
                                           ShapeCase{"Second", 384.56, 1.0, 2.0},
                                           ShapeCase{"General2_5", 520.0, 2.1, 2.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PeakShape, FarAboveThePeakIsZeroWithFiniteSlopes) {
  using Jet = ceres::Jet<double, 4>;
  // Each parameter seeds its own slope component, in the order Tm, Im, E, b.
  const Jet tm(400.0, 0), im(1.0, 1), e(2.5, 2), b(1.0, 3);
  const Jet v = MakePeakCurve(tm, im, e, b, kK)(900.0);
  // The exponent contains a term of the order of e^40 here, so the value underflows to exactly
  // zero. A slope formed as zero times an infinity would be NaN, which the loop below catches.
  EXPECT_EQ(v.a, 0.0);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(v.v[i]));
}

// A peak's points are worked out several side by side (peak_shape.h), with
// the rare branches (far above the peak, where the logarithmic form takes
// over) one at a time: every point's value and slopes must be the bits it
// gets alone, wherever it sits among the others and however many there are.
TEST(PeakShape, APointsValueAndSlopesDoNotDependOnItsNeighbours) {
  struct Case {
    const char* name;
    PeakOrder order;
    // Tm, Im, E and, for the general order only, b. Its length sets the number of slopes per
    // point.
    std::vector<double> block;
  };
  // Tm 100 K and E 5 eV: above some 725 K the logarithmic branch.
  const Case cases[] = {{"GeneralFarAbove", PeakOrder::kGeneral, {100.0, 1.0, 5.0, 1.6}},
                        {"GeneralNearFirst", PeakOrder::kGeneral, {450.0, 2.0, 1.4, 1.0 + 1e-6}},
                        {"FirstFarAbove", PeakOrder::kFirst, {100.0, 3.0, 5.0}},
                        {"Second", PeakOrder::kSecond, {420.0, 0.5, 1.1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto term = PeakModelFor(c.order).makeTerm(kK);
    const std::size_t p = c.block.size();
    // Ordinary points and far ones in every position of a group of eight.
    std::vector<double> all;
    // Ordinary points run from 60 to 528 K; each fifth one, starting with 821 K at i = 3, lies far
    // above. As 5 and 8 share no factor, the far points move to another place from one group of
    // eight to the next.
    for (int i = 0; i < 37; ++i) all.push_back(i % 5 == 3 ? 800.0 + 7.0 * i : 60.0 + 13.0 * i);
    // Counts just under, at and just over one group, then two full groups and two that end in a
    // partial one: 23 = 2 · 8 + 7 and 37 = 4 · 8 + 5.
    for (std::size_t count : {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9},
                              std::size_t{16}, std::size_t{23}, all.size()}) {
      const std::vector<double> temperaturesK(all.begin(),
                                              all.begin() + static_cast<std::ptrdiff_t>(count));
      std::vector<double> values(count), alone(count), slopes(count * p);
      ASSERT_TRUE(term->Evaluate(c.block.data(), temperaturesK, values.data(), slopes.data()));
      // Null slopes ask for values only. Here "alone" means without slopes, not a single point;
      // single points are evaluated in the loop below.
      ASSERT_TRUE(term->Evaluate(c.block.data(), temperaturesK, alone.data(), nullptr));
      for (std::size_t i = 0; i < count; ++i) {
        const std::vector<double> one = {temperaturesK[i]};
        double value = 0.0, valueAlone = 0.0;
        std::vector<double> slopesAlone(p);
        ASSERT_TRUE(term->Evaluate(c.block.data(), one, &value, slopesAlone.data()));
        ASSERT_TRUE(term->Evaluate(c.block.data(), one, &valueAlone, nullptr));
        // Like is compared with like: values computed along with slopes here, values computed
        // without them on the next line.
        EXPECT_EQ(values[i], value) << count << " points, at " << temperaturesK[i] << " K";
        EXPECT_EQ(alone[i], valueAlone) << count << " points, at " << temperaturesK[i] << " K";
        for (std::size_t j = 0; j < p; ++j) {
          // Slopes are stored point by point, p to a row.
          EXPECT_EQ(slopes[i * p + j], slopesAlone[j]) << "slope " << j << " at "
                                                       << temperaturesK[i] << " K";
        }
      }
    }
  }
}

}  // namespace
}  // namespace tsc::analysis::fit
