// SPDX-License-Identifier: GPL-3.0-or-later
// The global fit of curves at several heating rates with shared E and s.
#include "analysis/fit/global_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/fit/fit_curve.h"
#include "analysis/fit/peak_models.h"
#include "analysis/methods/heating_rate_method.h"
#include "analysis/kinetics/kinetics_model.h"
#include "analysis/kinetics/trap_models.h"
#include "tests/analysis/model_curves.h"

namespace tsc::analysis::fit {
namespace {

// One first-order trap, E = 1.0 eV and s = 1e12 1/s, from the forward model
// at `rates`, with Gaussian noise of 1 % of each curve's top.
GlobalFitDescription OneTrap(const std::vector<double>& rates, unsigned seed = 17) {
  const TrapLevel trap{PeakOrder::kFirst, 1.0, 1e12, 1, 1e6};
  GlobalFitDescription description;
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (double beta : rates) {
    test::SampledCurve curve = test::ModelCurve({trap}, 300.0, 460.0, 1.0, beta);
    const double top = *std::max_element(curve.signal.begin(), curve.signal.end());
    for (double& y : curve.signal) y += 0.01 * top * normal(random);
    description.curves.push_back({curve.temperaturesK, curve.signal, beta});
  }
  description.order = PeakOrder::kFirst;
  description.boltzmannEvPerK = kCodata2018.BoltzmannEvPerK();
  return description;
}

// Each curve on its own thermal background (heater and sample, Eb 1.5 eV,
// rising to 30 % of the peak at 560 K): fitted per curve beside the shared
// peak, which keeps its E and s; without it the rise bends the peak.
TEST(GlobalFit, EachCurveKeepsItsOwnBlackbodyBackground) {
  GlobalFitDescription description = OneTrap({1.0, 3.0});
  for (GlobalCurve& curve : description.curves) {
    const double top = *std::max_element(curve.intensities.begin(), curve.intensities.end());
    for (std::size_t i = 0; i < curve.temperaturesK.size(); ++i) {
      curve.intensities[i] +=
          0.3 * top * std::exp(1.5 / 8.617333262e-5 * (1.0 / 460.0 - 1.0 / curve.temperaturesK[i]));
    }
  }
  description.peakCount = 1;
  description.background = BackgroundKind::kBlackbody;
  const GlobalFitResult result = GlobalFit(description);
  description.background = BackgroundKind::kNone;
  const GlobalFitResult without = GlobalFit(description);
  ASSERT_TRUE(result.Usable()) << result.message;
  ASSERT_TRUE(without.Usable()) << without.message;
  ASSERT_EQ(result.peaks.size(), 1u);
  EXPECT_NEAR(result.peaks[0].energyEv, 1.0, 0.02);
  EXPECT_NEAR(result.peaks[0].log10Frequency, 12.0, 0.25);
  EXPECT_GT(std::fabs(without.peaks[0].energyEv - 1.0), std::fabs(result.peaks[0].energyEv - 1.0));
  EXPECT_EQ(result.parameterCount, 2 + 2 + 2 * 3);
  ASSERT_EQ(result.curves.size(), without.curves.size());
  for (std::size_t c = 0; c < result.curves.size(); ++c) {
    const GlobalCurveFit& curve = result.curves[c];
    ASSERT_EQ(curve.backgroundParameters.size(), 3u);
    EXPECT_NEAR(curve.backgroundParameters[2], 1.5, 0.15);  // Eb
    EXPECT_LT(curve.fomPercent, without.curves[c].fomPercent);
    // The background is part of the fit the curve shows.
    ASSERT_EQ(curve.curves.background.size(), curve.curves.fit.size());
    EXPECT_GT(curve.curves.background.back(), 0.2 * curve.curves.fit.back());
  }
}

TEST(GlobalFit, SharedEnergyAndFrequencyOfFourRatesAgreeWithTheHeatingRateMethod) {
  const GlobalFitDescription description = OneTrap({1.0, 2.0, 3.0, 4.0});
  const GlobalFitResult result = GlobalFit(description);
  ASSERT_EQ(result.status, FitStatus::kConverged) << result.message;
  ASSERT_EQ(result.peaks.size(), 1u);
  ASSERT_EQ(result.curves.size(), 4u);
  const GlobalPeak& p = result.peaks[0];
  EXPECT_NEAR(p.energyEv, 1.0, 0.01);
  EXPECT_NEAR(p.log10Frequency, 12.0, 0.1);
  ASSERT_TRUE(p.energySigmaEv && p.log10FrequencySigma);
  EXPECT_NEAR(p.energyEv, 1.0, 3.0 * *p.energySigmaEv);
  EXPECT_NEAR(p.log10Frequency, 12.0, 3.0 * *p.log10FrequencySigma);
  EXPECT_EQ(result.parameterCount, 2 + 4);

  // Each curve's Tm follows from the shared E and s and its own rate: the
  // model's own peak temperature.
  std::vector<PeakAtRate> peaks;
  for (const GlobalCurveFit& c : result.curves) {
    const ModelPeak truth = ModelPeakOf({PeakOrder::kFirst, 1.0, 1e12, 1, 1e6},
                                        {0.0, c.heatingRateKPerS}, kCodata2018);
    ASSERT_EQ(c.peaks.size(), 1u);
    EXPECT_NEAR(c.peaks[0].tmK, truth.peakTemperatureK, 0.3) << c.heatingRateKPerS;
    // Down to the noise: residual variance that of 1 % of the top.
    const double top = *std::max_element(c.curves.data.begin(), c.curves.data.end());
    EXPECT_NEAR(c.reducedChi2 / (1e-4 * top * top), 1.0, 0.25) << c.heatingRateKPerS;
    // The heating-rate method on each curve's own single fit.
    FitDescription one;
    one.temperaturesK = c.curves.temperaturesK;
    one.intensities = c.curves.data;
    one.order = PeakOrder::kFirst;
    one.peakCount = 1;
    const FitResult alone = FitCurve(one);
    ASSERT_TRUE(alone.Usable());
    peaks.push_back({c.heatingRateKPerS, alone.peaks[0].tmK});
  }
  const HeatingRateResult method = HeatingRateMethod(peaks, kCodata2018);
  ASSERT_TRUE(method.status.ok) << method.status.message;
  ASSERT_TRUE(method.activationEnergyErrorEv);
  // The two agree within their combined errors (and the method's are the
  // wider: it uses four temperatures, the fit every point).
  const double combined =
      std::hypot(*method.activationEnergyErrorEv, *p.energySigmaEv);
  EXPECT_NEAR(p.energyEv, method.activationEnergyEv, 3.0 * combined);
  EXPECT_LT(*p.energySigmaEv, *method.activationEnergyErrorEv);
  EXPECT_NEAR(p.log10Frequency, std::log10(method.frequencyFactorPerS),
              3.0 * std::hypot(*p.log10FrequencySigma,
                               *method.frequencyFactorErrorPerS / method.frequencyFactorPerS /
                                   std::log(10.0)));
}

// Second and general order share b too: noise-free curves of the forward
// model come back to its E, s and b.
TEST(GlobalFit, SharesTheOrderOfSecondAndGeneralOrderPeaks) {
  struct Case {
    PeakOrder fitOrder;
    PeakOrder modelOrder;
    double b;
  };
  for (const Case& testCase : {Case{PeakOrder::kSecond, PeakOrder::kSecond, 2.0},
                               Case{PeakOrder::kGeneral, PeakOrder::kGeneral, 1.5}}) {
    SCOPED_TRACE(testCase.b);
    const TrapLevel trap{testCase.modelOrder, 1.0, 1e12, testCase.b, 1e10};
    GlobalFitDescription description;
    for (double beta : {1.0, 2.0, 4.0}) {
      const test::SampledCurve curve = test::ModelCurve({trap}, 300.0, 500.0, 0.5, beta);
      description.curves.push_back({curve.temperaturesK, curve.signal, beta});
    }
    description.order = testCase.fitOrder;
    const GlobalFitResult result = GlobalFit(description);
    ASSERT_TRUE(result.Usable()) << result.message;
    ASSERT_EQ(result.peaks.size(), 1u);
    EXPECT_NEAR(result.peaks[0].energyEv, 1.0, 1e-3);
    EXPECT_NEAR(result.peaks[0].log10Frequency, 12.0, 0.01);
    EXPECT_NEAR(result.peaks[0].order, testCase.b, 1e-3);
    EXPECT_EQ(result.peaks[0].orderFree, testCase.fitOrder == PeakOrder::kGeneral);
  }
}

// OTOR and mixed order share R or α in b's place: noise-free forward curves
// at four rates come back to their E, s and R/α, each curve's Tm where the
// forward model puts it.
TEST(GlobalFit, SharesTheModelParameterOfOtorAndMixedOrderPeaks) {
  struct Case {
    const char* name;
    PeakOrder fitOrder;
    TrapModel model;
    double parameter;
    const char* key;
  };
  for (const Case& testCase :
       {Case{"OTOR R=0.3", PeakOrder::kOtor, TrapModel::kOtor, 0.3, "R"},
        Case{"mixed alpha=0.5", PeakOrder::kMixedOrder, TrapModel::kMixedOrder, 0.5, "alpha"}}) {
    SCOPED_TRACE(testCase.name);
    const ModelTrapLevel trap{testCase.model, 1.0, 1e12, 2e6, testCase.parameter};
    std::vector<double> temps;
    for (double t = 250.0; t <= 550.0; t += 1.0) temps.push_back(t);
    GlobalFitDescription description;
    std::vector<double> tms;
    for (double beta : {1.0, 2.0, 3.0, 4.0}) {
      const HeatingProgramme heating{0.0, beta};
      description.curves.push_back(
          {temps, ModelGlowCurve({&trap, 1}, heating, temps, kCodata2018), beta});
      tms.push_back(ModelPeakOf(trap, heating, kCodata2018).peakTemperatureK);
    }
    description.order = testCase.fitOrder;
    const GlobalFitResult result = GlobalFit(description);
    ASSERT_TRUE(result.Usable()) << result.message;
    ASSERT_EQ(result.peaks.size(), 1u);
    EXPECT_NEAR(result.peaks[0].energyEv, 1.0, 2e-3);
    EXPECT_NEAR(result.peaks[0].log10Frequency, 12.0, 0.02);
    ASSERT_TRUE(result.peaks[0].modelParameter);
    EXPECT_NEAR(*result.peaks[0].modelParameter, testCase.parameter, 0.01 * testCase.parameter);
    EXPECT_TRUE(result.peaks[0].modelParameterSigma);
    EXPECT_FALSE(result.peaks[0].orderFree);
    EXPECT_STREQ(PeakModelFor(testCase.fitOrder).fourthKey, testCase.key);
    ASSERT_EQ(result.curves.size(), tms.size());
    for (std::size_t i = 0; i < tms.size(); ++i) {
      ASSERT_EQ(result.curves[i].peaks.size(), 1u);
      EXPECT_NEAR(result.curves[i].peaks[0].tmK, tms[i], 0.05);
      EXPECT_GT(result.curves[i].r2, 0.9999);
    }
  }
}

TEST(GlobalFit, RefusesWhatItCannotTieTogether) {
  struct Case {
    const char* name;
    GlobalFitDescription description;
  };
  GlobalFitDescription single = OneTrap({1.0});
  GlobalFitDescription noRate = OneTrap({1.0, 2.0});
  noRate.curves[1].heatingRateKPerS = 0.0;
  GlobalFitDescription flat = OneTrap({1.0, 2.0});
  std::fill(flat.curves[1].intensities.begin(), flat.curves[1].intensities.end(), 1.0);
  GlobalFitDescription depths = OneTrap({1.0, 2.0});
  depths.order = PeakOrder::kGaussianDepths;
  for (const Case& testCase : {Case{"one curve", single}, Case{"no rate", noRate},
                               Case{"flat curve", flat}, Case{"distribution of depths", depths}}) {
    const GlobalFitResult result = GlobalFit(testCase.description);
    EXPECT_EQ(result.status, FitStatus::kRefused) << testCase.name;
    EXPECT_FALSE(result.message.empty()) << testCase.name;
  }
}

}  // namespace
}  // namespace tsc::analysis::fit
