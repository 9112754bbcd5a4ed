// SPDX-License-Identifier: GPL-3.0-or-later
// The fittable OTOR, mixed-order and distributed-depth peaks against the
// forward models of trap_models.h: the same curve from (Tm, Im, E, R/α/σE)
// as from (E, s, Nt, R/α/σE), the same s and area, and fits of forward
// curves that give the parameters back (noise-free to 0.2 % in E; with
// Poisson noise inside their 95 % intervals, one fixed seed).
#include "analysis/common/constants.h"
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/peak_models.h"
#include "analysis/kinetics/trap_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tsc::analysis::fit {
namespace {

const PhysicalConstants& kC = kCodata2018;

struct ModelCase {
  const char* name;
  PeakOrder order;
  TrapModel model;
  double energyEv, factorPerS, parameter;
  bool poisson;
};

// Curves from 0 K as the fit's temperature integral; 1 K/s, 250 to 650 K.
constexpr double kRate = 1.0;
constexpr double kDensity = 2e6;  // a top of about 1e4 counts per kelvin

ModelTrapLevel TrapOf(const ModelCase& testCase) {
  return {testCase.model, testCase.energyEv, testCase.factorPerS, kDensity, testCase.parameter};
}

std::vector<double> Temperatures() {
  std::vector<double> t;
  for (double k = 250.0; k <= 650.0; k += 1.0) t.push_back(k);
  return t;
}

class FitTrapModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(FitTrapModelTest, PeakFormIsTheForwardModel) {
  const ModelCase& testCase = GetParam();
  const ModelTrapLevel trap = TrapOf(testCase);
  const HeatingProgramme heating{0.0, kRate};
  const ModelPeak peak = ModelPeakOf(trap, heating, kC);
  ASSERT_TRUE(peak.status.ok) << peak.status.message;
  const PeakModel& model = PeakModelFor(testCase.order);
  const double block[] = {peak.peakTemperatureK, peak.peakReleasePerCm2PerS, testCase.energyEv,
                          testCase.parameter};
  const std::vector<double> temps = Temperatures();
  const std::vector<double> forward = ModelGlowCurve({&trap, 1}, heating, temps, kC);
  std::vector<double> values(temps.size());
  ASSERT_TRUE(model.makeTerm(kC.BoltzmannEvPerK())->Evaluate(block, temps, values.data(), nullptr));
  for (std::size_t i = 0; i < temps.size(); ++i) {
    EXPECT_NEAR(values[i], forward[i], 1e-7 * peak.peakReleasePerCm2PerS) << temps[i] << " K";
  }
  // Every carrier leaves: the area is β·Nt.
  EXPECT_NEAR(std::exp(model.logArea(block, kC.BoltzmannEvPerK())), kRate * kDensity,
              1e-7 * kRate * kDensity);
  PeakJet jets[4];
  for (int j = 0; j < 4; ++j) jets[j] = PeakJet(block[j], j);
  EXPECT_NEAR(model.logFrequencyFactor(jets, kRate, kC.BoltzmannEvPerK()).a,
              std::log(testCase.factorPerS), 1e-6);
}

FitDescription Describe(const ModelCase& testCase, unsigned seed) {
  const ModelTrapLevel trap = TrapOf(testCase);
  const HeatingProgramme heating{0.0, kRate};
  FitDescription description;
  description.temperaturesK = Temperatures();
  description.intensities = ModelGlowCurve({&trap, 1}, heating, description.temperaturesK, kC);
  if (testCase.poisson) {
    std::mt19937 random(seed);
    for (double& y : description.intensities) {
      y = static_cast<double>(std::poisson_distribution<long>(y)(random));
    }
    // The peak's own region (above a few per cent of its top), as one fits
    // a measured peak: over the whole 400 K, with its long empty tail, the
    // unweighted residual variance is far below the variance at the top and
    // the errors come out about twice too small (standard deviations of
    // (E − truth)/σ of 1.5 to 2.6 over 40 seeds; here 0.9 to 1.4).
    description.rangeLowK = 330.0;
    description.rangeHighK = 450.0;
  }
  description.order = testCase.order;
  description.peakCount = 1;
  description.heatingRateKPerS = kRate;
  return description;
}

TEST_P(FitTrapModelTest, FitRecoversTheParameters) {
  const ModelCase& testCase = GetParam();
  const FitResult result = FitCurve(Describe(testCase, 0));
  ASSERT_EQ(result.status, FitStatus::kConverged) << result.message;
  ASSERT_EQ(result.peaks.size(), 1u);
  const PeakFit& fit = result.peaks.front();
  ASSERT_TRUE(fit.modelParameter && fit.frequencyPerS);
  EXPECT_NEAR(fit.energyEv, testCase.energyEv, 2e-3 * testCase.energyEv);
  EXPECT_NEAR(*fit.modelParameter, testCase.parameter, 1e-2 * testCase.parameter);
  EXPECT_NEAR(std::log10(*fit.frequencyPerS), std::log10(testCase.factorPerS), 0.05);
  EXPECT_LT(result.fomPercent, 0.01);
}

// One noisy curve lands outside its 95 % interval one time in twenty, so
// each case fits 40 replicas (seeds 1 to 40) and counts. The unweighted fit's
// errors, on Poisson noise, cover 82 to 100 % of them (measured); a biased
// model or a wrong slope would cover far fewer and miss to one side.
class FitTrapModelNoiseTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(FitTrapModelNoiseTest, FitIntervalsCoverTheTruth) {
  const ModelCase& testCase = GetParam();
  constexpr int kReplicas = 40;
  int energyIn = 0, parameterIn = 0, factorIn = 0;
  double energyZ = 0.0;
  for (unsigned seed = 1; seed <= kReplicas; ++seed) {
    const FitResult result = FitCurve(Describe(testCase, seed));
    ASSERT_TRUE(result.Usable()) << "seed " << seed << ": " << result.message;
    ASSERT_EQ(result.peaks.size(), 1u);
    const PeakFit& fit = result.peaks.front();
    ASSERT_TRUE(fit.energySigmaEv && fit.modelParameter && fit.modelParameterSigma &&
                fit.frequencyPerS && fit.frequencySigmaPerS)
        << "seed " << seed;
    // The errors mean something: E to a few per cent at most.
    EXPECT_LT(*fit.energySigmaEv, 0.05 * testCase.energyEv) << "seed " << seed;
    const double z = (fit.energyEv - testCase.energyEv) / *fit.energySigmaEv;
    energyZ += z / kReplicas;
    energyIn += std::fabs(z) <= 1.96;
    parameterIn +=
        std::fabs(*fit.modelParameter - testCase.parameter) <= 1.96 * *fit.modelParameterSigma;
    factorIn +=
        std::fabs(*fit.frequencyPerS - testCase.factorPerS) <= 1.96 * *fit.frequencySigmaPerS;
  }
  EXPECT_GE(energyIn, 30);
  EXPECT_GE(parameterIn, 30);
  EXPECT_GE(factorIn, 30);
  EXPECT_LT(std::fabs(energyZ), 0.5);
}

// A distribution's value is a quadrature worth 150 general-order values, and
// the work limit counts it so: a budget of five evaluations stops the fit
// after about five, not after hundreds.
TEST(FitTrapModelCost, DistributionValuesCountAtTheirCost) {
  const ModelCase testCase{
      "Gaussian005", PeakOrder::kGaussianDepths, TrapModel::kGaussianDepths, 1.0, 1e12, 0.05,
      false};
  FitDescription description = Describe(testCase, 0);
  const double evaluation = 150.0 * static_cast<double>(description.temperaturesK.size());
  description.maxModelValues = 5 * evaluation;
  const FitResult result = FitCurve(description);
  EXPECT_EQ(result.status, FitStatus::kNotConverged) << result.message;
  EXPECT_GE(result.modelValues, description.maxModelValues);
  EXPECT_LE(result.modelValues, 8 * evaluation);
}

INSTANTIATE_TEST_SUITE_P(
    Models, FitTrapModelTest,
    ::testing::Values(
        ModelCase{"OtorR01", PeakOrder::kOtor, TrapModel::kOtor, 1.0, 1e12, 0.1, false},
        ModelCase{"OtorR05", PeakOrder::kOtor, TrapModel::kOtor, 1.2, 1e13, 0.5, false},
        ModelCase{"OtorR09", PeakOrder::kOtor, TrapModel::kOtor, 1.0, 1e12, 0.9, false},
        ModelCase{"MixedAlpha03", PeakOrder::kMixedOrder, TrapModel::kMixedOrder, 1.0, 1e12, 0.3,
                  false},
        ModelCase{"MixedAlpha07", PeakOrder::kMixedOrder, TrapModel::kMixedOrder, 1.2, 1e13, 0.7,
                  false},
        ModelCase{"Gaussian005", PeakOrder::kGaussianDepths, TrapModel::kGaussianDepths, 1.0, 1e12,
                  0.05, false},
        ModelCase{"Exponential005", PeakOrder::kExponentialDepths, TrapModel::kExponentialDepths,
                  1.0, 1e12, 0.05, false}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Models, FitTrapModelNoiseTest,
    ::testing::Values(
        ModelCase{"OtorR01", PeakOrder::kOtor, TrapModel::kOtor, 1.0, 1e12, 0.1, true},
        ModelCase{"OtorR09", PeakOrder::kOtor, TrapModel::kOtor, 1.0, 1e12, 0.9, true},
        ModelCase{"MixedAlpha03", PeakOrder::kMixedOrder, TrapModel::kMixedOrder, 1.0, 1e12, 0.3,
                  true},
        ModelCase{"MixedAlpha07", PeakOrder::kMixedOrder, TrapModel::kMixedOrder, 1.0, 1e12, 0.7,
                  true},
        ModelCase{"Gaussian005", PeakOrder::kGaussianDepths, TrapModel::kGaussianDepths, 1.0, 1e12,
                  0.05, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsc::analysis::fit
