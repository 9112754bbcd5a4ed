// Fits of the published GLOCANIN curves: the computer-made first-order peak
// to its published energy, the measured LiF:Mg,Ti curves to the figure of
// merit the intercomparison counts as a good fit.
#include "analysis/curve_file.h"
#include "analysis/fit/fit_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tsc::analysis::fit {
namespace {

FitDescription FromFile(const std::string& name) {
  const MeasuredCurve curve = ReadCurveFile(std::string(TSC_EXAMPLES_DIR) + "/glocanin/" + name);
  FitDescription d;
  d.temperaturesK = curve.temperaturesK;
  d.intensities = curve.signal;
  d.heatingRateKPerS = 1.0;
  return d;
}

TEST(FitReference, Refglow001OneFirstOrderPeak) {
  FitDescription d = FromFile("Refglow001.csv");
  d.order = PeakOrder::First;
  d.peakCount = 1;
  const FitResult r = FitCurve(d);
  ASSERT_EQ(r.status, FitStatus::Converged) << r.message;
  ASSERT_EQ(r.peaks.size(), 1u);
  EXPECT_NEAR(r.peaks[0].energyEv, 1.182, 0.002);
  EXPECT_NEAR(r.peaks[0].tmK, 490.5, 0.5);
  ASSERT_TRUE(r.peaks[0].frequencyPerS);
  EXPECT_NEAR(std::log10(*r.peaks[0].frequencyPerS), std::log10(8.0e10), 0.05);
  EXPECT_LT(r.fomPercent, 0.1);
  EXPECT_DOUBLE_EQ(r.peaks[0].share, 1.0);
  EXPECT_TRUE(r.warnings.empty());
}

struct MeasuredCase {
  const char* file;
  int starts;
};

class FitMeasuredTest : public ::testing::TestWithParam<MeasuredCase> {};

TEST_P(FitMeasuredTest, FiveGeneralOrderPeaksFitWithinTwoPercent) {
  FitDescription d = FromFile(GetParam().file);
  d.order = PeakOrder::General;
  d.peakCount = 5;
  d.starts = GetParam().starts;
  const FitResult r = FitCurve(d);
  ASSERT_TRUE(r.usable()) << r.message;
  EXPECT_LT(r.fomPercent, 2.0);
  EXPECT_GT(r.r2, 0.999);
  ASSERT_EQ(r.peaks.size(), 5u);
  double share = 0.0;
  for (std::size_t k = 0; k < r.peaks.size(); ++k) {
    if (k > 0) {
      EXPECT_LT(r.peaks[k - 1].tmK, r.peaks[k].tmK);
    }
    EXPECT_GE(r.peaks[k].order, 1.0);
    EXPECT_LE(r.peaks[k].order, 2.5);
    share += r.peaks[k].share;
  }
  EXPECT_NEAR(share, 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(LiF, FitMeasuredTest,
                         ::testing::Values(MeasuredCase{"Refglow003.csv", 1},
                                           MeasuredCase{"Refglow004.csv", 1}),
                         [](const auto& info) {
                           const std::string file = info.param.file;
                           return file.substr(0, file.find('.'));
                         });

// From the one default start, the deeper minimum of these curves: a broad
// low-energy peak beneath the four sharp ones. The basin next to the start,
// without it, stops near 1.6 to 1.7 %.
struct DeepMinimumCase {
  const char* file;
  double maxFomPercent;
};

class FitDeepMinimumTest : public ::testing::TestWithParam<DeepMinimumCase> {};

TEST_P(FitDeepMinimumTest, OneStartFindsTheBroadLowEnergyPeak) {
  FitDescription d = FromFile(GetParam().file);
  d.order = PeakOrder::General;
  d.peakCount = 5;
  const FitResult r = FitCurve(d);
  ASSERT_EQ(r.status, FitStatus::Converged) << r.message;
  EXPECT_LT(r.fomPercent, GetParam().maxFomPercent);
  ASSERT_EQ(r.peaks.size(), 5u);
  int broad = 0;
  for (const PeakFit& peak : r.peaks) broad += peak.energyEv < 0.6 && !peak.vanished;
  EXPECT_EQ(broad, 1);
}

INSTANTIATE_TEST_SUITE_P(LiF, FitDeepMinimumTest,
                         ::testing::Values(DeepMinimumCase{"Refglow003.csv", 1.07},
                                           DeepMinimumCase{"Refglow004.csv", 1.01}),
                         [](const auto& info) {
                           const std::string file = info.param.file;
                           return file.substr(0, file.find('.'));
                         });

}  // namespace
}  // namespace tsc::analysis::fit
