// SPDX-License-Identifier: GPL-3.0-or-later
// The slopes every model hands the solver against central differences of its
// values, extrapolated (Richardson) to an error far below the tolerance: the
// peaks' exact temperature integral has a hand-written derivative, and the
// general order switches to a series near b = 1, so each model is probed on
// both sides of its branches. (Ceres' GradientChecker starts its Ridders
// steps at 1 % of a parameter, 4.5 K of a peak temperature, and reports
// slopes in Tm off by a factor of twenty that plain differences confirm.)
#include "analysis/fit/background_models.h"
#include "analysis/fit/curve_sum_cost.h"
#include "analysis/fit/peak_models.h"
#include "analysis/fit/shaped_residuals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tsc::analysis::fit {
namespace {

constexpr double kK = 8.617333262e-5;

struct JacobianCase {
  const char* name;
  std::unique_ptr<CurveTerm> (*make)();
  std::vector<double> parameters;
};

std::unique_ptr<CurveTerm> First() { return PeakModelFor(PeakOrder::kFirst).makeTerm(kK); }
std::unique_ptr<CurveTerm> Second() { return PeakModelFor(PeakOrder::kSecond).makeTerm(kK); }
std::unique_ptr<CurveTerm> General() { return PeakModelFor(PeakOrder::kGeneral).makeTerm(kK); }
std::unique_ptr<CurveTerm> Otor() { return PeakModelFor(PeakOrder::kOtor).makeTerm(kK); }
std::unique_ptr<CurveTerm> Mixed() { return PeakModelFor(PeakOrder::kMixedOrder).makeTerm(kK); }
std::unique_ptr<CurveTerm> Gaussian() {
  return PeakModelFor(PeakOrder::kGaussianDepths).makeTerm(kK);
}
std::unique_ptr<CurveTerm> Exponential() {
  return PeakModelFor(PeakOrder::kExponentialDepths).makeTerm(kK);
}
std::unique_ptr<CurveTerm> Linear() {
  return BackgroundModelFor(BackgroundKind::kLinear).makeTerm(300.0, 600.0, kK);
}
std::unique_ptr<CurveTerm> BlackbodyBackground() {
  return BackgroundModelFor(BackgroundKind::kBlackbody).makeTerm(300.0, 600.0, kK);
}
std::unique_ptr<CurveTerm> ExponentialBackground() {
  return BackgroundModelFor(BackgroundKind::kExponential).makeTerm(300.0, 600.0, kK);
}

class FitJacobianTest : public ::testing::TestWithParam<JacobianCase> {};

TEST_P(FitJacobianTest, SlopesMatchCentralDifferences) {
  const JacobianCase& c = GetParam();
  const std::unique_ptr<CurveTerm> term = c.make();
  ASSERT_EQ(static_cast<std::size_t>(term->ParameterCount()), c.parameters.size());
  // The whole rise and fall of the peaks, and the far tail where the curve
  // underflows to an exact 0.
  std::vector<double> temperaturesK;
  for (double t = 300.0; t <= 600.0; t += 7.5) temperaturesK.push_back(t);
  const std::vector<double> data(temperaturesK.size(), 0.0);
  CurveSumCost cost(temperaturesK, data, {term.get()});
  const std::size_t n = temperaturesK.size();
  const std::size_t p = c.parameters.size();
  std::vector<double> values(n), slopes(n * p);
  {
    const double* blocks[] = {c.parameters.data()};
    double* jacobians[] = {slopes.data()};
    ASSERT_TRUE(cost.Evaluate(blocks, values.data(), jacobians));
  }
  const auto valuesAt = [&](std::size_t j, double step) {
    std::vector<double> q = c.parameters;
    q[j] += step;
    const double* blocks[] = {q.data()};
    std::vector<double> out(n);
    EXPECT_TRUE(cost.Evaluate(blocks, out.data(), nullptr));
    return out;
  };
  for (std::size_t j = 0; j < p; ++j) {
    double h = 1e-4 * std::max(1.0, std::fabs(c.parameters[j]));
    // The general order is defined from b = 1 up, R and α between 0 and 1:
    // steps stay inside.
    if (c.make == &General && j == kOrder) h = std::min(h, 0.5 * (c.parameters[j] - 1.0));
    if ((c.make == &Otor || c.make == &Mixed) && j == kOrder) {
      h = 1e-4 * std::min(c.parameters[j], 1.0 - c.parameters[j]);
    }
    const std::vector<double> plus = valuesAt(j, h), minus = valuesAt(j, -h);
    const std::vector<double> plusHalf = valuesAt(j, h / 2), minusHalf = valuesAt(j, -h / 2);
    double scale = 0.0;
    for (std::size_t i = 0; i < n; ++i) scale = std::max(scale, std::fabs(slopes[i * p + j]));
    for (std::size_t i = 0; i < n; ++i) {
      const double wide = (plus[i] - minus[i]) / (2 * h);
      const double narrow = (plusHalf[i] - minusHalf[i]) / h;
      const double numeric = (4 * narrow - wide) / 3;
      EXPECT_NEAR(slopes[i * p + j], numeric, 1e-6 * scale)
          << "parameter " << j << " at " << temperaturesK[i] << " K";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, FitJacobianTest,
    ::testing::Values(
        JacobianCase{"FirstOrder", &First, {450.0, 1.0, 1.2}},
        JacobianCase{"FirstOrderSharpHighEnergy", &First, {420.0, 0.3, 3.5}},
        JacobianCase{"SecondOrder", &Second, {470.0, 2.0, 1.0}},
        JacobianCase{"GeneralOrderMid", &General, {450.0, 1.0, 1.4, 1.6}},
        JacobianCase{"GeneralOrderNearOne", &General, {450.0, 1.0, 1.3, 1.00001}},
        JacobianCase{"GeneralOrderAtUpperBound", &General, {380.0, 0.5, 0.9, 2.5}},
        JacobianCase{"LowEnergyBroadPeak", &General, {430.0, 0.2, 0.3, 1.2}},
        // OTOR on both sides of its switch at w = 1 (R = 0.9 crosses it
        // above the peak), R near both ends; the mixed order on both sides
        // of its branch at G = 1.
        JacobianCase{"OtorSmallR", &Otor, {450.0, 1.0, 1.2, 1e-4}},
        JacobianCase{"OtorMid", &Otor, {450.0, 1.0, 1.2, 0.5}},
        JacobianCase{"OtorLargeR", &Otor, {450.0, 1.0, 1.2, 0.9}},
        JacobianCase{"OtorNearOne", &Otor, {450.0, 1.0, 1.0, 0.99}},
        JacobianCase{"MixedSmallAlpha", &Mixed, {450.0, 1.0, 1.2, 0.01}},
        JacobianCase{"MixedMid", &Mixed, {450.0, 1.0, 1.2, 0.5}},
        JacobianCase{"MixedLargeAlpha", &Mixed, {420.0, 0.5, 0.9, 0.99}},
        // Distributions: narrow and wide, and the exponential's one-sided tail.
        JacobianCase{"GaussianNarrow", &Gaussian, {450.0, 1.0, 1.2, 0.01}},
        JacobianCase{"GaussianWide", &Gaussian, {450.0, 1.0, 1.2, 0.1}},
        JacobianCase{"ExponentialDepths", &Exponential, {450.0, 1.0, 1.2, 0.05}},
        JacobianCase{"LinearBackground", &Linear, {0.1, 0.002}},
        JacobianCase{"ExponentialBackground", &ExponentialBackground, {0.05, 0.4, 35.0}},
        JacobianCase{"BlackbodyBackground", &BlackbodyBackground, {0.05, 0.4, 1.5}}),
    [](const auto& info) { return std::string(info.param.name); });

// The cost keeps the last two points' values and one point's slopes, and
// writes slopes it does not hold straight into the solver's buffer. Every
// answer, whatever was asked before, must be the bits of a fresh cost's,
// and the work counted only for a point not among the last two asked for.
// A lean cost keeps no slopes and may cover a part of the points: its rows
// are those of the whole.
struct MemoStep {
  int point;  // of three parameter sets
  int slopes;  // 0 none, 1 the peak's only, 2 the background's only, 3 both
};

struct MemoCase {
  const char* name;
  std::size_t points;
  bool lean;
};

class CurveSumMemoTest : public ::testing::TestWithParam<MemoCase> {};

TEST_P(CurveSumMemoTest, EveryRequestGivesAFreshEvaluationsBits) {
  const std::size_t n = GetParam().points;
  const bool lean = GetParam().lean;
  const std::unique_ptr<CurveTerm> peak = General();
  const std::unique_ptr<CurveTerm> background = Linear();
  const std::vector<const CurveTerm*> terms = {peak.get(), background.get()};
  std::vector<double> temperaturesK(n), data(n);
  for (std::size_t i = 0; i < n; ++i) {
    temperaturesK[i] = 300.0 + 300.0 * static_cast<double>(i) / static_cast<double>(n);
    data[i] = std::sin(0.01 * static_cast<double>(i));
  }
  const std::vector<std::vector<double>> peaks = {
      {450.0, 1.0, 1.4, 1.6}, {451.0, 0.9, 1.3, 1.5}, {452.0, 1.1, 1.5, 1.2}};
  const std::vector<double> line = {0.1, 0.002};
  struct Answer {
    std::vector<double> residuals, peakSlopes, lineSlopes;
  };
  const auto ask = [&](const CurveSumCost& cost, int point, int slopes) {
    const std::size_t rows = static_cast<std::size_t>(cost.num_residuals());
    Answer answer{std::vector<double>(rows), std::vector<double>(rows * 4),
                  std::vector<double>(rows * 2)};
    const double* blocks[] = {peaks[static_cast<std::size_t>(point)].data(), line.data()};
    double* jacobians[] = {(slopes & 1) ? answer.peakSlopes.data() : nullptr,
                           (slopes & 2) ? answer.lineSlopes.data() : nullptr};
    EXPECT_TRUE(cost.Evaluate(blocks, answer.residuals.data(), slopes ? jacobians : nullptr));
    return answer;
  };
  std::vector<Answer> fresh;
  for (int point = 0; point < 3; ++point) {
    const CurveSumCost cost(temperaturesK, data, terms, nullptr, nullptr, 1, lean);
    fresh.push_back(ask(cost, point, 3));
  }
  for (unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE(jobs);
    double work = 0.0;
    const CurveSumCost cost(temperaturesK, data, terms, &work, nullptr, jobs, lean);
    const std::vector<MemoStep> steps = {{0, 0}, {0, 3}, {1, 0}, {2, 0}, {1, 3}, {2, 3},
                                         {0, 1}, {0, 3}, {2, 2}, {1, 3}, {1, 0}, {0, 0},
                                         {0, 2}, {1, 1}, {2, 3}, {2, 0}, {0, 0}, {1, 3},
                                         {2, 3}, {2, 3}};
    std::vector<int> recent;  // the last two points asked for, newest last
    double expectedWork = 0.0;
    for (std::size_t s = 0; s < steps.size(); ++s) {
      SCOPED_TRACE(s);
      const MemoStep& step = steps[s];
      const Answer answer = ask(cost, step.point, step.slopes);
      const Answer& want = fresh[static_cast<std::size_t>(step.point)];
      EXPECT_EQ(answer.residuals, want.residuals);
      if (step.slopes & 1) {
        EXPECT_EQ(answer.peakSlopes, want.peakSlopes);
      }
      if (step.slopes & 2) {
        EXPECT_EQ(answer.lineSlopes, want.lineSlopes);
      }
      const auto held = std::find(recent.begin(), recent.end(), step.point);
      if (held == recent.end()) {
        expectedWork += 2.0 * static_cast<double>(n);
        if (recent.size() == 2) recent.erase(recent.begin());
      } else {
        recent.erase(held);
      }
      recent.push_back(step.point);
      EXPECT_EQ(work, expectedWork);
    }
  }
  if (!lean) return;
  // Two parts of a long curve give the whole one's rows.
  const std::size_t split = n / 3;
  const CurveSumCost head(temperaturesK, data, terms, nullptr, nullptr, 1, true, 0, split);
  const CurveSumCost tail(temperaturesK, data, terms, nullptr, nullptr, 4, true, split, n - split);
  const Answer a = ask(head, 1, 3), b = ask(tail, 1, 3);
  const Answer& want = fresh[1];
  EXPECT_TRUE(std::equal(a.residuals.begin(), a.residuals.end(), want.residuals.begin()));
  EXPECT_TRUE(std::equal(b.residuals.begin(), b.residuals.end(), want.residuals.begin() + split));
  EXPECT_TRUE(std::equal(a.peakSlopes.begin(), a.peakSlopes.end(), want.peakSlopes.begin()));
  EXPECT_TRUE(
      std::equal(b.peakSlopes.begin(), b.peakSlopes.end(), want.peakSlopes.begin() + split * 4));
  EXPECT_TRUE(
      std::equal(b.lineSlopes.begin(), b.lineSlopes.end(), want.lineSlopes.begin() + split * 2));
}

// Short and long curves (the long one's points in blocks on threads), each
// keeping its slopes and lean; a lean cost's parts are several blocks long.
INSTANTIATE_TEST_SUITE_P(
    Lengths, CurveSumMemoTest,
    ::testing::Values(MemoCase{"Short", 241, false}, MemoCase{"ShortLean", 241, true},
                      MemoCase{"Long", CurveSumCost::kParallelPoints + 1000, false},
                      MemoCase{"LongLean", 3 * CurveSumCost::kBlockPoints + 1000, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurveSumCost, LeanRangesCoverThePointsInFixedBlocks) {
  using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
  constexpr std::size_t kB = CurveSumCost::kResidualBlockPoints;
  EXPECT_EQ(CurveSumCost::LeanRanges(100), (Ranges{{0, 100}}));
  EXPECT_FALSE(CurveSumCost::Lean(1000000, 12));
  EXPECT_TRUE(CurveSumCost::Lean(1000000, 13));
  EXPECT_EQ(CurveSumCost::LeanRanges(kB), (Ranges{{0, kB}}));
  EXPECT_EQ(CurveSumCost::LeanRanges(kB + 1), (Ranges{{0, kB}, {kB, 1}}));
  EXPECT_EQ(CurveSumCost::LeanRanges(2 * kB + 7), (Ranges{{0, kB}, {kB, kB}, {2 * kB, 7}}));
}

// Weights and loss follow a lean cost's part: its rows of the shaped
// residuals and slopes are those of the whole curve's.
TEST(CurveSumCost, ShapedPartsGiveTheWholeCurvesRows) {
  const std::size_t n = 301, split = 120;
  const std::unique_ptr<CurveTerm> peak = General();
  const std::vector<const CurveTerm*> terms = {peak.get()};
  std::vector<double> temperaturesK(n), data(n);
  ResidualShape shape;
  shape.loss = LossKind::kCauchy;
  for (std::size_t i = 0; i < n; ++i) {
    temperaturesK[i] = 350.0 + static_cast<double>(i) * 0.5;
    data[i] = 0.3 * std::cos(0.05 * static_cast<double>(i));
    shape.weights.push_back(1.0 + 0.01 * static_cast<double>(i));
  }
  const std::vector<double> parameters = {450.0, 1.0, 1.4, 1.6};
  const auto ask = [&](std::size_t first, std::size_t count) {
    const ShapedCost cost(
        new CurveSumCost(temperaturesK, data, terms, nullptr, nullptr, 1, true, first, count),
        shape, first);
    std::vector<double> residuals(count), slopes(count * 4);
    const double* blocks[] = {parameters.data()};
    double* jacobians[] = {slopes.data()};
    EXPECT_TRUE(cost.Evaluate(blocks, residuals.data(), jacobians));
    residuals.insert(residuals.end(), slopes.begin(), slopes.end());
    return residuals;
  };
  const std::vector<double> whole = ask(0, n), head = ask(0, split), tail = ask(split, n - split);
  for (std::size_t i = 0; i < n; ++i) {
    const bool inHead = i < split;
    const std::vector<double>& part = inHead ? head : tail;
    const std::size_t row = inHead ? i : i - split;
    const std::size_t rows = inHead ? split : n - split;
    EXPECT_EQ(part[row], whole[i]) << i;
    for (std::size_t j = 0; j < 4; ++j) {
      EXPECT_EQ(part[rows + row * 4 + j], whole[n + i * 4 + j]) << i << " " << j;
    }
  }
}

}  // namespace
}  // namespace tsc::analysis::fit
