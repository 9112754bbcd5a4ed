// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/methods/heating_rate_method.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "analysis/kinetics/kinetics_model.h"
#include "analysis/methods/line_fit.h"
#include "analysis/methods/peak_characteristics.h"
#include "tests/analysis/model_curves.h"
#include "text/analysis_texts.h"

namespace tsc::analysis {
namespace {

const double kRatesKPerS[] = {0.1, 0.5, 1, 5};

// With the models' exact peak temperatures the first-order line is exact:
// E and s come back to rounding, with standard errors near zero.
TEST(HeatingRateMethod, ExactPeaksOfFourRatesGiveEAndS) {
  const TrapLevel trap{PeakOrder::kFirst, 1.1, 3e11, 1, 1e10};
  std::vector<PeakAtRate> peaks;
  for (double beta : kRatesKPerS)
    peaks.push_back({beta, ModelPeakOf(trap, {0, beta}, kCodata2018).peakTemperatureK});
  const HeatingRateResult result = HeatingRateMethod(peaks, kCodata2018);
  ASSERT_TRUE(result.status.ok) << result.status.message;
  EXPECT_NEAR(result.activationEnergyEv, 1.1, 1e-9);
  EXPECT_NEAR(result.frequencyFactorPerS, 3e11, 1e-6 * 3e11);
  ASSERT_TRUE(result.activationEnergyErrorEv && result.frequencyFactorErrorPerS);
  EXPECT_LT(*result.activationEnergyErrorEv, 1e-9);
  EXPECT_LT(*result.frequencyFactorErrorPerS, 1e-6 * 3e11);
  EXPECT_EQ(result.curveCount, 4u);
}

// Curves sampled every kelvin at four rates, each peak read by the local
// fit: E within 1 % and s within a factor of 1.5.
TEST(HeatingRateMethod, SampledCurvesOfFourRates) {
  const TrapLevel trap{PeakOrder::kFirst, 1.0, 1e12, 1, 1e10};
  std::vector<PeakAtRate> peaks;
  for (double beta : kRatesKPerS) {
    const test::SampledCurve curve = test::ModelCurve({trap}, 250, 550, 1, beta);
    const PeakCharacteristics peak = AnalysePeak(curve.temperaturesK, curve.signal, {});
    ASSERT_TRUE(peak.status.ok);
    peaks.push_back({beta, peak.peakTemperatureK});
  }
  const HeatingRateResult result = HeatingRateMethod(peaks, kCodata2018);
  ASSERT_TRUE(result.status.ok) << result.status.message;
  EXPECT_NEAR(result.activationEnergyEv, 1.0, 0.01);
  EXPECT_GT(result.frequencyFactorPerS, 1e12 / 1.5);
  EXPECT_LT(result.frequencyFactorPerS, 1e12 * 1.5);
  // The errors reflect how far the four points stray from the line.
  ASSERT_TRUE(result.activationEnergyErrorEv);
  EXPECT_GT(*result.activationEnergyErrorEv, 0);
  EXPECT_LT(*result.activationEnergyErrorEv, 0.01);
}

// The standard errors follow the scatter: one peak moved by a kelvin gives
// the error of the straight line through (1/Tm, ln(Tm^2/beta)) times k (the
// line fit itself is checked against NIST's certified data), and moving it
// twice as far doubles the error.
TEST(HeatingRateMethod, ErrorsFollowTheScatter) {
  const TrapLevel trap{PeakOrder::kFirst, 1.0, 1e12, 1, 1e10};
  const auto movedBy = [&](double kelvin) {
    std::vector<PeakAtRate> peaks;
    for (double beta : kRatesKPerS)
      peaks.push_back({beta, ModelPeakOf(trap, {0, beta}, kCodata2018).peakTemperatureK});
    peaks[1].peakTemperatureK += kelvin;
    return peaks;
  };
  const std::vector<PeakAtRate> peaks = movedBy(1);
  const HeatingRateResult result = HeatingRateMethod(peaks, kCodata2018);
  ASSERT_TRUE(result.status.ok) << result.status.message;
  ASSERT_TRUE(result.activationEnergyErrorEv && result.frequencyFactorErrorPerS);

  std::vector<double> x, y;
  for (const auto& peak : peaks) {
    x.push_back(1 / peak.peakTemperatureK);
    y.push_back(std::log(peak.peakTemperatureK * peak.peakTemperatureK / peak.heatingRateKPerS));
  }
  const LineFit line = FitLine(x, y);
  const double k = kCodata2018.BoltzmannEvPerK();
  EXPECT_NEAR(result.activationEnergyEv, line.slope * k, 1e-12);
  EXPECT_NEAR(*result.activationEnergyErrorEv, line.slopeError * k, 1e-12);
  EXPECT_GT(*result.activationEnergyErrorEv, 0.005);
  EXPECT_GT(*result.frequencyFactorErrorPerS, 0.1 * result.frequencyFactorPerS);

  const HeatingRateResult twice = HeatingRateMethod(movedBy(2), kCodata2018);
  ASSERT_TRUE(twice.status.ok && twice.activationEnergyErrorEv);
  EXPECT_NEAR(*twice.activationEnergyErrorEv / *result.activationEnergyErrorEv, 2, 0.1);
}

// Standard errors need three distinct points: through two the line passes
// exactly, so a curve given twice once gave E "± 0". Without them the
// result says why.
struct ErrorsCase {
  const char* name;
  std::vector<double> ratesKPerS;  // each curve's rate; a rate twice is one curve twice
  std::size_t distinct;
  bool errors;
};

class HeatingRateErrors : public testing::TestWithParam<ErrorsCase> {};

TEST_P(HeatingRateErrors, OnlyFromThreeDistinctPoints) {
  const ErrorsCase& c = GetParam();
  const TrapLevel trap{PeakOrder::kFirst, 1.0, 1e12, 1, 1e10};
  std::vector<PeakAtRate> peaks;
  for (double beta : c.ratesKPerS) {
    // Tm rounded as a sampled curve would give it, so the points scatter.
    const double tm = std::round(ModelPeakOf(trap, {0, beta}, kCodata2018).peakTemperatureK * 10) / 10;
    peaks.push_back({beta, tm});
  }
  const HeatingRateResult result = HeatingRateMethod(peaks, kCodata2018);
  ASSERT_TRUE(result.status.ok) << result.status.message;
  EXPECT_NEAR(result.activationEnergyEv, 1.0, 0.02);
  EXPECT_EQ(result.curveCount, c.ratesKPerS.size());
  EXPECT_EQ(result.distinctPointCount, c.distinct);
  EXPECT_EQ(result.activationEnergyErrorEv.has_value(), c.errors);
  EXPECT_EQ(result.frequencyFactorErrorPerS.has_value(), c.errors);
  if (c.errors) {
    EXPECT_GT(*result.activationEnergyErrorEv, 0);
    EXPECT_FALSE(result.noErrorsReason.has_value());
  } else {
    const std::string reason = fmt::format(text::kRateErrorsNeedThree, c.distinct);
    EXPECT_EQ(result.noErrorsReason, std::optional<std::string>(reason));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeatingRateErrors,
    testing::Values(ErrorsCase{"TwoCurves", {0.5, 2}, 2, false},
                    ErrorsCase{"OneCurveGivenTwice", {0.5, 0.5, 2}, 2, false},
                    ErrorsCase{"EachCurveGivenTwice", {0.5, 2, 0.5, 2}, 2, false},
                    ErrorsCase{"ThreeCurves", {0.5, 1, 2}, 3, true},
                    ErrorsCase{"ThreeCurvesOneRepeated", {0.5, 1, 2, 2}, 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct RateRefusal {
  const char* name;
  std::vector<PeakAtRate> peaks;
  std::string message;
};

class HeatingRateRefusals : public testing::TestWithParam<RateRefusal> {};

TEST_P(HeatingRateRefusals, StatusWithMessage) {
  const HeatingRateResult result = HeatingRateMethod(GetParam().peaks, kCodata2018);
  EXPECT_FALSE(result.status.ok);
  EXPECT_EQ(result.status.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeatingRateRefusals,
    testing::Values(
        RateRefusal{"NoCurve", {}, "昇温速度法には 2 本以上の曲線が必要です（0 本）"},
        RateRefusal{"OneCurve", {{1, 400}}, "昇温速度法には 2 本以上の曲線が必要です（1 本）"},
        RateRefusal{"ZeroRate", {{1, 400}, {0, 410}}, text::kRateValuesInvalid},
        RateRefusal{"NegativeTemperature", {{1, 400}, {2, -410}}, text::kRateValuesInvalid},
        RateRefusal{"NaNTemperature", {{1, 400}, {2, std::nan("")}}, text::kRateValuesInvalid},
        RateRefusal{"OneTemperature", {{1, 400}, {2, 400}, {4, 400}}, text::kRatePeaksCoincide},
        // A faster heating that peaks lower has no positive energy.
        RateRefusal{"PeakFallsWithRate", {{1, 400}, {2, 390}}, text::kRateSlopeNotPositive},
        // A hundredfold rate moving the peak by a millikelvin: E some 36 keV.
        RateRefusal{"PeakHardlyMoves", {{0.01, 300}, {1, 300.001}}, text::kRateFactorOutOfRange}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tsc::analysis
