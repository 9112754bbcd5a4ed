// SPDX-License-Identifier: GPL-3.0-or-later
// Do the Monte Carlo intervals mean what they say? A three-peak curve with
// known parameters, noised 100 times; each noisy curve fitted and given
// its 95 % intervals; the truth must lie inside in at least 90 of the 100.
// About a minute of CPU, so labelled slow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "analysis/fit/fit_curve.h"
#include "analysis/fit/monte_carlo.h"
#include "analysis/fit/peak_shape.h"

namespace tsc::analysis::fit {
namespace {

constexpr double kK = 8.617333262e-5;

struct TruePeak {
  double tmK, im, energyEv;
};

TEST(MonteCarloCoverage, IntervalsOfThreePeaksCoverTheTruthNineTimesInTen) {
  const std::vector<TruePeak> truth = {{400.0, 5e3, 1.0}, {440.0, 1e4, 1.3}, {490.0, 7e3, 1.5}};
  std::mt19937 random(2026);
  std::vector<int> covered(truth.size() * 2, 0);
  int fits = 0;
  for (int curve = 0; curve < 100; ++curve) {
    FitDescription description;
    for (double t = 340.0; t <= 560.0; t += 1.0) {
      double y = 0.0;
      for (const TruePeak& peak : truth)
        y += PeakIntensity(t, peak.tmK, peak.im, peak.energyEv, 1.0, kK);
      description.temperaturesK.push_back(t);
      description.intensities.push_back(
          static_cast<double>(std::poisson_distribution<long>(y)(random)));
    }
    description.order = PeakOrder::kFirst;
    description.weighting = Weighting::kPoisson;
    description.startPeakTemperaturesK = {403.0, 436.0, 493.0};
    const FitResult fit = FitCurve(description);
    ASSERT_TRUE(fit.Usable()) << fit.message;
    ASSERT_EQ(fit.peaks.size(), truth.size());
    MonteCarloSettings settings;
    settings.replicas = 200;
    settings.seed = static_cast<std::uint64_t>(curve) + 1;
    const MonteCarloResult mc = MonteCarloErrors(description, fit, settings);
    ASSERT_EQ(mc.peaks.size(), truth.size());
    ++fits;
    for (std::size_t k = 0; k < truth.size(); ++k) {
      const McInterval e = *mc.peaks[k].energyEv;
      const McInterval tm = *mc.peaks[k].tmK;
      covered[2 * k] += e.low <= truth[k].energyEv && truth[k].energyEv <= e.high;
      covered[2 * k + 1] += tm.low <= truth[k].tmK && truth[k].tmK <= tm.high;
    }
  }
  ASSERT_EQ(fits, 100);
  for (std::size_t k = 0; k < truth.size(); ++k) {
    std::printf("peak %zu: E covered %d/100, Tm covered %d/100\n", k + 1, covered[2 * k],
                covered[2 * k + 1]);
    EXPECT_GE(covered[2 * k], 90) << "E of peak " << k + 1;
    EXPECT_GE(covered[2 * k + 1], 90) << "Tm of peak " << k + 1;
  }
}

}  // namespace
}  // namespace tsc::analysis::fit
