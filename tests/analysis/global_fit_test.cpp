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
#include "analysis/heating_rate_method.h"
#include "analysis/kinetics_model.h"
#include "analysis/trap_models.h"
#include "model_curves.h"

namespace tsc::analysis::fit {
namespace {

// One first-order trap, E = 1.0 eV and s = 1e12 1/s, from the forward model
// at `rates`, with Gaussian noise of 1 % of each curve's top.
GlobalFitDescription OneTrap(const std::vector<double>& rates, unsigned seed = 17) {
  const TrapLevel trap{PeakOrder::kFirst, 1.0, 1e12, 1, 1e6};
  GlobalFitDescription d;
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (double beta : rates) {
    test::SampledCurve c = test::ModelCurve({trap}, 300.0, 460.0, 1.0, beta);
    const double top = *std::max_element(c.signal.begin(), c.signal.end());
    for (double& y : c.signal) y += 0.01 * top * normal(random);
    d.curves.push_back({c.temperaturesK, c.signal, beta});
  }
  d.order = PeakOrder::kFirst;
  d.boltzmannEvPerK = kCodata2018.BoltzmannEvPerK();
  return d;
}

TEST(GlobalFit, SharedEnergyAndFrequencyOfFourRatesAgreeWithTheHeatingRateMethod) {
  const GlobalFitDescription d = OneTrap({1.0, 2.0, 3.0, 4.0});
  const GlobalFitResult r = GlobalFit(d);
  ASSERT_EQ(r.status, FitStatus::kConverged) << r.message;
  ASSERT_EQ(r.peaks.size(), 1u);
  ASSERT_EQ(r.curves.size(), 4u);
  const GlobalPeak& p = r.peaks[0];
  EXPECT_NEAR(p.energyEv, 1.0, 0.01);
  EXPECT_NEAR(p.log10Frequency, 12.0, 0.1);
  ASSERT_TRUE(p.energySigmaEv && p.log10FrequencySigma);
  EXPECT_NEAR(p.energyEv, 1.0, 3.0 * *p.energySigmaEv);
  EXPECT_NEAR(p.log10Frequency, 12.0, 3.0 * *p.log10FrequencySigma);
  EXPECT_EQ(r.parameterCount, 2 + 4);

  // Each curve's Tm follows from the shared E and s and its own rate: the
  // model's own peak temperature.
  std::vector<PeakAtRate> peaks;
  for (const GlobalCurveFit& c : r.curves) {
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
  for (const Case& c : {Case{PeakOrder::kSecond, PeakOrder::kSecond, 2.0},
                        Case{PeakOrder::kGeneral, PeakOrder::kGeneral, 1.5}}) {
    SCOPED_TRACE(c.b);
    const TrapLevel trap{c.modelOrder, 1.0, 1e12, c.b, 1e10};
    GlobalFitDescription d;
    for (double beta : {1.0, 2.0, 4.0}) {
      const test::SampledCurve curve = test::ModelCurve({trap}, 300.0, 500.0, 0.5, beta);
      d.curves.push_back({curve.temperaturesK, curve.signal, beta});
    }
    d.order = c.fitOrder;
    const GlobalFitResult r = GlobalFit(d);
    ASSERT_TRUE(r.Usable()) << r.message;
    ASSERT_EQ(r.peaks.size(), 1u);
    EXPECT_NEAR(r.peaks[0].energyEv, 1.0, 1e-3);
    EXPECT_NEAR(r.peaks[0].log10Frequency, 12.0, 0.01);
    EXPECT_NEAR(r.peaks[0].order, c.b, 1e-3);
    EXPECT_EQ(r.peaks[0].orderFree, c.fitOrder == PeakOrder::kGeneral);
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
  for (const Case& c : {Case{"OTOR R=0.3", PeakOrder::kOtor, TrapModel::kOtor, 0.3, "R"},
                        Case{"mixed alpha=0.5", PeakOrder::kMixedOrder, TrapModel::kMixedOrder, 0.5,
                             "alpha"}}) {
    SCOPED_TRACE(c.name);
    const ModelTrapLevel trap{c.model, 1.0, 1e12, 2e6, c.parameter};
    std::vector<double> temps;
    for (double t = 250.0; t <= 550.0; t += 1.0) temps.push_back(t);
    GlobalFitDescription d;
    std::vector<double> tms;
    for (double beta : {1.0, 2.0, 3.0, 4.0}) {
      const HeatingProgramme heating{0.0, beta};
      d.curves.push_back({temps, ModelGlowCurve({&trap, 1}, heating, temps, kCodata2018), beta});
      tms.push_back(ModelPeakOf(trap, heating, kCodata2018).peakTemperatureK);
    }
    d.order = c.fitOrder;
    const GlobalFitResult r = GlobalFit(d);
    ASSERT_TRUE(r.Usable()) << r.message;
    ASSERT_EQ(r.peaks.size(), 1u);
    EXPECT_NEAR(r.peaks[0].energyEv, 1.0, 2e-3);
    EXPECT_NEAR(r.peaks[0].log10Frequency, 12.0, 0.02);
    ASSERT_TRUE(r.peaks[0].modelParameter);
    EXPECT_NEAR(*r.peaks[0].modelParameter, c.parameter, 0.01 * c.parameter);
    EXPECT_TRUE(r.peaks[0].modelParameterSigma);
    EXPECT_FALSE(r.peaks[0].orderFree);
    EXPECT_STREQ(PeakModelFor(c.fitOrder).fourthKey, c.key);
    ASSERT_EQ(r.curves.size(), tms.size());
    for (std::size_t i = 0; i < tms.size(); ++i) {
      ASSERT_EQ(r.curves[i].peaks.size(), 1u);
      EXPECT_NEAR(r.curves[i].peaks[0].tmK, tms[i], 0.05);
      EXPECT_GT(r.curves[i].r2, 0.9999);
    }
  }
}

TEST(GlobalFit, RefusesWhatItCannotTieTogether) {
  struct Case {
    const char* name;
    GlobalFitDescription d;
  };
  GlobalFitDescription single = OneTrap({1.0});
  GlobalFitDescription noRate = OneTrap({1.0, 2.0});
  noRate.curves[1].heatingRateKPerS = 0.0;
  GlobalFitDescription flat = OneTrap({1.0, 2.0});
  std::fill(flat.curves[1].intensities.begin(), flat.curves[1].intensities.end(), 1.0);
  GlobalFitDescription depths = OneTrap({1.0, 2.0});
  depths.order = PeakOrder::kGaussianDepths;
  for (const Case& c : {Case{"one curve", single}, Case{"no rate", noRate},
                        Case{"flat curve", flat}, Case{"distribution of depths", depths}}) {
    const GlobalFitResult r = GlobalFit(c.d);
    EXPECT_EQ(r.status, FitStatus::kRefused) << c.name;
    EXPECT_FALSE(r.message.empty()) << c.name;
  }
}

}  // namespace
}  // namespace tsc::analysis::fit
