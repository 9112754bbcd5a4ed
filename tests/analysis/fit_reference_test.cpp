// SPDX-License-Identifier: GPL-3.0-or-later
// The computer-made GLOCANIN first-order peak to its published energy and
// frequency factor (the measured curves are rows of fit_curve_table_test).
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
  d.order = PeakOrder::kFirst;
  d.peakCount = 1;
  const FitResult r = FitCurve(d);
  ASSERT_EQ(r.status, FitStatus::kConverged) << r.message;
  ASSERT_EQ(r.peaks.size(), 1u);
  EXPECT_NEAR(r.peaks[0].energyEv, 1.182, 0.002);
  EXPECT_NEAR(r.peaks[0].tmK, 490.5, 0.5);
  ASSERT_TRUE(r.peaks[0].frequencyPerS);
  EXPECT_NEAR(std::log10(*r.peaks[0].frequencyPerS), std::log10(8.0e10), 0.05);
  EXPECT_LT(r.fomPercent, 0.1);
  EXPECT_DOUBLE_EQ(r.peaks[0].share, 1.0);
  EXPECT_TRUE(r.warnings.empty());
}

}  // namespace
}  // namespace tsc::analysis::fit
