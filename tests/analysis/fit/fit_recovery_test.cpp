// SPDX-License-Identifier: GPL-3.0-or-later
// Fits of curves made from the peak shapes with known parameters: the fit
// gets them back, noise-free to 0.1 % in E, with Poisson noise within three
// of its own standard errors (one would fail a third of correct fits).
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/peak_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tsc::analysis::fit {
namespace {

// Builds a glow curve from known peaks and a background, fits it and compares the result with what
// went in. One RecoveryCase drives both halves: MakeCurve turns it into data and fit settings, and
// the test reads the truth back from it. Noise-free cases are held to fixed small tolerances,
// noisy ones to the errors the fit itself reports. Peaks are matched by index, so each case lists
// them in rising Tm.
struct TruePeak {
  double tmK, im, energyEv, order;
};

struct RecoveryCase {
  const char* name;
  PeakOrder order;
  std::vector<TruePeak> peaks;
  BackgroundKind background;
  // Linear: the value at 300 K, then the slope per kelvin. Exponential: the constant, the
  // amplitude at 600 K, then the kelvins over which it falls by a factor e. Empty without a
  // background.
  std::vector<double> backgroundParameters;  // as FitResult reports them
  bool poisson;
  bool findPeaks;  // --peaks N instead of start temperatures
};

constexpr double kK = 8.617333262e-5;

FitDescription MakeCurve(const RecoveryCase& testCase) {
  FitDescription description;
  // The fixed seed repeats the same noise on every run with one standard library. The standard
  // does not fix how poisson_distribution draws, so another library may give other counts.
  std::mt19937 random(7);
  // Whole kelvins are exact in a double, so the loop does reach 600 and gives 301 points.
  for (double t = 300.0; t <= 600.0; t += 1.0) {
    double y = 0.0;
    for (const TruePeak& peak : testCase.peaks)
      y += PeakIntensity(t, peak.tmK, peak.im, peak.energyEv, peak.order, kK);
    const auto& q = testCase.backgroundParameters;
    // The anchors 300 and 600 are the ends of the temperature range above. Change that range and
    // these must follow, or the parameters no longer mean the same. With {200, 1.5} the line
    // climbs from 200 to 650.
    if (testCase.background == BackgroundKind::kLinear) y += q[0] + q[1] * (t - 300.0);
    // With {100, 3000, 40} this gives 3100 at 600 K and about 1204 at 560 K, one factor e lower in
    // the amplitude.
    if (testCase.background == BackgroundKind::kExponential)
      y += q[0] + q[1] * std::exp((t - 600.0) / q[2]);
    // The mean differs at each point, so the distribution is made anew while the generator carries
    // on. This comes after the background is added, because counting noise belongs to the whole
    // signal.
    if (testCase.poisson) y = std::poisson_distribution<long>(y)(random);
    description.temperaturesK.push_back(t);
    description.intensities.push_back(y);
  }
  description.order = testCase.order;
  description.background = testCase.background;
  description.heatingRateKPerS = 1.0;
  if (testCase.findPeaks) {
    // Only the number of peaks is given and the fit has to find where they are.
    description.peakCount = static_cast<int>(testCase.peaks.size());
  } else {
    // Starts a few kelvin off, as a user reads them from a plot.
    for (std::size_t k = 0; k < testCase.peaks.size(); ++k) {
      // Even peaks start 3 K high and odd ones 4 K low, so neighbours start closer than they are:
      // 420 and 445 K become 423 and 441 K.
      description.startPeakTemperaturesK.push_back(testCase.peaks[k].tmK + (k % 2 ? -4.0 : 3.0));
    }
  }
  return description;
}

class FitRecoveryTest : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(FitRecoveryTest, RecoversTheParameters) {
  const RecoveryCase testCase = GetParam();
  const FitResult result = FitCurve(MakeCurve(testCase));
  ASSERT_EQ(result.status, FitStatus::kConverged) << result.message;
  // Stops here on a wrong count, since the loop indexes both lists together.
  ASSERT_EQ(result.peaks.size(), testCase.peaks.size());
  for (std::size_t k = 0; k < testCase.peaks.size(); ++k) {
    const TruePeak& truth = testCase.peaks[k];
    const PeakFit& fit = result.peaks[k];
    SCOPED_TRACE("peak " + std::to_string(k + 1));
    if (!testCase.poisson) {
      // Tm is held to an absolute 0.01 K, whereas E and Im are held to a thousandth of their
      // value.
      EXPECT_NEAR(fit.energyEv, truth.energyEv, 1e-3 * truth.energyEv);
      EXPECT_NEAR(fit.tmK, truth.tmK, 0.01);
      EXPECT_NEAR(fit.im, truth.im, 1e-3 * truth.im);
      EXPECT_NEAR(fit.order, truth.order, 1e-3);
      continue;
    }
    // The errors are optional and are dereferenced below, so a missing one has to end the test
    // first.
    ASSERT_TRUE(fit.energySigmaEv && fit.tmSigmaK && fit.imSigma);
    EXPECT_NEAR(fit.energyEv, truth.energyEv, 3 * *fit.energySigmaEv);
    EXPECT_NEAR(fit.tmK, truth.tmK, 3 * *fit.tmSigmaK);
    EXPECT_NEAR(fit.im, truth.im, 3 * *fit.imSigma);
    // An order fixed by the model has no error to compare with, so it is checked only where the
    // fit was free to move it.
    if (fit.orderFree) {
      ASSERT_TRUE(fit.orderSigma);
      EXPECT_NEAR(fit.order, truth.order, 3 * *fit.orderSigma);
    }
    // The errors mean something: not wider than a tenth of the value.
    EXPECT_LT(*fit.energySigmaEv, 0.1 * truth.energyEv);
  }
  if (!testCase.poisson) {
    EXPECT_LT(result.fomPercent, 0.01);
  } else {
    // Poisson noise on peaks of ~1e4 counts: about 1 % FOM.
    EXPECT_LT(result.fomPercent, 3.0);
    // Poisson variance is the mean: the residual variance is the mean fit.
    double mean = 0.0;
    for (double y : result.curves.fit) mean += y / static_cast<double>(result.curves.fit.size());
    // Allows a ratio from 0.7 to 1.3, as the variance of some 300 noisy points itself scatters.
    EXPECT_NEAR(result.reducedChi2 / mean, 1.0, 0.3);
  }
  for (std::size_t i = 0; i < result.backgroundParameters.size(); ++i) {
    const double truth = testCase.backgroundParameters[i];
    if (testCase.poisson) {
      ASSERT_TRUE(result.backgroundSigmas[i]);
      EXPECT_NEAR(result.backgroundParameters[i], truth, 3 * *result.backgroundSigmas[i])
          << "background " << i;
    } else {
      // For a truth of 200 this allows 0.2, for a slope of 1.5 it allows 0.0015. The 1e-6 keeps
      // the bound above zero for a truth of 0.
      EXPECT_NEAR(result.backgroundParameters[i], truth, 1e-3 * std::fabs(truth) + 1e-6)
          << "background " << i;
    }
  }
}

// Each peak is {Tm, Im, E, b}, and b must be 1 under kFirst and 2 under kSecond, or the data would
// not follow the fitted model. The two closing flags are poisson, then findPeaks.
INSTANTIATE_TEST_SUITE_P(
    Synthetic, FitRecoveryTest,
    ::testing::Values(
        RecoveryCase{"OneFirstOrder", PeakOrder::kFirst, {{450.0, 1e4, 1.2, 1.0}},
                     BackgroundKind::kNone, {}, false, true},
        RecoveryCase{"TwoOverlappingFirstOrder", PeakOrder::kFirst,
                     {{420.0, 6e3, 1.1, 1.0}, {445.0, 1e4, 1.4, 1.0}}, BackgroundKind::kNone, {},
                     false, false},
        RecoveryCase{"ThreeGeneralOrderFound", PeakOrder::kGeneral,
                     {{380.0, 4e3, 1.0, 1.2}, {440.0, 1e4, 1.5, 1.8}, {510.0, 7e3, 1.7, 1.4}},
                     BackgroundKind::kNone, {}, false, true},
        RecoveryCase{"FourGeneralOrderWithLinearBackground", PeakOrder::kGeneral,
                     {{370.0, 3e3, 0.9, 1.1},
                      {410.0, 8e3, 1.3, 1.5},
                      {455.0, 1e4, 1.6, 1.0},
                      {520.0, 5e3, 1.9, 2.0}},
                     BackgroundKind::kLinear, {200.0, 1.5}, false, false},
        RecoveryCase{"OneFirstOrderPoisson", PeakOrder::kFirst, {{450.0, 1e4, 1.2, 1.0}},
                     BackgroundKind::kNone, {}, true, true},
        RecoveryCase{"TwoSecondOrderPoissonExpBackground", PeakOrder::kSecond,
                     {{400.0, 8e3, 1.0, 2.0}, {470.0, 1e4, 1.4, 2.0}}, BackgroundKind::kExponential,
                     {100.0, 3000.0, 40.0}, true, false},
        RecoveryCase{"ThreeGeneralOrderPoissonLinearBackground", PeakOrder::kGeneral,
                     {{390.0, 5e3, 1.1, 1.3}, {430.0, 1e4, 1.4, 1.7}, {490.0, 8e3, 1.6, 1.2}},
                     BackgroundKind::kLinear, {150.0, 0.5}, true, false},
        RecoveryCase{"FourGeneralOrderPoisson", PeakOrder::kGeneral,
                     {{370.0, 3e3, 0.9, 1.1},
                      {410.0, 8e3, 1.3, 1.5},
                      {455.0, 1e4, 1.6, 1.0},
                      {520.0, 5e3, 1.9, 2.0}},
                     BackgroundKind::kNone, {}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsc::analysis::fit
