// SPDX-License-Identifier: GPL-3.0-or-later
// The fit's e^x·E2(x) at thousands of points a range against a long double
// reference, the worst error in ulp of the double reference reported: Boost.Math's
// expint where its long double e^x does not overflow, the asymptotic series
// (eight terms, exact there to far below an ulp) beyond.
#include "analysis/fit/temperature_integral.h"

#include <gtest/gtest.h>

#include <boost/math/special_functions/expint.hpp>

#include <cmath>
#include <string>

namespace tsc::analysis::fit {
namespace {

struct E2Range {
  const char* name;
  double low, high;
  double maxUlp;  // the worst error allowed
};

long double Reference(double x) {
  const long double v = x;
  if (x <= 1e4) return std::exp(v) * boost::math::expint(2, v);
  // Σ (−1)^k (k + 1)!/x^(k+1): the eighth term is below 1e-28 of the first.
  long double term = 1.0L / v, sum = 0.0L;
  for (int k = 1; k <= 8; ++k) {
    sum += term;
    term *= -static_cast<long double>(k + 1) / v;
  }
  return sum;
}

// |value − reference| in units of the last place of the reference as a double.
double UlpError(double value, long double reference) {
  const double rounded = static_cast<double>(reference);
  const double ulp = std::nextafter(rounded, HUGE_VAL) - rounded;
  return static_cast<double>(std::fabs(static_cast<long double>(value) - reference) / ulp);
}

class ScaledE2TableTest : public ::testing::TestWithParam<E2Range> {};

TEST_P(ScaledE2TableTest, WorstErrorInUlp) {
  const E2Range& range = GetParam();
  constexpr int kPoints = 5000;
  double worst = 0.0, worstAt = range.low;
  for (int i = 0; i <= kPoints; ++i) {
    // Logarithmically spaced, ends included.
    const double x = range.low * std::pow(range.high / range.low, static_cast<double>(i) / kPoints);
    const double error = UlpError(ScaledE2(x), Reference(x));
    if (!(error <= worst)) {
      worst = error;
      worstAt = x;
    }
  }
  RecordProperty("worst_ulp", std::to_string(worst));
  std::printf("[ e^x·E2 ] %s: worst %.2f ulp at x = %.6g\n", range.name, worst, worstAt);
  EXPECT_LE(worst, range.maxUlp) << "at x = " << worstAt;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ScaledE2TableTest,
    ::testing::Values(E2Range{"series", 1e-6, 0.999999, 20.0},
                      E2Range{"nearOne", 1.0, 4.0, 3.5},
                      E2Range{"fitRange", 4.0, 200.0, 3.5},
                      E2Range{"far", 200.0, 1e4, 3.5},
                      E2Range{"beyondBoost", 1e4, 1e12, 3.5}),
    [](const auto& info) { return std::string(info.param.name); });

// The seams: no step at x = 1 (series to rational) or x = 1e9 (rational to
// 1/(x + 2)) beyond what the error allows.
TEST(ScaledE2Seams, NoStep) {
  for (const double seam : {1.0, 1e9}) {
    const double below = std::nextafter(seam, 0.0);
    const double above = std::nextafter(seam, HUGE_VAL);
    EXPECT_LE(UlpError(ScaledE2(below), Reference(below)), 20.0) << seam;
    EXPECT_LE(UlpError(ScaledE2(seam), Reference(seam)), 3.5) << seam;
    EXPECT_LE(UlpError(ScaledE2(above), Reference(above)), 3.5) << seam;
  }
}

}  // namespace
}  // namespace tsc::analysis::fit
