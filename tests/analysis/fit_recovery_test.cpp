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

// Builds synthetic glow curves from peaks and a background with chosen parameters, fits them and
// compares the answer with the truth. Each RecoveryCase goes through MakeCurve, which samples the
// curve and fills in the fit's input, then through FitCurve, and the test body checks peaks, fit
// quality and background in turn. Noise-free cases are held to fixed tolerances, Poisson cases to
// the standard errors the fit itself reports. Peaks are matched by index, so a case must list them
// in the order the fit returns them.
struct TruePeak {
  double tmK, im, energyEv, order;
};

// The length of backgroundParameters must suit the kind: none for kNone, two for kLinear, three
// for kExponential, since MakeCurve indexes them unchecked.
struct RecoveryCase {
  const char* name;
  PeakOrder order;
  std::vector<TruePeak> peaks;
  BackgroundKind background;
  std::vector<double> backgroundParameters;  // as FitResult reports them
  bool poisson;
  bool findPeaks;  // --peaks N instead of start temperatures
};

// In eV/K. It shapes the curve but is not handed to the fit, so a fit working with a noticeably
// different constant would return energies off in proportion.
constexpr double kK = 8.617333262e-5;

FitDescription MakeCurve(const RecoveryCase& c) {
  FitDescription d;
  // The fixed seed gives the same noise on every run. Another seed, or another order of draws, may
  // push a correct fit past three sigma.
  std::mt19937 random(7);
  for (double t = 300.0; t <= 600.0; t += 1.0) {
    double y = 0.0;
    for (const TruePeak& p : c.peaks) y += PeakIntensity(t, p.tmK, p.im, p.energyEv, p.order, kK);
    const auto& q = c.backgroundParameters;
    // The constant term is the value at 300 K, the start of the grid: {200, 1.5} rises from 200 to
    // 650 at 600 K.
    if (c.background == BackgroundKind::kLinear) y += q[0] + q[1] * (t - 300.0);
    // Anchored at the hot end: {100, 3000, 40} gives 3100 at 600 K and about 1204 at 560 K.
    if (c.background == BackgroundKind::kExponential) y += q[0] + q[1] * std::exp((t - 600.0) / q[2]);
    // Drawn last, so that the variance follows the whole signal, background included.
    if (c.poisson) y = std::poisson_distribution<long>(y)(random);
    d.temperaturesK.push_back(t);
    d.intensities.push_back(y);
  }
  d.order = c.order;
  d.background = c.background;
  d.heatingRateKPerS = 1.0;
  if (c.findPeaks) {
    d.peakCount = static_cast<int>(c.peaks.size());
  } else {
    // Starts a few kelvin off, as a user reads them from a plot.
    for (std::size_t k = 0; k < c.peaks.size(); ++k) {
      // Alternating signs move neighbours towards each other: true peaks at 420 and 445 K start at
      // 423 and 441 K.
      d.startPeakTemperaturesK.push_back(c.peaks[k].tmK + (k % 2 ? -4.0 : 3.0));
    }
  }
  return d;
}

class FitRecoveryTest : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(FitRecoveryTest, RecoversTheParameters) {
  const RecoveryCase c = GetParam();
  const FitResult r = FitCurve(MakeCurve(c));
  ASSERT_EQ(r.status, FitStatus::kConverged) << r.message;
  // Stops here on a wrong count, because the loop below indexes both lists together.
  ASSERT_EQ(r.peaks.size(), c.peaks.size());
  for (std::size_t k = 0; k < c.peaks.size(); ++k) {
    const TruePeak& truth = c.peaks[k];
    const PeakFit& fit = r.peaks[k];
    SCOPED_TRACE("peak " + std::to_string(k + 1));
    if (!c.poisson) {
      EXPECT_NEAR(fit.energyEv, truth.energyEv, 1e-3 * truth.energyEv);
      EXPECT_NEAR(fit.tmK, truth.tmK, 0.01);
      EXPECT_NEAR(fit.im, truth.im, 1e-3 * truth.im);
      EXPECT_NEAR(fit.order, truth.order, 1e-3);
      continue;
    }
    // The errors are optional values, so they must be present before they are dereferenced below.
    ASSERT_TRUE(fit.energySigmaEv && fit.tmSigmaK && fit.imSigma);
    EXPECT_NEAR(fit.energyEv, truth.energyEv, 3 * *fit.energySigmaEv);
    EXPECT_NEAR(fit.tmK, truth.tmK, 3 * *fit.tmSigmaK);
    EXPECT_NEAR(fit.im, truth.im, 3 * *fit.imSigma);
    // An order held fixed has no error to measure against, so it is compared only when it was
    // fitted.
    if (fit.orderFree) {
      ASSERT_TRUE(fit.orderSigma);
      EXPECT_NEAR(fit.order, truth.order, 3 * *fit.orderSigma);
    }
    // The errors mean something: not wider than a tenth of the value.
    EXPECT_LT(*fit.energySigmaEv, 0.1 * truth.energyEv);
  }
  if (!c.poisson) {
    EXPECT_LT(r.fomPercent, 0.01);
  } else {
    // Poisson noise on peaks of ~1e4 counts: about 1 % FOM.
    EXPECT_LT(r.fomPercent, 3.0);
    // Poisson variance is the mean: the residual variance is the mean fit.
    double mean = 0.0;
    // Averages the fitted curve with its background, the expected count per point. The ratio below
    // is then near 1 if the residuals are pure counting noise.
    for (double y : r.curves.fit) mean += y / static_cast<double>(r.curves.fit.size());
    EXPECT_NEAR(r.reducedChi2 / mean, 1.0, 0.3);
  }
  for (std::size_t i = 0; i < r.backgroundParameters.size(); ++i) {
    const double truth = c.backgroundParameters[i];
    if (c.poisson) {
      ASSERT_TRUE(r.backgroundSigmas[i]);
      EXPECT_NEAR(r.backgroundParameters[i], truth, 3 * *r.backgroundSigmas[i]) << "background " << i;
    } else {
      // The small absolute term keeps the tolerance above zero for a true value of 0; for 200 the
      // relative part allows 0.2.
      EXPECT_NEAR(r.backgroundParameters[i], truth, 1e-3 * std::fabs(truth) + 1e-6) << "background " << i;
    }
  }
}

// Each peak reads Tm, Im, E, order. The case name becomes part of the test name, so it must be
// unique and hold only letters, digits or underscores.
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
