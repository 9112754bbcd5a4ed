// SPDX-License-Identifier: GPL-3.0-or-later
// What cannot be fitted is refused with a message saying why; what fits
// badly comes back marked. Never an exception, never a NaN.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/fit/fit_curve.h"
#include "analysis/fit/peak_shape.h"
#include "text/fit_texts.h"

namespace tsc::analysis::fit {
namespace {

constexpr double kK = 8.617333262e-5;

// One first-order peak at 450 K on 300–600 K, 1 K apart.
FitDescription OnePeak() {
  FitDescription d;
  for (double t = 300.0; t <= 600.0; t += 1.0) {
    d.temperaturesK.push_back(t);
    d.intensities.push_back(PeakIntensity(t, 450.0, 1000.0, 1.2, 1.0, kK));
  }
  d.peakCount = 1;
  d.heatingRateKPerS = 1.0;
  return d;
}

void ExpectAllFinite(const FitResult& r) {
  for (double v : {r.fomPercent, r.r2, r.reducedChi2, r.seconds}) EXPECT_TRUE(std::isfinite(v));
  for (const PeakFit& p : r.peaks) {
    for (double v : {p.tmK, p.im, p.energyEv, p.order, p.area, p.share}) {
      EXPECT_TRUE(std::isfinite(v));
    }
    for (const auto& v : {p.tmSigmaK, p.imSigma, p.energySigmaEv, p.orderSigma, p.frequencyPerS,
                          p.frequencySigmaPerS}) {
      if (v) {
        EXPECT_TRUE(std::isfinite(*v));
      }
    }
  }
  for (const auto& series : {r.curves.fit, r.curves.residual, r.curves.background}) {
    for (double v : series) EXPECT_TRUE(std::isfinite(v));
  }
}

struct RefusalCase {
  const char* name;
  std::function<void(FitDescription&)> change;
  std::string message;
};

class FitRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FitRefusalTest, RefusedWithItsMessage) {
  FitDescription d = OnePeak();
  GetParam().change(d);
  const FitResult r = FitCurve(d);
  EXPECT_EQ(r.status, FitStatus::kRefused);
  EXPECT_FALSE(r.Usable());
  EXPECT_EQ(r.message, GetParam().message);
  EXPECT_TRUE(r.peaks.empty());
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    BadInput, FitRefusalTest,
    ::testing::Values(
        RefusalCase{"AllZero",
                    [](FitDescription& d) { d.intensities.assign(d.intensities.size(), 0.0); },
                    text::kFitFlatCurve},
        RefusalCase{"Constant",
                    [](FitDescription& d) { d.intensities.assign(d.intensities.size(), 42.0); },
                    text::kFitFlatCurve},
        RefusalCase{"AllNegative",
                    [](FitDescription& d) {
                      for (double& y : d.intensities) y = -1.0 - y;
                    },
                    text::kFitNegativeCurve},
        RefusalCase{"NegativeTscPolarity",
                    [](FitDescription& d) {
                      for (double& y : d.intensities) y *= -1e-12;
                    },
                    text::kFitNegativeCurve},
        RefusalCase{"HugeSignal",
                    [](FitDescription& d) {
                      for (double& y : d.intensities) y *= 1e300;
                    },
                    text::kFitSignalTooLarge},
        // Its squares would underflow: a residual variance of 0 beside a FOM of percents.
        RefusalCase{"TinySignal",
                    [](FitDescription& d) {
                      for (double& y : d.intensities) y *= 1e-303;
                    },
                    text::kFitSignalTooSmall},
        RefusalCase{"DenormalHeatingRate", [](FitDescription& d) { d.heatingRateKPerS = 1e-320; },
                    fmt::format(text::kFitBadHeatingRate, "9.99989e-321")},
        RefusalCase{"HugeHeatingRate", [](FitDescription& d) { d.heatingRateKPerS = 1e300 / 60; },
                    fmt::format(text::kFitBadHeatingRate, "1.66667e+298")},
        RefusalCase{"NoPeaks", [](FitDescription& d) { d.peakCount = 0; },
                    fmt::format(text::kFitNoPeaks, "15")},
        RefusalCase{"SixteenPeaks", [](FitDescription& d) { d.peakCount = 16; },
                    fmt::format(text::kFitNoPeaks, "15")},
        RefusalCase{"MorePeaksThanPointsCarry",
                    [](FitDescription& d) {
                      d.rangeLowK = 440.0;
                      d.rangeHighK = 460.0;
                      d.peakCount = 6;  // 21 points, 24 parameters
                    },
                    fmt::format(text::kFitTooFewPoints, "21", "24")},
        RefusalCase{"StartOutsideTheCurve",
                    [](FitDescription& d) {
                      d.startPeakTemperaturesK = {450.0, 700.0};
                    },
                    fmt::format(text::kFitStartOutside, "700", "300", "600")},
        RefusalCase{"RangeWithoutPoints",
                    [](FitDescription& d) {
                      d.rangeLowK = 700.0;
                      d.rangeHighK = 800.0;
                    },
                    fmt::format(text::kFitBadRange, "700", "800")},
        RefusalCase{"NaNIntensity", [](FitDescription& d) { d.intensities[10] = kNaN; },
                    fmt::format(text::kFitNotFinite, "11")},
        RefusalCase{"InfiniteTemperature",
                    [](FitDescription& d) { d.temperaturesK.back() = HUGE_VAL; },
                    fmt::format(text::kFitNotFinite, "301")},
        RefusalCase{"TemperaturesOutOfOrder",
                    [](FitDescription& d) { std::swap(d.temperaturesK[5], d.temperaturesK[6]); },
                    fmt::format(text::kFitNotIncreasing, "7")},
        RefusalCase{"TooFewPoints",
                    [](FitDescription& d) {
                      d.temperaturesK.resize(4);
                      d.intensities.resize(4);
                    },
                    fmt::format(text::kFitTooFewPoints, "4", "-")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitHardCases, IterationLimitGivesAMarkedUsableResult) {
  FitDescription d = OnePeak();
  d.startPeakTemperaturesK = {400.0};
  d.maxIterations = 1;
  const FitResult r = FitCurve(d);
  EXPECT_EQ(r.status, FitStatus::kNotConverged);
  EXPECT_TRUE(r.Usable());
  EXPECT_EQ(r.message, text::kFitNotConverged);
  ExpectAllFinite(r);
}

// A cancel asked before the fit or while it runs ends it with the cancelled
// message; a fit of many starts stops well before its last start.
TEST(FitHardCases, CancelStopsTheFit) {
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "before the fit" : "while it runs");
    FitDescription d = OnePeak();
    d.starts = 1000;
    auto flag = std::make_shared<std::atomic<bool>>(before);
    d.cancelRequested = flag;
    std::thread asker;
    if (!before) {
      // No wait before the store: wherever it lands among the thousand
      // starts, the fit must end cancelled and early.
      asker = std::thread([flag] { flag->store(true); });
    }
    const FitResult r = FitCurve(d);
    if (asker.joinable()) asker.join();
    EXPECT_EQ(r.status, FitStatus::kFailed);
    EXPECT_EQ(r.message, text::kFitCancelled);
    EXPECT_LT(r.startsTried, d.starts);
    if (before) {
      EXPECT_EQ(r.startsTried, 0);
    }
  }
}

TEST(FitHardCases, SurplusPeakVanishesOrIsMarked) {
  FitDescription d = OnePeak();
  d.order = PeakOrder::kGeneral;
  d.startPeakTemperaturesK = {450.0, 560.0};
  const FitResult r = FitCurve(d);
  ASSERT_TRUE(r.Usable()) << r.message;
  ExpectAllFinite(r);
  EXPECT_LT(r.fomPercent, 0.1);
  // The second peak has nothing to fit: it disappears, leaves the data's
  // range or merges with the first, and the result says so.
  EXPECT_FALSE(r.warnings.empty());
}

TEST(FitHardCases, ManyPeaksOnFewPointsStayFinite) {
  FitDescription d = OnePeak();
  d.order = PeakOrder::kGeneral;
  d.background = BackgroundKind::kExponential;
  d.rangeLowK = 400.0;
  d.rangeHighK = 480.0;
  d.startPeakTemperaturesK = {410, 420, 430, 440, 445, 450, 455, 460, 465, 470, 475, 478};
  d.starts = 3;
  const FitResult r = FitCurve(d);
  ASSERT_TRUE(r.Usable()) << r.message;
  ExpectAllFinite(r);
  EXPECT_FALSE(r.warnings.empty());
}

// Noise without a peak: the fit runs, stays finite and says that its peaks
// mean nothing (vanished, on a bound or without errors); the automatic
// count keeps to one peak.
TEST(FitHardCases, NoiseOnlyCurveIsFittedAndMarked) {
  FitDescription d = OnePeak();
  for (std::size_t i = 0; i < d.intensities.size(); ++i) {
    d.intensities[i] = static_cast<double>(i * 7919 % 13) - 6.0;
  }
  d.background = BackgroundKind::kLinear;
  for (const bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "--peaks auto" : "three hand-started peaks");
    FitDescription run = d;
    if (automatic) {
      run.choosePeakCount = true;
    } else {
      run.startPeakTemperaturesK = {350.0, 450.0, 550.0};
    }
    const FitResult r = FitCurve(run);
    ASSERT_TRUE(r.Usable()) << r.message;
    ExpectAllFinite(r);
    EXPECT_EQ(r.peaks.size(), automatic ? 1u : 3u);
    if (!automatic) {
      EXPECT_FALSE(r.warnings.empty());
    }
    // The noise's spread, not a peak's: R² near 0.
    EXPECT_LT(r.r2, 0.2);
  }
}

// The same description gives the same result to the last bit, on one
// machine or another: nothing is timed, nothing runs on another thread.
TEST(FitHardCases, RepeatedFitsAreIdentical) {
  FitDescription d = OnePeak();
  for (std::size_t i = 0; i < d.intensities.size(); ++i) {
    d.intensities[i] += PeakIntensity(d.temperaturesK[i], 500.0, 600.0, 1.6, 1.0, kK) +
                        static_cast<double>(i * 7919 % 13);
  }
  d.order = PeakOrder::kGeneral;
  d.choosePeakCount = true;
  d.starts = 3;
  const FitResult a = FitCurve(d);
  const FitResult b = FitCurve(d);
  ASSERT_TRUE(a.Usable()) << a.message;
  ASSERT_EQ(a.peaks.size(), b.peaks.size());
  EXPECT_EQ(a.fomPercent, b.fomPercent);
  EXPECT_EQ(a.bic, b.bic);
  EXPECT_EQ(a.residualEvaluations, b.residualEvaluations);
  EXPECT_EQ(a.curves.fit, b.curves.fit);
  for (std::size_t k = 0; k < a.peaks.size(); ++k) {
    EXPECT_EQ(a.peaks[k].tmK, b.peaks[k].tmK);
    EXPECT_EQ(a.peaks[k].energyEv, b.peaks[k].energyEv);
    EXPECT_EQ(a.peaks[k].order, b.peaks[k].order);
  }
}

// A fit that uses up its work stops and says so, with values to use with care.
TEST(FitHardCases, WorkLimitIsReportedAsReached) {
  FitDescription d = OnePeak();
  d.startPeakTemperaturesK = {400.0};
  d.maxModelValues = 3000.0;  // about ten evaluations of the 301 points
  const FitResult r = FitCurve(d);
  EXPECT_EQ(r.status, FitStatus::kNotConverged);
  EXPECT_TRUE(r.Usable());
  EXPECT_EQ(r.message, fmt::format(text::kFitWorkLimit, "3000"));
  EXPECT_GE(r.modelValues, 3000.0);
  ExpectAllFinite(r);
}

// A frequency factor beyond a double is said, not dropped.
TEST(FitHardCases, FrequencyFactorBeyondADoubleIsMarked) {
  FitDescription d = OnePeak();
  d.heatingRateKPerS = 1e30;
  const FitResult r = FitCurve(d);
  ASSERT_TRUE(r.Usable()) << r.message;
  ASSERT_EQ(r.peaks.size(), 1u);
  // 1.2 eV at 450 K with 1e30 K/s: s = 1e30·e^31/… is still a double.
  EXPECT_TRUE(r.peaks[0].frequencyPerS);
  FitDescription sharp;
  for (double t = 40.0; t <= 60.0; t += 0.05) {
    sharp.temperaturesK.push_back(t);
    sharp.intensities.push_back(PeakIntensity(t, 50.0, 1.0, 7.0, 1.0, kK));
  }
  sharp.peakCount = 1;
  sharp.order = PeakOrder::kFirst;
  sharp.heatingRateKPerS = 1.0;
  const FitResult s = FitCurve(sharp);
  ASSERT_TRUE(s.Usable()) << s.message;
  ASSERT_EQ(s.peaks.size(), 1u);
  EXPECT_FALSE(s.peaks[0].frequencyPerS);  // E/kTm = 1600: s = e^1600
  EXPECT_TRUE(s.peaks[0].frequencyOutOfRange);
  EXPECT_NE(std::find(s.warnings.begin(), s.warnings.end(),
                      fmt::format(text::kFitFrequencyOutOfRange, "1", "50")),
            s.warnings.end());
}

}  // namespace
}  // namespace tsc::analysis::fit
