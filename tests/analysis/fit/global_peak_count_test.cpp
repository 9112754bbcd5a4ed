// SPDX-License-Identifier: GPL-3.0-or-later
// The global fit's automatic peak count: two traps seen at four rates give
// two peaks, one trap one; the trials are listed in order, the same on any
// run.
#include "analysis/fit/global_peak_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/fit/peak_shape.h"

namespace tsc::analysis::fit {
namespace {

// Builds noisy glow curves from known trap energies and checks what the global fit recovers from
// them. TmOf places each peak for its energy and heating rate, Curves sums the peaks into one
// curve per rate, and the tests pass that description to GlobalFitChoosingCount or straight to
// GlobalFit. The same kK generates the data and goes into the fit, so recovered energies compare
// directly with the input.
constexpr double kK = 8.617333262e-5;

// Bisects the first-order peak condition s·exp(-E/kT) = βE/(kT²) with s = 1e12. The left side
// rises with T and the right side falls, so a larger left side means t is above the root and
// becomes the new upper end. For 1.0 eV at 1 K/s it closes in on about 385 K.
double TmOf(double energyEv, double betaKPerS) {
  double low = 150, high = 900;
  for (int i = 0; i < 200; ++i) {
    const double t = 0.5 * (low + high);
    (1e12 * std::exp(-energyEv / (kK * t)) > betaKPerS * energyEv / (kK * t * t) ? high : low) = t;
  }
  return 0.5 * (low + high);
}

// Energies must be non-empty and ascending: the first sets where the curve starts, the last where
// it ends. The fixed seed makes repeated calls return identical data.
GlobalFitDescription Curves(const std::vector<double>& energiesEv) {
  GlobalFitDescription description;
  description.boltzmannEvPerK = kK;
  std::mt19937 random(11);
  std::normal_distribution<double> noise(0.0, 0.005);
  for (double beta : {0.5, 1.0, 2.0, 4.0}) {
    GlobalCurve curve;
    curve.heatingRateKPerS = beta;
    const double low = TmOf(energiesEv.front(), beta) - 50;
    const double high = TmOf(energiesEv.back(), beta) + 40;
    for (double t = std::floor(low); t <= high; t += 1.0) {
      double y = noise(random);
      for (double e : energiesEv) y += PeakIntensity(t, TmOf(e, beta), 1.0, e, 1.0, kK);
      curve.temperaturesK.push_back(t);
      curve.intensities.push_back(y);
    }
    description.curves.push_back(curve);
  }
  return description;
}

TEST(GlobalPeakCountTest, ChoosesTheTrapsThereAre) {
  const struct {
    const char* name;
    std::vector<double> energiesEv;
  } cases[] = {{"one trap", {1.0}}, {"two traps", {1.0, 1.2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GlobalCountChoice choice = GlobalFitChoosingCount(Curves(c.energiesEv), 3);
    ASSERT_TRUE(choice.result.Usable()) << choice.result.message;
    // Must hold before the loop indexes the peaks, which also expects them in ascending energy.
    ASSERT_EQ(choice.result.peaks.size(), c.energiesEv.size());
    for (std::size_t p = 0; p < c.energiesEv.size(); ++p)
      EXPECT_NEAR(choice.result.peaks[p].energyEv, c.energiesEv[p], 0.01);
    ASSERT_FALSE(choice.trials.empty());
    for (std::size_t i = 0; i < choice.trials.size(); ++i)
      EXPECT_EQ(choice.trials[i].peaks, static_cast<int>(i) + 1);
    int chosen = 0;
    // Each flag adds 0 or 1, so a sum of 1 means exactly one trial is marked.
    for (const GlobalCountTrial& trial : choice.trials) chosen += trial.chosen;
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(GlobalPeaksResolved(choice.result));
  }
}

TEST(GlobalPeakCountTest, SameChoiceOnEveryRun) {
  const GlobalFitDescription description = Curves({1.0, 1.2});
  const GlobalCountChoice first = GlobalFitChoosingCount(description, 3);
  const GlobalCountChoice second = GlobalFitChoosingCount(description, 3);
  ASSERT_EQ(first.trials.size(), second.trials.size());
  // Exact equality on purpose: a tolerance would hide a result that varies between runs.
  for (std::size_t i = 0; i < first.trials.size(); ++i)
    EXPECT_EQ(first.trials[i].bic, second.trials[i].bic);
  ASSERT_EQ(first.result.peaks.size(), second.result.peaks.size());
  for (std::size_t p = 0; p < first.result.peaks.size(); ++p)
    EXPECT_EQ(first.result.peaks[p].energyEv, second.result.peaks[p].energyEv);
}

// One peak stretched over two traps, general order: b held by its bound,
// which the result marks and the warnings say.
TEST(GlobalPeakCountTest, SharedOrderOnItsBoundIsMarked) {
  GlobalFitDescription description = Curves({1.0, 1.2});
  description.order = PeakOrder::kGeneral;
  // Forces one peak over maxima about 74 K apart at 1 K/s; choosing the count would pick two.
  description.peakCount = 1;
  const GlobalFitResult result = GlobalFit(description);
  ASSERT_TRUE(result.Usable()) << result.message;
  ASSERT_EQ(result.peaks.size(), 1u);
  EXPECT_GT(result.peaks[0].order, 2.49);
  // Compares the whole list, so a mark on any other parameter fails too.
  EXPECT_EQ(result.peaks[0].atBound, std::vector<std::string>{"次数 b"});
  ASSERT_FALSE(result.warnings.empty());
  // Looks only at the last warning, so one appended after it would break this check.
  EXPECT_NE(result.warnings.back().find("上下限に達しました"), std::string::npos);
  EXPECT_FALSE(GlobalPeaksResolved(result));
}

}  // namespace
}  // namespace tsc::analysis::fit
