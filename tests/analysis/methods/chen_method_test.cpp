// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/methods/chen_method.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/files/curve_file.h"
#include "analysis/kinetics/kinetics_model.h"
#include "tests/analysis/model_curves.h"
#include "text/analysis_texts.h"

namespace tsc::analysis {
namespace {

using test::ModelCurve;
using test::SampledCurve;

struct CoefficientCase {
  PeakWidth width;
  double mu, c, b;
};

// Chen's published values at the two named orders.
TEST(ChenMethod, CoefficientsAtFirstAndSecondOrder) {
  for (const CoefficientCase& k : {CoefficientCase{PeakWidth::kTau, 0.42, 1.51, 1.58},
                                   CoefficientCase{PeakWidth::kDelta, 0.42, 0.976, 0},
                                   CoefficientCase{PeakWidth::kOmega, 0.42, 2.52, 1},
                                   CoefficientCase{PeakWidth::kTau, 0.52, 1.81, 2.0},
                                   CoefficientCase{PeakWidth::kDelta, 0.52, 1.706, 0},
                                   CoefficientCase{PeakWidth::kOmega, 0.52, 3.54, 1}}) {
    const ChenCoefficients cb = ChenCoefficientsFor(k.width, k.mu);
    EXPECT_NEAR(cb.c, k.c, 1e-12) << static_cast<int>(k.width) << " at " << k.mu;
    EXPECT_NEAR(cb.b, k.b, 1e-12) << static_cast<int>(k.width) << " at " << k.mu;
  }
}

struct ChenCase {
  const char* name;
  PeakOrder order;
  double b, energyEv, factorPerS;
};

class ChenRoundTrip : public testing::TestWithParam<ChenCase> {};

// Curves of the models, sampled every kelvin, give back their energy. The
// method's own error, found with the models' exact widths, sets the bounds:
// over E/kTm from 21 to 35 E_tau is within 0.1 %, E_omega within 2.1 %, and
// E_delta within 3.3 % (its coefficient's slope in mu_g overshoots away from
// E/kTm = 27). The frequency factor lands within a factor of 2: an error of
// 1 % in E moves it by about a third.
TEST_P(ChenRoundTrip, RecoversTheEnergy) {
  const ChenCase& c = GetParam();
  const TrapLevel trap{c.order, c.energyEv, c.factorPerS, c.b, 1e10};
  const SampledCurve curve = ModelCurve({trap}, 200, 650, 1);
  const PeakCharacteristics peak = AnalysePeak(curve.temperaturesK, curve.signal, {});
  ASSERT_TRUE(peak.status.ok) << peak.status.message;
  const ChenResult result = ChenMethod(peak, 1.0, kCodata2018);
  ASSERT_TRUE(result.status.ok) << result.status.message;
  EXPECT_NEAR(result.energyTauEv, c.energyEv, 0.015 * c.energyEv);
  EXPECT_NEAR(result.energyDeltaEv, c.energyEv, 0.04 * c.energyEv);
  EXPECT_NEAR(result.energyOmegaEv, c.energyEv, 0.03 * c.energyEv);
  ASSERT_TRUE(result.frequencyFactorPerS.has_value());
  EXPECT_GT(*result.frequencyFactorPerS, c.factorPerS / 2);
  EXPECT_LT(*result.frequencyFactorPerS, c.factorPerS * 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChenRoundTrip,
    testing::Values(ChenCase{"FirstOrder", PeakOrder::kFirst, 1, 1.0, 1e12},
                    ChenCase{"FirstOrderShallow", PeakOrder::kFirst, 1, 0.6, 1e8},
                    ChenCase{"FirstOrderDeep", PeakOrder::kFirst, 1, 1.5, 1e14},
                    ChenCase{"SecondOrder", PeakOrder::kSecond, 2, 1.0, 1e12},
                    ChenCase{"GeneralOrder", PeakOrder::kGeneral, 1.5, 1.0, 1e12}),
    [](const auto& info) { return std::string(info.param.name); });

// The calculator's run of the default set (0.8 eV, h = 0.05, every 1 K).
TEST(ChenMethod, CalculatorsRunGivesItsEnergy) {
  const SampledCurve curve = test::CalculatorCurve();
  const PeakCharacteristics peak = AnalysePeak(curve.temperaturesK, curve.signal, {});
  const ChenResult result = ChenMethod(peak, 2.0 / 60, kClassicConstants);
  ASSERT_TRUE(result.status.ok) << result.status.message;
  for (double e : {result.energyTauEv, result.energyDeltaEv, result.energyOmegaEv})
    EXPECT_NEAR(e, 0.8, 0.03 * 0.8);
}

// The published reference: E about 1.182 eV. Read here: 1.1765, 1.1660 and
// 1.1822 eV with mu_g = 0.418 (the delta coefficient's slope in mu_g costs
// E_delta about 1.3 % against the 0.976 of mu_g = 0.42).
TEST(ChenMethod, Refglow001WithinTwoPercent) {
  const MeasuredCurve curve =
      ReadCurveFile(std::string(TSC_EXAMPLES_DIR) + "/glocanin/Refglow001.csv");
  const PeakCharacteristics peak = AnalysePeak(curve.temperaturesK, curve.signal, {});
  const ChenResult result = ChenMethod(peak, 1.0, kCodata2018);
  ASSERT_TRUE(result.status.ok) << result.status.message;
  EXPECT_NEAR(result.energyTauEv, 1.188, 0.02 * 1.188);
  EXPECT_NEAR(result.energyDeltaEv, 1.181, 0.02 * 1.181);
  EXPECT_NEAR(result.energyOmegaEv, 1.196, 0.02 * 1.196);
  for (double e : {result.energyTauEv, result.energyDeltaEv, result.energyOmegaEv})
    EXPECT_NEAR(e, 1.182, 0.02 * 1.182);
  EXPECT_EQ(result.kineticOrderB, 1);
}

TEST(ChenMethod, NeedsAPeak) {
  PeakCharacteristics failed;
  failed.status = AnalysisStatus::Failed("x");
  const ChenResult result = ChenMethod(failed, 1.0, kCodata2018);
  EXPECT_FALSE(result.status.ok);
  EXPECT_EQ(result.status.message, text::kChenNeedsPeak);

  PeakCharacteristics zeroWidth;
  zeroWidth.status = AnalysisStatus::Ok();
  zeroWidth.peakTemperatureK = 400;
  zeroWidth.tauK = 0;
  zeroWidth.deltaK = zeroWidth.omegaK = 10;
  EXPECT_EQ(ChenMethod(zeroWidth, 1.0, kCodata2018).status.message, text::kChenNeedsPeak);
}

// A peak far too wide for its temperature: the b term outweighs the width
// term and no positive energy comes out.
TEST(ChenMethod, TooWidePeakIsAStatus) {
  PeakCharacteristics wide;
  wide.status = AnalysisStatus::Ok();
  wide.peakTemperatureK = 300;
  wide.tauK = 150;
  wide.deltaK = 110;
  wide.omegaK = 260;
  wide.geometricFactor = wide.deltaK / wide.omegaK;
  const ChenResult result = ChenMethod(wide, 1.0, kCodata2018);
  EXPECT_FALSE(result.status.ok);
  EXPECT_EQ(result.status.message, text::kChenEnergyNotPositive);
  EXPECT_FALSE(result.frequencyFactorPerS.has_value());
}

TEST(ChenMethod, NoFrequencyFactorWithoutHeatingRate) {
  const SampledCurve curve = ModelCurve({{PeakOrder::kFirst, 1.0, 1e12, 1, 1e10}}, 250, 500, 1);
  const PeakCharacteristics peak = AnalysePeak(curve.temperaturesK, curve.signal, {});
  const ChenResult result = ChenMethod(peak, std::nullopt, kCodata2018);
  EXPECT_TRUE(result.status.ok);
  EXPECT_FALSE(result.frequencyFactorPerS.has_value());
}

}  // namespace
}  // namespace tsc::analysis
