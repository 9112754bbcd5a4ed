// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/methods/line_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tsc::analysis {
namespace {

// NIST StRD linear regression reference "Norris" (calibration of ozone
// monitors, 36 points, lower difficulty), as (y, x) pairs in the order of
// https://www.itl.nist.gov/div898/strd/lls/data/LINKS/DATA/Norris.dat
constexpr double kNorris[][2] = {
    {0.1, 0.2},     {338.8, 337.4}, {118.1, 118.2}, {888.0, 884.6}, {9.2, 10.1},
    {228.1, 226.5}, {668.5, 666.3}, {998.5, 996.3}, {449.1, 448.6}, {778.9, 777.0},
    {559.2, 558.2}, {0.3, 0.4},     {0.1, 0.6},     {778.1, 775.5}, {668.8, 666.9},
    {339.3, 338.0}, {448.9, 447.5}, {10.8, 11.6},   {557.7, 556.0}, {228.3, 228.1},
    {998.0, 995.8}, {888.8, 887.6}, {119.6, 120.2}, {0.3, 0.3},     {0.6, 0.3},
    {557.6, 556.8}, {339.3, 339.1}, {888.0, 887.2}, {998.5, 999.0}, {778.9, 779.0},
    {10.2, 11.1},   {117.6, 118.3}, {228.9, 229.2}, {668.4, 669.1}, {449.2, 448.9},
    {0.2, 0.5}};

// Digits of agreement, as NIST scores its references: -log10 |got - want| / |want|.
double AgreeingDigits(double got, double want) {
  if (got == want) return 17;
  return -std::log10(std::abs(got - want) / std::abs(want));
}

// The certified values to at least 11 digits (a careful double-precision
// fit reaches 12 to 13 on this set).
TEST(LineFit, MatchesNistsCertifiedNorrisValues) {
  std::vector<double> x, y;
  for (const auto& row : kNorris) {
    y.push_back(row[0]);
    x.push_back(row[1]);
  }
  const LineFit fit = FitLine(x, y);
  EXPECT_EQ(fit.pointCount, 36u);
  EXPECT_GE(AgreeingDigits(fit.slope, 1.00211681802045), 11);
  EXPECT_GE(AgreeingDigits(fit.intercept, -0.262323073774029), 11);
  EXPECT_GE(AgreeingDigits(fit.slopeError, 0.429796848199937e-3), 11);
  EXPECT_GE(AgreeingDigits(fit.interceptError, 0.232818234301152), 11);
  // Not certified: the covariance of the two, -mean(x) s^2 / Sxx, from the
  // same data in 50-digit decimal arithmetic.
  EXPECT_GE(AgreeingDigits(fit.covariance, -7.7432753631564362e-5), 11);
}

// Two points fix the line: no residuals, so no errors are claimed.
TEST(LineFit, TwoPointsGiveTheLineWithoutErrors) {
  const std::vector<double> x = {1e-3, 3e-3}, y = {5, 1};
  const LineFit fit = FitLine(x, y);
  EXPECT_DOUBLE_EQ(fit.slope, -2000);
  EXPECT_DOUBLE_EQ(fit.intercept, 7);
  EXPECT_EQ(fit.slopeError, 0);
  EXPECT_EQ(fit.interceptError, 0);
}

}  // namespace
}  // namespace tsc::analysis
