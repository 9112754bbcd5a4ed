// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed parameters, Poisson weights and robust losses of the peak fit.
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/fixed_parameters.h"
#include "analysis/fit/peak_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tsc::analysis::fit {
namespace {

constexpr double kK = 8.617333262e-5;

struct TruePeak {
  double tmK, im, energyEv, order;
};

// Two general-order peaks with Poisson noise, started a few kelvin off.
FitDescription TwoPeaks(unsigned seed = 3) {
  const std::vector<TruePeak> peaks = {{420.0, 6e3, 1.1, 1.3}, {460.0, 1e4, 1.4, 1.6}};
  FitDescription description;
  std::mt19937 random(seed);
  for (double t = 340.0; t <= 540.0; t += 1.0) {
    double y = 0.0;
    for (const TruePeak& peak : peaks)
      y += PeakIntensity(t, peak.tmK, peak.im, peak.energyEv, peak.order, kK);
    description.temperaturesK.push_back(t);
    description.intensities.push_back(
        static_cast<double>(std::poisson_distribution<long>(y)(random)));
  }
  description.order = PeakOrder::kGeneral;
  description.heatingRateKPerS = 1.0;
  description.startPeakTemperaturesK = {417.0, 463.0};
  return description;
}

const PeakFit& Peak(const FitResult& result, int number) {
  return result.peaks[static_cast<std::size_t>(number - 1)];
}

// The value of a named parameter of a fitted peak, and its standard error.
std::pair<double, std::optional<double>> Value(const PeakFit& peak, const std::string& name) {
  if (name == "Tm") return {peak.tmK, peak.tmSigmaK};
  if (name == "Im") return {peak.im, peak.imSigma};
  if (name == "E") return {peak.energyEv, peak.energySigmaEv};
  return {peak.order, peak.orderSigma};
}

TEST(FixedParameters, HoldTheirValuesWithoutErrorsAndCountOnlyFreeParameters) {
  const FitDescription base = TwoPeaks();
  const FitResult free = FitCurve(base);
  ASSERT_TRUE(free.Usable()) << free.message;
  ASSERT_EQ(free.parameterCount, 8);

  // Parameters held at the free fit's own values: the fit stays where it
  // was, so the residual is the same and each one lowers AIC by exactly 2
  // (a criterion that counted them would not move).
  struct Held {
    const char* name;
    int peak;
  };
  const std::vector<std::vector<Held>> cases = {
      {{"E", 2}}, {{"b", 1}, {"b", 2}}, {{"E", 1}, {"b", 2}}, {{"Tm", 1}, {"Im", 1}}};
  for (const auto& held : cases) {
    FitDescription description = base;
    std::string text;
    for (const Held& fixed : held) {
      description.fixedParameters.push_back(
          {fixed.name, fixed.peak, Value(Peak(free, fixed.peak), fixed.name).first});
      text += std::string(fixed.name) + "@" + std::to_string(fixed.peak) + " ";
    }
    SCOPED_TRACE(text);
    const FitResult result = FitCurve(description);
    ASSERT_TRUE(result.Usable()) << result.message;
    ASSERT_EQ(result.peaks.size(), 2u);
    EXPECT_EQ(result.parameterCount, 8 - static_cast<int>(held.size()));
    EXPECT_NEAR(result.aic, free.aic - 2.0 * static_cast<double>(held.size()), 0.01);
    EXPECT_NEAR(result.bic - free.bic, -std::log(201.0) * static_cast<double>(held.size()), 0.01);
    for (int number : {1, 2}) {
      const PeakFit& peak = Peak(result, number);
      for (const char* name : {"Tm", "Im", "E", "b"}) {
        bool isHeld = false;
        for (const Held& fixed : held)
          isHeld = isHeld || (fixed.peak == number && fixed.name == std::string(name));
        const bool marked = std::find(peak.fixedParameters.begin(), peak.fixedParameters.end(),
                                      name) != peak.fixedParameters.end();
        EXPECT_EQ(marked, isHeld) << name << number;
        const auto [value, sigma] = Value(peak, name);
        EXPECT_NEAR(value, Value(Peak(free, number), name).first,
                    1e-4 * std::fabs(value)) << name << number;
        // Only what is free has a standard error.
        EXPECT_EQ(sigma.has_value(), !isHeld) << name << number;
      }
    }
  }

  // Without a peak number every peak holds the value, wherever it fits best.
  FitDescription description = base;
  description.fixedParameters = {{"b", 0, 1.45}};
  const FitResult result = FitCurve(description);
  ASSERT_TRUE(result.Usable()) << result.message;
  EXPECT_EQ(result.parameterCount, 6);
  for (const PeakFit& peak : result.peaks) {
    EXPECT_EQ(peak.order, 1.45);
    EXPECT_FALSE(peak.orderSigma);
    EXPECT_TRUE(peak.energySigmaEv);
  }
  EXPECT_GT(result.aic, free.aic);  // the truth is b = 1.3 and 1.6
}

// The automatic peak count weighs each peak by its free parameters only:
// the chosen trial's BIC is the fit's own.
TEST(FixedParameters, AutomaticPeakCountCountsOnlyFreeParameters) {
  FitDescription description = TwoPeaks();
  description.startPeakTemperaturesK.clear();
  description.choosePeakCount = true;
  description.peakCount = 4;
  description.fixedParameters = {{"b", 0, 1.45}};
  const FitResult result = FitCurve(description);
  ASSERT_TRUE(result.Usable()) << result.message;
  ASSERT_FALSE(result.peakCountTrials.empty());
  int chosen = 0;
  for (const PeakCountTrial& trial : result.peakCountTrials) {
    if (!trial.chosen) continue;
    ++chosen;
    EXPECT_NEAR(trial.bic, result.bic, 1e-6 * std::fabs(result.bic));
  }
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(result.parameterCount, 3 * static_cast<int>(result.peaks.size()));
}

TEST(FixedParameters, BadNamesPeaksAndValuesAreRefusedWithAMessage) {
  struct Case {
    const char* fix;  // as --fix would give it
    std::vector<FixedParameter> fixed;
    PeakOrder order;
    const char* says;  // part of the message
  };
  for (const Case& testCase :
       {Case{"Q=1", {{"Q", 0, 1.0}}, PeakOrder::kGeneral, "Tm, Im, E, b"},
        Case{"b=1", {{"b", 0, 1.0}}, PeakOrder::kFirst, "Tm, Im, E）"},
        Case{"E@3=1", {{"E", 3, 1.0}}, PeakOrder::kGeneral, "1 から 2"},
        Case{"E=20", {{"E", 0, 20.0}}, PeakOrder::kGeneral, "20"},
        Case{"b@1=0.5", {{"b", 1, 0.5}}, PeakOrder::kGeneral, "0.5"},
        Case{"Tm@1=900", {{"Tm", 1, 900.0}}, PeakOrder::kGeneral, "900"},
        Case{"E=1.2,E@2=1.3", {{"E", 0, 1.2}, {"E", 2, 1.3}}, PeakOrder::kGeneral, "2 度"}}) {
    SCOPED_TRACE(testCase.fix);
    FitDescription description = TwoPeaks();
    description.order = testCase.order;
    description.fixedParameters = testCase.fixed;
    const auto refusal = CheckFixedParameters(description);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find(testCase.says), std::string::npos) << *refusal;
    const FitResult result = FitCurve(description);
    EXPECT_EQ(result.status, FitStatus::kRefused);
    EXPECT_EQ(result.message, *refusal);
  }
}

// One first-order peak with Gaussian noise, and the same with a few large
// spikes on its high-temperature side, which pull a least-squares E.
FitDescription OutlierCurve(bool spikes) {
  FitDescription description;
  std::mt19937 random(11);
  std::normal_distribution<double> noise(0.0, 50.0);
  for (double t = 380.0; t <= 520.0; t += 1.0) {
    double y = PeakIntensity(t, 450.0, 1e4, 1.2, 1.0, kK) + noise(random);
    if (spikes && (t == 466.0 || t == 470.0 || t == 474.0 || t == 478.0)) y += 3000.0;
    description.temperaturesK.push_back(t);
    description.intensities.push_back(y);
  }
  description.order = PeakOrder::kFirst;
  description.heatingRateKPerS = 1.0;
  description.peakCount = 1;
  return description;
}

TEST(RobustLoss, RecoversTheCleanEnergyDespiteOutliersWhereLeastSquaresDoesNot) {
  const FitResult clean = FitCurve(OutlierCurve(false));
  ASSERT_TRUE(clean.Usable()) << clean.message;
  struct Case {
    LossKind loss;
    Weighting weighting;
    bool recovers;
  };
  for (const Case& testCase : {Case{LossKind::kLinear, Weighting::kNone, false},
                               Case{LossKind::kHuber, Weighting::kNone, true},
                               Case{LossKind::kCauchy, Weighting::kNone, true},
                               Case{LossKind::kCauchy, Weighting::kPoisson, true}}) {
    SCOPED_TRACE(static_cast<int>(testCase.loss) * 10 + static_cast<int>(testCase.weighting));
    FitDescription description = OutlierCurve(true);
    description.loss = testCase.loss;
    description.weighting = testCase.weighting;
    const FitResult result = FitCurve(description);
    ASSERT_TRUE(result.Usable()) << result.message;
    ASSERT_EQ(result.peaks.size(), 1u);
    const double off = std::fabs(result.peaks[0].energyEv / clean.peaks[0].energyEv - 1.0);
    if (testCase.recovers) {
      EXPECT_LT(off, 0.005);
      ASSERT_TRUE(result.peaks[0].energySigmaEv);
    } else {
      EXPECT_GT(off, 0.02);
    }
  }
}

}  // namespace
}  // namespace tsc::analysis::fit
