// SPDX-License-Identifier: GPL-3.0-or-later
// Monte Carlo errors of the peak fit: repeatable, beside the linear errors,
// and within their counted work.
#include "analysis/fit/monte_carlo.h"
#include "text/fit_option_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/fit/fit_curve.h"
#include "analysis/fit/peak_shape.h"

namespace tsc::analysis::fit {
namespace {

constexpr double kK = 8.617333262e-5;

FitDescription OnePeak() {
  FitDescription description;
  std::mt19937 random(5);
  std::normal_distribution<double> noise(0.0, 40.0);
  for (double t = 380.0; t <= 520.0; t += 1.0) {
    description.temperaturesK.push_back(t);
    description.intensities.push_back(PeakIntensity(t, 450.0, 1e4, 1.2, 1.4, kK) + noise(random));
  }
  description.order = PeakOrder::kGeneral;
  description.heatingRateKPerS = 1.0;
  description.peakCount = 1;
  return description;
}

MonteCarloSettings Replicas(int n, std::uint64_t seed = 1) {
  MonteCarloSettings settings;
  settings.replicas = n;
  settings.seed = seed;
  return settings;
}

TEST(MonteCarlo, IntervalsAreRepeatableAndMatchTheLinearErrorsOfAWellPosedFit) {
  const FitDescription description = OnePeak();
  const FitResult fit = FitCurve(description);
  ASSERT_TRUE(fit.Usable()) << fit.message;
  const MonteCarloResult a = MonteCarloErrors(description, fit, Replicas(60));
  EXPECT_EQ(a.requested, 60);
  EXPECT_EQ(a.usable, 60);
  ASSERT_EQ(a.peaks.size(), 1u);
  const PeakFit& peak = fit.peaks[0];
  const PeakMonteCarlo& monteCarlo = a.peaks[0];
  ASSERT_TRUE(monteCarlo.tmK && monteCarlo.im && monteCarlo.energyEv && monteCarlo.order &&
              monteCarlo.frequencyPerS);
  struct Row {
    const char* name;
    McInterval interval;
    double value;
    double sigma;
  };
  for (const Row& row : {Row{"Tm", *monteCarlo.tmK, peak.tmK, *peak.tmSigmaK},
                         Row{"Im", *monteCarlo.im, peak.im, *peak.imSigma},
                         Row{"E", *monteCarlo.energyEv, peak.energyEv, *peak.energySigmaEv},
                         Row{"b", *monteCarlo.order, peak.order, *peak.orderSigma}}) {
    SCOPED_TRACE(row.name);
    EXPECT_LT(row.interval.low, row.interval.median);
    EXPECT_LT(row.interval.median, row.interval.high);
    // Replicas of the fitted curve scatter about the fitted values.
    EXPECT_NEAR(row.interval.median, row.value, row.sigma);
    const double half = 0.5 * (row.interval.high - row.interval.low);
    EXPECT_GT(half, 0.5 * 1.96 * row.sigma);
    EXPECT_LT(half, 2.0 * 1.96 * row.sigma);
  }
  EXPECT_TRUE(monteCarlo.disagreeing.empty());

  // The same seed gives the same intervals; another gives others.
  const MonteCarloResult again = MonteCarloErrors(description, fit, Replicas(60));
  ASSERT_EQ(again.peaks.size(), 1u);
  EXPECT_EQ(again.peaks[0].energyEv->low, monteCarlo.energyEv->low);
  EXPECT_EQ(again.peaks[0].energyEv->high, monteCarlo.energyEv->high);
  const MonteCarloResult other = MonteCarloErrors(description, fit, Replicas(60, 2));
  ASSERT_EQ(other.peaks.size(), 1u);
  EXPECT_NE(other.peaks[0].energyEv->low, monteCarlo.energyEv->low);
}

TEST(MonteCarlo, FixedParametersGetNoIntervalAndTheWorkLimitStopsIt) {
  FitDescription description = OnePeak();
  description.fixedParameters = {{"b", 0, 1.4}};
  const FitResult fit = FitCurve(description);
  ASSERT_TRUE(fit.Usable()) << fit.message;
  const MonteCarloResult held = MonteCarloErrors(description, fit, Replicas(20));
  ASSERT_EQ(held.peaks.size(), 1u);
  EXPECT_FALSE(held.peaks[0].order);
  EXPECT_TRUE(held.peaks[0].energyEv);

  // Work for about five refits: it stops there, says so, and gives no
  // interval from so few.
  MonteCarloSettings small = Replicas(kMaxMonteCarloReplicas);
  small.maxModelValues = 5.0 * fit.modelValues;
  const MonteCarloResult stopped = MonteCarloErrors(description, fit, small);
  EXPECT_TRUE(stopped.workLimit);
  EXPECT_LT(stopped.tried, 50);
  EXPECT_TRUE(stopped.peaks.empty());
  EXPECT_EQ(stopped.warnings.size(), 2u);  // the limit, and too few replicas
}

// The replicas run on threads; the intervals, counts and warnings are the
// same bytes for any number, also where the work runs out part way through
// a batch (a refit then cut short must be cut where one after another would).
TEST(MonteCarlo, AnyNumberOfThreadsGivesTheSameResult) {
  FitDescription description = OnePeak();
  const FitResult fit = FitCurve(description);
  ASSERT_TRUE(fit.Usable()) << fit.message;
  struct Case {
    const char* name;
    int replicas;
    double workInRefits;  // 0: no limit
  };
  const auto same = [](const std::optional<McInterval>& a, const std::optional<McInterval>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return a->median == b->median && a->low == b->low && a->high == b->high;
  };
  for (const Case& c : {Case{"whole", 37, 0.0}, Case{"limitMidBatch", 60, 17.1}}) {
    SCOPED_TRACE(c.name);
    MonteCarloSettings settings = Replicas(c.replicas, 7);
    if (c.workInRefits > 0.0) settings.maxModelValues = c.workInRefits * fit.modelValues;
    description.jobs = 1;
    const MonteCarloResult one = MonteCarloErrors(description, fit, settings);
    ASSERT_EQ(one.peaks.size(), 1u);
    EXPECT_EQ(one.workLimit, c.workInRefits > 0.0);
    for (unsigned jobs : {2u, 3u, 8u}) {
      SCOPED_TRACE(jobs);
      description.jobs = jobs;
      const MonteCarloResult many = MonteCarloErrors(description, fit, settings);
      EXPECT_EQ(many.tried, one.tried);
      EXPECT_EQ(many.usable, one.usable);
      EXPECT_EQ(many.workLimit, one.workLimit);
      EXPECT_EQ(many.warnings, one.warnings);
      ASSERT_EQ(many.peaks.size(), 1u);
      EXPECT_TRUE(same(many.peaks[0].tmK, one.peaks[0].tmK));
      EXPECT_TRUE(same(many.peaks[0].im, one.peaks[0].im));
      EXPECT_TRUE(same(many.peaks[0].energyEv, one.peaks[0].energyEv));
      EXPECT_TRUE(same(many.peaks[0].order, one.peaks[0].order));
      EXPECT_TRUE(same(many.peaks[0].frequencyPerS, one.peaks[0].frequencyPerS));
      EXPECT_EQ(many.peaks[0].disagreeing, one.peaks[0].disagreeing);
    }
  }
}

// The first replica's work tells whether the limit leaves room for the
// replicas an interval needs: when it cannot, the run stops right there
// with the estimate instead of spending the whole limit for nothing; when
// it can, it goes on. Counted work, so the stop falls on the same replica
// every time.
TEST(MonteCarlo, StopsAfterTheFirstReplicaWhenTheLimitCannotReachAnInterval) {
  const FitDescription description = OnePeak();
  const FitResult fit = FitCurve(description);
  ASSERT_TRUE(fit.Usable()) << fit.message;
  const std::string cannotReach = std::string(text::kFitMcCannotReach).substr(0, 20);
  const auto hasEstimate = [&](const MonteCarloResult& result) {
    for (const std::string& warning : result.warnings)
      if (warning.starts_with(cannotReach)) return true;
    return false;
  };
  struct Case {
    const char* name;
    int replicas;
    double maxModelValues;
    bool stopsEarly;
  };
  const std::vector<Case> cases = {
      {"room for about two refits", kMaxMonteCarloReplicas, 2.0 * fit.modelValues, true},
      {"room for about four refits", 1000, 4.0 * fit.modelValues, true},
      {"room for all", 12, 1e15, false},
  };
  for (const Case& testCase : cases) {
    MonteCarloSettings settings = Replicas(testCase.replicas);
    settings.maxModelValues = testCase.maxModelValues;
    const MonteCarloResult first = MonteCarloErrors(description, fit, settings);
    const MonteCarloResult again = MonteCarloErrors(description, fit, settings);
    EXPECT_EQ(first.tried, again.tried) << testCase.name;
    EXPECT_EQ(hasEstimate(first), testCase.stopsEarly) << testCase.name;
    if (testCase.stopsEarly) {
      EXPECT_TRUE(first.workLimit) << testCase.name;
      EXPECT_LT(first.tried, kMinMonteCarloReplicas) << testCase.name;
      EXPECT_TRUE(first.peaks.empty()) << testCase.name;
    } else {
      EXPECT_FALSE(first.workLimit) << testCase.name;
      EXPECT_EQ(first.tried, testCase.replicas) << testCase.name;
      EXPECT_EQ(first.peaks.size(), 1u) << testCase.name;
    }
  }
}

}  // namespace
}  // namespace tsc::analysis::fit
