// SPDX-License-Identifier: GPL-3.0-or-later
// What a one-peak method sees: the points within a range, or a fitted peak
// as the data show it (data − fit + the peak). On two overlapping peaks the
// range alone bends each one's shape; the fitted peak gives Chen's method
// its energy back.
#include "analysis/methods/peak_curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "analysis/methods/chen_method.h"
#include "analysis/common/constants.h"
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/peak_shape.h"
#include "analysis/methods/peak_characteristics.h"

namespace tsc::analysis {
namespace {

struct BoundsCase {
  const char* name;
  std::optional<double> lowK, highK;
  std::vector<double> kept;  // temperatures, in the curve's order
};

// Ends are included, a missing end does not limit, and an unsorted curve
// keeps its order.
TEST(PeakCurve, PointsWithinBounds) {
  const std::vector<double> t = {300, 320, 310, 330, 340};
  const std::vector<double> y = {1, 2, 3, 4, 5};
  for (const BoundsCase& c :
       {BoundsCase{"whole curve", std::nullopt, std::nullopt, {300, 320, 310, 330, 340}},
        BoundsCase{"low end only", 320.0, std::nullopt, {320, 330, 340}},
        BoundsCase{"high end only", std::nullopt, 310.0, {300, 310}},
        BoundsCase{"both ends", 310.0, 330.0, {320, 310, 330}},
        BoundsCase{"between two points", 311.0, 319.0, {}}}) {
    const PeakCurve kept = PointsWithinBounds(t, y, c.lowK, c.highK);
    EXPECT_EQ(kept.temperaturesK, c.kept) << c.name;
    ASSERT_EQ(kept.signal.size(), kept.temperaturesK.size()) << c.name;
    for (std::size_t i = 0; i < kept.signal.size(); ++i) {
      const std::size_t at = static_cast<std::size_t>(
          std::find(t.begin(), t.end(), kept.temperaturesK[i]) - t.begin());
      EXPECT_EQ(kept.signal[i], y[at]) << c.name;
    }
    for (double k : t) {
      const bool listed = std::find(c.kept.begin(), c.kept.end(), k) != c.kept.end();
      EXPECT_EQ(WithinBounds(k, c.lowK, c.highK), listed) << c.name << " at " << k;
    }
  }
}

// A small fit by hand: the peak is cut where it falls below 1 % of its top
// (a second bump beyond the cut stays out), and the data's noise stays.
TEST(PeakCurve, FittedPeakKeepsTheNoiseWithinItsOwnSpan) {
  fit::FitCurves curves;
  curves.temperaturesK = {300, 301, 302, 303, 304, 305, 306, 307};
  curves.peaks = {{0.005, 0.02, 0.5, 1.0, 0.4, 0.009, 0.5, 0.5},
                  {0.1, 0.1, 0.1, 0.1, 0.2, 0.3, 0.2, 0.1}};
  curves.background = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
  for (std::size_t i = 0; i < curves.temperaturesK.size(); ++i) {
    curves.fit.push_back(curves.peaks[0][i] + curves.peaks[1][i] + curves.background[i]);
    curves.data.push_back(curves.fit[i] + (i % 2 ? 0.03 : -0.02));
  }
  const PeakCurve first = FittedPeakCurve(curves, 0);
  EXPECT_EQ(first.temperaturesK, (std::vector<double>{301, 302, 303, 304}));
  ASSERT_EQ(first.signal.size(), 4u);
  EXPECT_NEAR(first.signal[0], 0.02 + 0.03, 1e-12);
  EXPECT_NEAR(first.signal[1], 0.5 - 0.02, 1e-12);
  EXPECT_NEAR(first.signal[2], 1.0 + 0.03, 1e-12);
  EXPECT_NEAR(first.signal[3], 0.4 - 0.02, 1e-12);
  // A peak the fit does not have: nothing, and the points within the bounds.
  EXPECT_TRUE(FittedPeakCurve(curves, 2).temperaturesK.empty());
  fit::FitResult result;
  result.curves = curves;
  const std::vector<double> t = {300, 310, 320}, y = {1, 2, 3};
  for (int peak : {-1, 2}) {
    EXPECT_EQ(CurveOfPeak(t, y, &result, peak, 305.0, std::nullopt).temperaturesK,
              (std::vector<double>{310, 320}))
        << peak;
  }
  EXPECT_EQ(CurveOfPeak(t, y, nullptr, 0, std::nullopt, 315.0).signal,
            (std::vector<double>{1, 2}));
  EXPECT_EQ(CurveOfPeak(t, y, &result, 1, std::nullopt, std::nullopt).temperaturesK.size(), 8u);
}

// Two first-order peaks of 1.0 and 1.2 eV, 40 K apart, on a sloping
// background, fitted: each fitted peak, seen through the data, gives Chen's
// mean energy within 1.5 %. The points from the valley on, less the line
// through their ends (tsc-cli peak --range --background), give the higher
// one's energy more than 20 % off: its neighbour's flank bends its shape.
TEST(PeakCurve, FittedPeaksGiveChenTheirOwnShape) {
  const double k = kCodata2018.BoltzmannEvPerK();
  struct Truth {
    double tmK, im, energyEv;
  };
  const Truth truths[] = {{420, 1.0, 1.0}, {460, 0.8, 1.2}};
  fit::FitDescription description;
  for (double t = 350; t <= 500; t += 0.5) {
    double y = 0.05 + 0.0004 * (t - 350);
    for (const Truth& p : truths) y += fit::PeakIntensity(t, p.tmK, p.im, p.energyEv, 1.0, k);
    description.temperaturesK.push_back(t);
    description.intensities.push_back(y);
  }
  description.order = fit::PeakOrder::kFirst;
  description.background = fit::BackgroundKind::kLinear;
  description.heatingRateKPerS = 1.0;
  description.startPeakTemperaturesK = {418, 462};
  const fit::FitResult result = fit::FitCurve(description);
  ASSERT_TRUE(result.Usable()) << result.message;
  ASSERT_EQ(result.peaks.size(), 2u);

  const auto chenMeanEv = [](const PeakCurve& curve,
                             bool lessLine = false) -> std::optional<double> {
    PeakOptions options;
    options.subtractLinearBackground = lessLine;
    const PeakCharacteristics shape = AnalysePeak(curve.temperaturesK, curve.signal, options);
    if (!shape.status.ok) return std::nullopt;
    const ChenResult chen = ChenMethod(shape, 1.0, kCodata2018);
    if (!chen.status.ok) return std::nullopt;
    return chen.meanEnergyEv;
  };
  for (std::size_t p = 0; p < 2; ++p) {
    const std::optional<double> energy = chenMeanEv(FittedPeakCurve(result.curves, p));
    ASSERT_TRUE(energy) << "peak " << p + 1;
    EXPECT_NEAR(*energy / truths[p].energyEv, 1.0, 0.015) << "peak " << p + 1;
  }
  const std::optional<double> ranged = chenMeanEv(
      PointsWithinBounds(description.temperaturesK, description.intensities, 440.0, std::nullopt),
      true);
  ASSERT_TRUE(ranged);
  EXPECT_GT(std::fabs(*ranged / truths[1].energyEv - 1.0), 0.2) << *ranged;
}

}  // namespace
}  // namespace tsc::analysis
