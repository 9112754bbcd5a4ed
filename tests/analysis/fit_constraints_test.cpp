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
  FitDescription d;
  std::mt19937 random(seed);
  for (double t = 340.0; t <= 540.0; t += 1.0) {
    double y = 0.0;
    for (const TruePeak& p : peaks) y += PeakIntensity(t, p.tmK, p.im, p.energyEv, p.order, kK);
    d.temperaturesK.push_back(t);
    d.intensities.push_back(static_cast<double>(std::poisson_distribution<long>(y)(random)));
  }
  d.order = PeakOrder::kGeneral;
  d.heatingRateKPerS = 1.0;
  d.startPeakTemperaturesK = {417.0, 463.0};
  return d;
}

std::vector<FixedParameter> Read(const std::string& text) {
  std::vector<FixedParameter> fixed;
  const auto refusal = ReadFixedParameters(text, fixed);
  EXPECT_FALSE(refusal) << text << ": " << refusal.value_or("");
  return fixed;
}

const PeakFit& Peak(const FitResult& r, int number) { return r.peaks[static_cast<std::size_t>(number - 1)]; }

// The value of a named parameter of a fitted peak, and its standard error.
std::pair<double, std::optional<double>> Value(const PeakFit& p, const std::string& name) {
  if (name == "Tm") return {p.tmK, p.tmSigmaK};
  if (name == "Im") return {p.im, p.imSigma};
  if (name == "E") return {p.energyEv, p.energySigmaEv};
  return {p.order, p.orderSigma};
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
    FitDescription d = base;
    std::string text;
    for (const Held& h : held) {
      d.fixedParameters.push_back({h.name, h.peak, Value(Peak(free, h.peak), h.name).first});
      text += std::string(h.name) + "@" + std::to_string(h.peak) + " ";
    }
    SCOPED_TRACE(text);
    const FitResult r = FitCurve(d);
    ASSERT_TRUE(r.Usable()) << r.message;
    ASSERT_EQ(r.peaks.size(), 2u);
    EXPECT_EQ(r.parameterCount, 8 - static_cast<int>(held.size()));
    EXPECT_NEAR(r.aic, free.aic - 2.0 * static_cast<double>(held.size()), 0.01);
    EXPECT_NEAR(r.bic - free.bic, -std::log(201.0) * static_cast<double>(held.size()), 0.01);
    for (int number : {1, 2}) {
      const PeakFit& p = Peak(r, number);
      for (const char* name : {"Tm", "Im", "E", "b"}) {
        bool isHeld = false;
        for (const Held& h : held) isHeld = isHeld || (h.peak == number && h.name == std::string(name));
        const bool marked = std::find(p.fixedParameters.begin(), p.fixedParameters.end(), name) !=
                            p.fixedParameters.end();
        EXPECT_EQ(marked, isHeld) << name << number;
        const auto [value, sigma] = Value(p, name);
        EXPECT_NEAR(value, Value(Peak(free, number), name).first,
                    1e-4 * std::fabs(value)) << name << number;
        // Only what is free has a standard error.
        EXPECT_EQ(sigma.has_value(), !isHeld) << name << number;
      }
    }
  }

  // Without a peak number every peak holds the value, wherever it fits best.
  FitDescription d = base;
  d.fixedParameters = Read("b=1.45");
  const FitResult r = FitCurve(d);
  ASSERT_TRUE(r.Usable()) << r.message;
  EXPECT_EQ(r.parameterCount, 6);
  for (const PeakFit& p : r.peaks) {
    EXPECT_EQ(p.order, 1.45);
    EXPECT_FALSE(p.orderSigma);
    EXPECT_TRUE(p.energySigmaEv);
  }
  EXPECT_GT(r.aic, free.aic);  // the truth is b = 1.3 and 1.6
}

// The automatic peak count weighs each peak by its free parameters only:
// the chosen trial's BIC is the fit's own.
TEST(FixedParameters, AutomaticPeakCountCountsOnlyFreeParameters) {
  FitDescription d = TwoPeaks();
  d.startPeakTemperaturesK.clear();
  d.choosePeakCount = true;
  d.peakCount = 4;
  d.fixedParameters = Read("b=1.45");
  const FitResult r = FitCurve(d);
  ASSERT_TRUE(r.Usable()) << r.message;
  ASSERT_FALSE(r.peakCountTrials.empty());
  int chosen = 0;
  for (const PeakCountTrial& trial : r.peakCountTrials) {
    if (!trial.chosen) continue;
    ++chosen;
    EXPECT_NEAR(trial.bic, r.bic, 1e-6 * std::fabs(r.bic));
  }
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(r.parameterCount, 3 * static_cast<int>(r.peaks.size()));
}

TEST(FixedParameters, BadNamesPeaksAndValuesAreRefusedWithAMessage) {
  struct Case {
    const char* fix;
    PeakOrder order;
    const char* says;  // part of the message
  };
  for (const Case& c : {Case{"Q=1", PeakOrder::kGeneral, "Tm, Im, E, b"},
                        Case{"b=1", PeakOrder::kFirst, "Tm, Im, E）"},
                        Case{"E@3=1", PeakOrder::kGeneral, "1 から 2"},
                        Case{"E=20", PeakOrder::kGeneral, "20"},
                        Case{"b@1=0.5", PeakOrder::kGeneral, "0.5"},
                        Case{"Tm@1=900", PeakOrder::kGeneral, "900"},
                        Case{"E=1.2,E@2=1.3", PeakOrder::kGeneral, "2 度"}}) {
    SCOPED_TRACE(c.fix);
    FitDescription d = TwoPeaks();
    d.order = c.order;
    d.fixedParameters = Read(c.fix);
    const auto refusal = CheckFixedParameters(d);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find(c.says), std::string::npos) << *refusal;
    const FitResult r = FitCurve(d);
    EXPECT_EQ(r.status, FitStatus::kRefused);
    EXPECT_EQ(r.message, *refusal);
  }
  for (const char* text : {"E", "E=", "=1", "E@0=1", "E@x=1", "E=1.2.3", "E=inf", "b=1,"}) {
    std::vector<FixedParameter> fixed;
    const auto refusal = ReadFixedParameters(text, fixed);
    ASSERT_TRUE(refusal) << text;
    EXPECT_NE(refusal->find("--fix"), std::string::npos);
  }
}

// One first-order peak with Gaussian noise, and the same with a few large
// spikes on its high-temperature side, which pull a least-squares E.
FitDescription OutlierCurve(bool spikes) {
  FitDescription d;
  std::mt19937 random(11);
  std::normal_distribution<double> noise(0.0, 50.0);
  for (double t = 380.0; t <= 520.0; t += 1.0) {
    double y = PeakIntensity(t, 450.0, 1e4, 1.2, 1.0, kK) + noise(random);
    if (spikes && (t == 466.0 || t == 470.0 || t == 474.0 || t == 478.0)) y += 3000.0;
    d.temperaturesK.push_back(t);
    d.intensities.push_back(y);
  }
  d.order = PeakOrder::kFirst;
  d.heatingRateKPerS = 1.0;
  d.peakCount = 1;
  return d;
}

TEST(RobustLoss, RecoversTheCleanEnergyDespiteOutliersWhereLeastSquaresDoesNot) {
  const FitResult clean = FitCurve(OutlierCurve(false));
  ASSERT_TRUE(clean.Usable()) << clean.message;
  struct Case {
    LossKind loss;
    Weighting weighting;
    bool recovers;
  };
  for (const Case& c : {Case{LossKind::kLinear, Weighting::kNone, false},
                        Case{LossKind::kHuber, Weighting::kNone, true},
                        Case{LossKind::kCauchy, Weighting::kNone, true},
                        Case{LossKind::kCauchy, Weighting::kPoisson, true}}) {
    SCOPED_TRACE(static_cast<int>(c.loss) * 10 + static_cast<int>(c.weighting));
    FitDescription d = OutlierCurve(true);
    d.loss = c.loss;
    d.weighting = c.weighting;
    const FitResult r = FitCurve(d);
    ASSERT_TRUE(r.Usable()) << r.message;
    ASSERT_EQ(r.peaks.size(), 1u);
    const double off = std::fabs(r.peaks[0].energyEv / clean.peaks[0].energyEv - 1.0);
    if (c.recovers) {
      EXPECT_LT(off, 0.005);
      ASSERT_TRUE(r.peaks[0].energySigmaEv);
    } else {
      EXPECT_GT(off, 0.02);
    }
  }
}

}  // namespace
}  // namespace tsc::analysis::fit
