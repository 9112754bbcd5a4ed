// SPDX-License-Identifier: GPL-3.0-or-later
// Threads give the fit one thread gives, to the bit: seeded starts side by
// side, also where the work runs out part way through them (a start then cut
// short must be cut where one after another would cut it), and a long
// curve's points evaluated in blocks, also where a block is left short.
#include "analysis/files/curve_file.h"
#include "analysis/fit/curve_sum_cost.h"
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/peak_shape.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tsc::analysis::fit {
namespace {

FitDescription FromFile(const std::string& name, int peaks, int starts) {
  const MeasuredCurve curve = ReadCurveFile(std::string(TSC_EXAMPLES_DIR) + "/glocanin/" + name);
  FitDescription description;
  description.temperaturesK = curve.temperaturesK;
  description.intensities = curve.signal;
  description.heatingRateKPerS = 1.0;
  description.order = PeakOrder::kGeneral;
  description.peakCount = peaks;
  description.starts = starts;
  return description;
}

void ExpectSameFit(const FitResult& a, const FitResult& b) {
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.message, b.message);
  EXPECT_EQ(a.warnings, b.warnings);
  EXPECT_EQ(a.startsTried, b.startsTried);
  EXPECT_EQ(a.residualEvaluations, b.residualEvaluations);
  EXPECT_EQ(a.jacobianEvaluations, b.jacobianEvaluations);
  EXPECT_EQ(a.modelValues, b.modelValues);
  EXPECT_EQ(a.iterations, b.iterations);
  EXPECT_EQ(a.bic, b.bic);
  EXPECT_EQ(a.fomPercent, b.fomPercent);
  ASSERT_EQ(a.peaks.size(), b.peaks.size());
  for (std::size_t j = 0; j < a.peaks.size(); ++j) {
    EXPECT_EQ(a.peaks[j].tmK, b.peaks[j].tmK) << j;
    EXPECT_EQ(a.peaks[j].im, b.peaks[j].im) << j;
    EXPECT_EQ(a.peaks[j].energyEv, b.peaks[j].energyEv) << j;
    EXPECT_EQ(a.peaks[j].order, b.peaks[j].order) << j;
  }
}

struct StartsCase {
  const char* name;
  const char* file;
  int peaks;
  int starts;
  double workShare;  // of what the fit takes without a limit; 0: no limit
};

class FitThreadsTest : public ::testing::TestWithParam<StartsCase> {};

TEST_P(FitThreadsTest, AnyNumberOfThreadsGivesTheSameFit) {
  const StartsCase& c = GetParam();
  FitDescription description = FromFile(c.file, c.peaks, c.starts);
  if (c.workShare > 0.0) {
    const FitResult whole = FitCurve(description);
    ASSERT_TRUE(whole.Usable()) << whole.message;
    description.maxModelValues = c.workShare * whole.modelValues;
  }
  const FitResult one = FitCurve(description);
  ASSERT_TRUE(one.Usable()) << one.message;
  if (c.workShare > 0.0) {
    // The limit falls among the starts, not before them.
    EXPECT_GT(one.startsTried, 1);
    EXPECT_LT(one.startsTried, c.starts);
  }
  for (unsigned jobs : {2u, 5u, 16u}) {
    SCOPED_TRACE(jobs);
    description.jobs = jobs;
    ExpectSameFit(FitCurve(description), one);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, FitThreadsTest,
    ::testing::Values(StartsCase{"refglow003", "Refglow003.csv", 4, 8, 0.0},
                      StartsCase{"refglow007", "Refglow007.csv", 5, 6, 0.0},
                      StartsCase{"refglow003WorkRunsOut", "Refglow003.csv", 4, 8, 0.6},
                      StartsCase{"refglow005WorkRunsOut", "Refglow005.csv", 3, 10, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

// A curve long enough that its points are evaluated in blocks on threads (the
// last block short), two overlapping peaks and noise, with a background.
TEST(FitThreads, LongCurveInBlocksGivesTheSameFit) {
  constexpr double kK = 8.617333262e-5;
  FitDescription description;
  const std::size_t n = CurveSumCost::kParallelPoints + CurveSumCost::kBlockPoints / 3;
  std::mt19937 random(11);
  std::normal_distribution<double> noise(0.0, 2.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = 380.0 + 160.0 * static_cast<double>(i) / static_cast<double>(n);
    description.temperaturesK.push_back(t);
    description.intensities.push_back(PeakIntensity(t, 440.0, 800.0, 1.3, 1.5, kK) +
                                      PeakIntensity(t, 470.0, 500.0, 1.6, 1.2, kK) + 20.0 +
                                      noise(random));
  }
  description.order = PeakOrder::kGeneral;
  description.background = BackgroundKind::kLinear;
  description.startPeakTemperaturesK = {435.0, 475.0};
  description.maxIterations = 12;
  const FitResult one = FitCurve(description);
  ASSERT_TRUE(one.Usable()) << one.message;
  for (unsigned jobs : {3u, 8u}) {
    SCOPED_TRACE(jobs);
    description.jobs = jobs;
    const FitResult many = FitCurve(description);
    ExpectSameFit(many, one);
    EXPECT_EQ(many.backgroundParameters, one.backgroundParameters);
    EXPECT_EQ(many.curves.fit, one.curves.fit);
  }
}

}  // namespace
}  // namespace tsc::analysis::fit
