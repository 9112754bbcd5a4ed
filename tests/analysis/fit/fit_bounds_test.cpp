// SPDX-License-Identifier: GPL-3.0-or-later
// The heating rates a fit takes: one rule, inclusive at both ends, that the
// fit of one curve and the global fit both keep, in the same words.
#include "analysis/fit/fit_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/fit/fit_curve.h"
#include "analysis/fit/global_fit.h"
#include "analysis/kinetics/kinetics_model.h"
#include "tests/analysis/model_curves.h"

namespace tsc::analysis::fit {
namespace {

struct RateCase {
  const char* name;
  double kPerS;
  bool usable;
};

constexpr double kInf = std::numeric_limits<double>::infinity();

const RateCase kRates[] = {
    {"the lowest", kMinHeatingRateKPerS, true},
    {"the highest", kMaxHeatingRateKPerS, true},
    {"1 K/s", 1.0, true},
    {"just below", kMinHeatingRateKPerS * (1.0 - 1e-12), false},
    {"just above", kMaxHeatingRateKPerS * (1.0 + 1e-12), false},
    {"a damaged header's 1e-320", 1e-320, false},
    {"zero", 0.0, false},
    {"negative", -1.0, false},
    {"infinite", kInf, false},
    {"not a number", std::nan(""), false},
};

TEST(HeatingRateBounds, RefusesOnlyRatesOutsideTheClosedRange) {
  for (const RateCase& c : kRates) {
    const auto refusal = HeatingRateRefusal(c.kPerS);
    EXPECT_EQ(!refusal, c.usable) << c.name;
    if (refusal) {
      EXPECT_NE(refusal->find("1e-30"), std::string::npos) << *refusal;
    }
  }
}

test::SampledCurve FirstOrderCurve(double betaKPerS) {
  const TrapLevel trap{PeakOrder::kFirst, 1.0, 1e12, 1, 1e6};
  return test::ModelCurve({trap}, 300.0, 460.0, 1.0, betaKPerS);
}

// The one-curve fit and the global fit refuse the same rates with the
// rule's own message (the global fit names the curve first).
TEST(HeatingRateBounds, BothFitsRefuseTheSameRates) {
  const test::SampledCurve curve = FirstOrderCurve(1.0);
  for (const RateCase& c : kRates) {
    if (c.usable || !(c.kPerS > 0.0)) continue;
    const std::string expected = *HeatingRateRefusal(c.kPerS);
    FitDescription one;
    one.temperaturesK = curve.temperaturesK;
    one.intensities = curve.signal;
    one.order = PeakOrder::kFirst;
    one.peakCount = 1;
    one.heatingRateKPerS = c.kPerS;
    const FitResult single = FitCurve(one);
    EXPECT_EQ(single.status, FitStatus::kRefused) << c.name;
    EXPECT_EQ(single.message, expected) << c.name;

    GlobalFitDescription global;
    global.curves = {{curve.temperaturesK, curve.signal, 1.0},
                     {curve.temperaturesK, curve.signal, c.kPerS}};
    global.order = PeakOrder::kFirst;
    const GlobalFitResult both = GlobalFit(global);
    EXPECT_EQ(both.status, FitStatus::kRefused) << c.name;
    EXPECT_EQ(both.message, "2: " + expected) << c.name;
  }
}

// At the lowest rate itself the fit runs (the global fit refused it before).
TEST(HeatingRateBounds, TheLowestRateIsFitted) {
  const test::SampledCurve curve = FirstOrderCurve(1.0);
  FitDescription one;
  one.temperaturesK = curve.temperaturesK;
  one.intensities = curve.signal;
  one.order = PeakOrder::kFirst;
  one.peakCount = 1;
  one.heatingRateKPerS = kMinHeatingRateKPerS;
  const FitResult single = FitCurve(one);
  EXPECT_NE(single.status, FitStatus::kRefused) << single.message;
}

}  // namespace
}  // namespace tsc::analysis::fit
