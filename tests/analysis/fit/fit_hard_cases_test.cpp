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
#include "text/analysis_texts.h"
#include "text/fit_texts.h"

namespace tsc::analysis::fit {
namespace {

constexpr double kK = 8.617333262e-5;

// One first-order peak at 450 K on 300–600 K, 1 K apart.
FitDescription OnePeak() {
  FitDescription description;
  for (double t = 300.0; t <= 600.0; t += 1.0) {
    description.temperaturesK.push_back(t);
    description.intensities.push_back(PeakIntensity(t, 450.0, 1000.0, 1.2, 1.0, kK));
  }
  description.peakCount = 1;
  description.heatingRateKPerS = 1.0;
  return description;
}

void ExpectAllFinite(const FitResult& result) {
  for (double v : {result.fomPercent, result.r2, result.reducedChi2, result.seconds})
    EXPECT_TRUE(std::isfinite(v));
  for (const PeakFit& peak : result.peaks) {
    for (double v : {peak.tmK, peak.im, peak.energyEv, peak.order, peak.area, peak.share}) {
      EXPECT_TRUE(std::isfinite(v));
    }
    for (const auto& value : {peak.tmSigmaK, peak.imSigma, peak.energySigmaEv, peak.orderSigma,
                          peak.frequencyPerS, peak.frequencySigmaPerS}) {
      if (value) {
        EXPECT_TRUE(std::isfinite(*value));
      }
    }
  }
  for (const auto& series : {result.curves.fit, result.curves.residual, result.curves.background}) {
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
  FitDescription description = OnePeak();
  GetParam().change(description);
  const FitResult result = FitCurve(description);
  EXPECT_EQ(result.status, FitStatus::kRefused);
  EXPECT_FALSE(result.Usable());
  EXPECT_EQ(result.message, GetParam().message);
  EXPECT_TRUE(result.peaks.empty());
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
                    [](FitDescription& description) {
                      for (double& y : description.intensities) y = -1.0 - y;
                    },
                    text::kFitNegativeCurve},
        RefusalCase{"NegativeTscPolarity",
                    [](FitDescription& description) {
                      for (double& y : description.intensities) y *= -1e-12;
                    },
                    text::kFitNegativeCurve},
        RefusalCase{"HugeSignal",
                    [](FitDescription& description) {
                      for (double& y : description.intensities) y *= 1e300;
                    },
                    text::kFitSignalTooLarge},
        // Its squares would underflow: a residual variance of 0 beside a FOM of percents.
        RefusalCase{"TinySignal",
                    [](FitDescription& description) {
                      for (double& y : description.intensities) y *= 1e-303;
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
                    [](FitDescription& description) {
                      description.rangeLowK = 440.0;
                      description.rangeHighK = 460.0;
                      description.peakCount = 6;  // 21 points, 24 parameters
                    },
                    fmt::format(text::kFitTooFewPoints, "21", "24")},
        // The solver's memory is bounded by points × parameters, refused
        // before anything that large is allocated: 1 000 001 points, fifteen
        // general-order peaks of four parameters.
        RefusalCase{"MorePointsTimesParametersThanTheBound",
                    [](FitDescription& description) {
                      description.temperaturesK.clear();
                      description.intensities.clear();
                      for (int i = 0; i <= 1000000; ++i) {
                        const double t = 300.0 + 3e-4 * i;
                        description.temperaturesK.push_back(t);
                        description.intensities.push_back(
                            PeakIntensity(t, 450.0, 1000.0, 1.2, 1.0, kK));
                      }
                      description.peakCount = 15;
                    },
                    fmt::format(text::kFitTooLarge, "1000001", "60", "60000060", "60000000")},
        RefusalCase{"StartOutsideTheCurve",
                    [](FitDescription& description) {
                      description.startPeakTemperaturesK = {450.0, 700.0};
                    },
                    fmt::format(text::kFitStartOutside, "700", "300", "600")},
        RefusalCase{"RangeWithoutPoints",
                    [](FitDescription& description) {
                      description.rangeLowK = 700.0;
                      description.rangeHighK = 800.0;
                    },
                    fmt::format(text::kFitBadRange, "700", "800")},
        RefusalCase{"RangeInverted",
                    [](FitDescription& d) {
                      d.rangeLowK = 500.0;
                      d.rangeHighK = 400.0;
                    },
                    text::kRangeInvalid},
        // One end given: the points run on to the curve's other end, the
        // given one included (590–600 K and 300–310 K, 11 points each; a
        // rising line where the peak has died away).
        RefusalCase{"RangeLowEndOnly",
                    [](FitDescription& d) {
                      d.intensities.assign(d.temperaturesK.begin(), d.temperaturesK.end());
                      d.rangeLowK = 590.0;
                      d.peakCount = 6;
                    },
                    fmt::format(text::kFitTooFewPoints, "11", "24")},
        RefusalCase{"RangeHighEndOnly",
                    [](FitDescription& d) {
                      d.rangeHighK = 310.0;
                      d.peakCount = 6;
                    },
                    fmt::format(text::kFitTooFewPoints, "11", "24")},
        // The absent end is named as the curve's own.
        RefusalCase{"RangeLowEndOnlyBeyondTheCurve", [](FitDescription& d) { d.rangeLowK = 597.0; },
                    fmt::format(text::kFitBadRange, "597", "600")},
        RefusalCase{"RangeHighEndOnlyBelowTheCurve", [](FitDescription& d) { d.rangeHighK = 303.0; },
                    fmt::format(text::kFitBadRange, "300", "303")},
        // A NaN end holds no point, alone or beside a real end.
        RefusalCase{"RangeLowEndNaN", [](FitDescription& d) { d.rangeLowK = kNaN; },
                    fmt::format(text::kFitBadRange, "nan", "600")},
        RefusalCase{"RangeHighEndNaN",
                    [](FitDescription& d) {
                      d.rangeLowK = 400.0;
                      d.rangeHighK = kNaN;
                    },
                    text::kRangeInvalid},
        RefusalCase{"NaNIntensity", [](FitDescription& d) { d.intensities[10] = kNaN; },
                    fmt::format(text::kFitNotFinite, "11")},
        RefusalCase{"InfiniteTemperature",
                    [](FitDescription& d) { d.temperaturesK.back() = HUGE_VAL; },
                    fmt::format(text::kFitNotFinite, "301")},
        RefusalCase{"LengthsDiffer", [](FitDescription& d) { d.intensities.pop_back(); },
                    fmt::format(text::kFitBadOption, "temperaturesK / intensities")},
        // The fit words a temperature of 0 K as it words a NaN.
        RefusalCase{"ZeroKelvin", [](FitDescription& d) { d.temperaturesK.front() = 0.0; },
                    fmt::format(text::kFitNotFinite, "1")},
        RefusalCase{"TemperaturesOutOfOrder",
                    [](FitDescription& d) { std::swap(d.temperaturesK[5], d.temperaturesK[6]); },
                    fmt::format(text::kFitNotIncreasing, "7")},
        RefusalCase{"TooFewPoints",
                    [](FitDescription& description) {
                      description.temperaturesK.resize(4);
                      description.intensities.resize(4);
                    },
                    fmt::format(text::kFitTooFewPoints, "4", "-")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitHardCases, IterationLimitGivesAMarkedUsableResult) {
  FitDescription description = OnePeak();
  description.startPeakTemperaturesK = {400.0};
  description.maxIterations = 1;
  const FitResult result = FitCurve(description);
  EXPECT_EQ(result.status, FitStatus::kNotConverged);
  EXPECT_TRUE(result.Usable());
  EXPECT_EQ(result.message, text::kFitNotConverged);
  ExpectAllFinite(result);
}

// A cancel asked before the fit or while it runs ends it with the cancelled
// message; a fit of many starts stops well before its last start.
TEST(FitHardCases, CancelStopsTheFit) {
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "before the fit" : "while it runs");
    FitDescription description = OnePeak();
    description.starts = 1000;
    auto flag = std::make_shared<std::atomic<bool>>(before);
    description.cancelRequested = flag;
    std::thread asker;
    if (!before) {
      // No wait before the store: wherever it lands among the thousand
      // starts, the fit must end cancelled and early.
      asker = std::thread([flag] { flag->store(true); });
    }
    const FitResult result = FitCurve(description);
    if (asker.joinable()) asker.join();
    EXPECT_EQ(result.status, FitStatus::kFailed);
    EXPECT_EQ(result.message, text::kFitCancelled);
    EXPECT_LT(result.startsTried, description.starts);
    if (before) {
      EXPECT_EQ(result.startsTried, 0);
    }
  }
}

TEST(FitHardCases, SurplusPeakVanishesOrIsMarked) {
  FitDescription description = OnePeak();
  description.order = PeakOrder::kGeneral;
  description.startPeakTemperaturesK = {450.0, 560.0};
  const FitResult result = FitCurve(description);
  ASSERT_TRUE(result.Usable()) << result.message;
  ExpectAllFinite(result);
  EXPECT_LT(result.fomPercent, 0.1);
  // The second peak has nothing to fit: it disappears, leaves the data's
  // range or merges with the first, and the result says so.
  EXPECT_FALSE(result.warnings.empty());
}

TEST(FitHardCases, ManyPeaksOnFewPointsStayFinite) {
  FitDescription description = OnePeak();
  description.order = PeakOrder::kGeneral;
  description.background = BackgroundKind::kExponential;
  description.rangeLowK = 400.0;
  description.rangeHighK = 480.0;
  description.startPeakTemperaturesK = {410, 420, 430, 440, 445, 450, 455, 460, 465, 470, 475, 478};
  description.starts = 3;
  const FitResult result = FitCurve(description);
  ASSERT_TRUE(result.Usable()) << result.message;
  ExpectAllFinite(result);
  EXPECT_FALSE(result.warnings.empty());
}

// Noise without a peak: the fit runs, stays finite and says that its peaks
// mean nothing (vanished, on a bound or without errors); the automatic
// count keeps to one peak.
TEST(FitHardCases, NoiseOnlyCurveIsFittedAndMarked) {
  FitDescription description = OnePeak();
  for (std::size_t i = 0; i < description.intensities.size(); ++i) {
    description.intensities[i] = static_cast<double>(i * 7919 % 13) - 6.0;
  }
  description.background = BackgroundKind::kLinear;
  for (const bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "--peaks auto" : "three hand-started peaks");
    FitDescription run = description;
    if (automatic) {
      run.choosePeakCount = true;
    } else {
      run.startPeakTemperaturesK = {350.0, 450.0, 550.0};
    }
    const FitResult result = FitCurve(run);
    ASSERT_TRUE(result.Usable()) << result.message;
    ExpectAllFinite(result);
    // Hand-started peaks that flatten into the noise are taken into the
    // background rather than reported as traps.
    if (automatic) {
      EXPECT_EQ(result.peaks.size(), 1u);
    } else {
      EXPECT_GE(result.peaks.size(), 1u);
      EXPECT_LE(result.peaks.size(), 3u);
    }
    if (!automatic) {
      EXPECT_FALSE(result.warnings.empty());
    }
    // The noise's spread, not a peak's: R² near 0.
    EXPECT_LT(result.r2, 0.2);
  }
}

// The same description gives the same result to the last bit, on one
// machine or another: nothing is timed, nothing runs on another thread.
TEST(FitHardCases, RepeatedFitsAreIdentical) {
  FitDescription description = OnePeak();
  for (std::size_t i = 0; i < description.intensities.size(); ++i) {
    description.intensities[i] +=
        PeakIntensity(description.temperaturesK[i], 500.0, 600.0, 1.6, 1.0, kK) +
        static_cast<double>(i * 7919 % 13);
  }
  description.order = PeakOrder::kGeneral;
  description.choosePeakCount = true;
  description.starts = 3;
  const FitResult result = FitCurve(description);
  const FitResult fit = FitCurve(description);
  ASSERT_TRUE(result.Usable()) << result.message;
  ASSERT_EQ(result.peaks.size(), fit.peaks.size());
  EXPECT_EQ(result.fomPercent, fit.fomPercent);
  EXPECT_EQ(result.bic, fit.bic);
  EXPECT_EQ(result.residualEvaluations, fit.residualEvaluations);
  EXPECT_EQ(result.curves.fit, fit.curves.fit);
  for (std::size_t k = 0; k < result.peaks.size(); ++k) {
    EXPECT_EQ(result.peaks[k].tmK, fit.peaks[k].tmK);
    EXPECT_EQ(result.peaks[k].energyEv, fit.peaks[k].energyEv);
    EXPECT_EQ(result.peaks[k].order, fit.peaks[k].order);
  }
}

// A fit that uses up its work stops and says so, with values to use with care.
TEST(FitHardCases, WorkLimitIsReportedAsReached) {
  FitDescription description = OnePeak();
  description.startPeakTemperaturesK = {400.0};
  description.maxModelValues = 3000.0;  // about ten evaluations of the 301 points
  const FitResult result = FitCurve(description);
  EXPECT_EQ(result.status, FitStatus::kNotConverged);
  EXPECT_TRUE(result.Usable());
  EXPECT_EQ(result.message, fmt::format(text::kFitWorkLimit, "3000"));
  EXPECT_GE(result.modelValues, 3000.0);
  ExpectAllFinite(result);
}

// A frequency factor beyond a double is said, not dropped.
TEST(FitHardCases, FrequencyFactorBeyondADoubleIsMarked) {
  FitDescription description = OnePeak();
  description.heatingRateKPerS = 1e30;
  const FitResult result = FitCurve(description);
  ASSERT_TRUE(result.Usable()) << result.message;
  ASSERT_EQ(result.peaks.size(), 1u);
  // 1.2 eV at 450 K with 1e30 K/s: s = 1e30·e^31/… is still a double.
  EXPECT_TRUE(result.peaks[0].frequencyPerS);
  FitDescription sharp;
  for (double t = 40.0; t <= 60.0; t += 0.05) {
    sharp.temperaturesK.push_back(t);
    sharp.intensities.push_back(PeakIntensity(t, 50.0, 1.0, 7.0, 1.0, kK));
  }
  sharp.peakCount = 1;
  sharp.order = PeakOrder::kFirst;
  sharp.heatingRateKPerS = 1.0;
  const FitResult sharpResult = FitCurve(sharp);
  ASSERT_TRUE(sharpResult.Usable()) << sharpResult.message;
  ASSERT_EQ(sharpResult.peaks.size(), 1u);
  EXPECT_FALSE(sharpResult.peaks[0].frequencyPerS);  // E/kTm = 1600: s = e^1600
  EXPECT_TRUE(sharpResult.peaks[0].frequencyOutOfRange);
  EXPECT_NE(std::find(sharpResult.warnings.begin(), sharpResult.warnings.end(),
                      fmt::format(text::kFitFrequencyOutOfRange, "1", "50")),
            sharpResult.warnings.end());
}

}  // namespace
}  // namespace tsc::analysis::fit
