// SPDX-License-Identifier: GPL-3.0-or-later
// The computer-made GLOCANIN first-order peak to its published energy and
// frequency factor (the measured curves are rows of fit_curve_table_test).
#include "analysis/files/curve_file.h"
#include "analysis/fit/fit_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tsc::analysis::fit {
namespace {

// Reads a curve from the examples directory, whose path the build must supply as TSC_EXAMPLES_DIR,
// and fits it with a single first-order peak found without a start temperature. The heating rate
// is set here rather than read from the file, and the frequency factor depends on it.
FitDescription FromFile(const std::string& name) {
  const MeasuredCurve curve = ReadCurveFile(std::string(TSC_EXAMPLES_DIR) + "/glocanin/" + name);
  FitDescription description;
  description.temperaturesK = curve.temperaturesK;
  description.intensities = curve.signal;
  description.heatingRateKPerS = 1.0;
  return description;
}

TEST(FitReference, Refglow001OneFirstOrderPeak) {
  FitDescription description = FromFile("Refglow001.csv");
  description.order = PeakOrder::kFirst;
  description.peakCount = 1;
  const FitResult result = FitCurve(description);
  ASSERT_EQ(result.status, FitStatus::kConverged) << result.message;
  ASSERT_EQ(result.peaks.size(), 1u);
  EXPECT_NEAR(result.peaks[0].energyEv, 1.182, 0.002);
  EXPECT_NEAR(result.peaks[0].tmK, 490.5, 0.5);
  ASSERT_TRUE(result.peaks[0].frequencyPerS);
  // 0.05 decades is about 12 % in s. Since s goes as exp(E/kTm), the 0.002 eV allowed above
  // already shifts it by nearly 5 %.
  EXPECT_NEAR(std::log10(*result.peaks[0].frequencyPerS), std::log10(8.0e10), 0.05);
  EXPECT_LT(result.fomPercent, 0.1);
  EXPECT_DOUBLE_EQ(result.peaks[0].share, 1.0);
  EXPECT_TRUE(result.warnings.empty());
}

}  // namespace
}  // namespace tsc::analysis::fit
