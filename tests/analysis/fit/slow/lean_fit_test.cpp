// SPDX-License-Identifier: GPL-3.0-or-later
// A fit beyond CurveSumCost::kLeanEntries points × parameters keeps no
// slopes and hands the solver the curve in residual blocks: it must find
// the peaks, and its bits must not depend on the number of threads (the
// blocks are fixed by the points). 860 000 points, three general-order
// peaks and a linear background (14 parameters, four residual blocks, the
// last short); some ten seconds of CPU, so labelled slow.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/fit/curve_sum_cost.h"
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/peak_shape.h"

namespace tsc::analysis::fit {
namespace {

constexpr double kK = 8.617333262e-5;

TEST(LeanFit, FindsThePeaksWithTheSameBitsOnAnyNumberOfThreads) {
  const std::size_t n = 860000;
  ASSERT_TRUE(CurveSumCost::Lean(n, 14));
  ASSERT_GT(n, 3 * CurveSumCost::kResidualBlockPoints);
  struct Truth {
    double tmK, im, energyEv, order;
  };
  const std::vector<Truth> truth = {{420.0, 1000.0, 1.2, 1.5}, {460.0, 600.0, 1.4, 1.3},
                                    {520.0, 800.0, 1.6, 1.7}};
  FitDescription description;
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 3.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = 350.0 + 250.0 * static_cast<double>(i) / static_cast<double>(n);
    double y = 20.0 + noise(random);
    for (const Truth& peak : truth) {
      y += PeakIntensity(t, peak.tmK, peak.im, peak.energyEv, peak.order, kK);
    }
    description.temperaturesK.push_back(t);
    description.intensities.push_back(y);
  }
  description.order = PeakOrder::kGeneral;
  description.background = BackgroundKind::kLinear;
  description.startPeakTemperaturesK = {418.0, 463.0, 521.0};
  description.maxIterations = 30;
  description.jobs = 1;
  const FitResult one = FitCurve(description);
  ASSERT_TRUE(one.Usable()) << one.message;
  ASSERT_EQ(one.peaks.size(), truth.size());
  for (std::size_t k = 0; k < truth.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(one.peaks[k].tmK, truth[k].tmK, 0.05);
    EXPECT_NEAR(one.peaks[k].energyEv, truth[k].energyEv, 0.01 * truth[k].energyEv);
    EXPECT_NEAR(one.peaks[k].order, truth[k].order, 0.02);
  }
  description.jobs = 8;
  const FitResult many = FitCurve(description);
  EXPECT_EQ(many.residualEvaluations, one.residualEvaluations);
  EXPECT_EQ(many.jacobianEvaluations, one.jacobianEvaluations);
  EXPECT_EQ(many.modelValues, one.modelValues);
  EXPECT_EQ(many.fomPercent, one.fomPercent);
  EXPECT_EQ(many.backgroundParameters, one.backgroundParameters);
  ASSERT_EQ(many.peaks.size(), one.peaks.size());
  for (std::size_t k = 0; k < one.peaks.size(); ++k) {
    EXPECT_EQ(many.peaks[k].tmK, one.peaks[k].tmK) << k;
    EXPECT_EQ(many.peaks[k].im, one.peaks[k].im) << k;
    EXPECT_EQ(many.peaks[k].energyEv, one.peaks[k].energyEv) << k;
    EXPECT_EQ(many.peaks[k].order, one.peaks[k].order) << k;
  }
}

}  // namespace
}  // namespace tsc::analysis::fit
