// What cannot be fitted is refused with a message saying why; what fits
// badly comes back marked. Never an exception, never a NaN.
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/peak_shape.h"
#include "analysis/message_fill.h"
#include "text/fit_texts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <functional>
#include <limits>
#include <string>
#include <vector>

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
  EXPECT_EQ(r.status, FitStatus::Refused);
  EXPECT_FALSE(r.usable());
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
                    text::kFitFlatCurve},
        RefusalCase{"HugeSignal",
                    [](FitDescription& d) {
                      for (double& y : d.intensities) y *= 1e300;
                    },
                    text::kFitSignalTooLarge},
        RefusalCase{"NoPeaks", [](FitDescription& d) { d.peakCount = 0; },
                    FillMessage(text::kFitNoPeaks, {"15"})},
        RefusalCase{"SixteenPeaks", [](FitDescription& d) { d.peakCount = 16; },
                    FillMessage(text::kFitNoPeaks, {"15"})},
        RefusalCase{"MorePeaksThanPointsCarry",
                    [](FitDescription& d) {
                      d.rangeLowK = 440.0;
                      d.rangeHighK = 460.0;
                      d.peakCount = 6;  // 21 points, 24 parameters
                    },
                    FillMessage(text::kFitTooFewPoints, {"21", "24"})},
        RefusalCase{"MorePeaksThanFound", [](FitDescription& d) { d.peakCount = 3; },
                    FillMessage(text::kFitPeaksNotFound, {"1", "3"})},
        RefusalCase{"StartOutsideTheCurve",
                    [](FitDescription& d) { d.startPeakTemperaturesK = {450.0, 700.0}; },
                    FillMessage(text::kFitStartOutside, {"700", "300", "600"})},
        RefusalCase{"RangeWithoutPoints",
                    [](FitDescription& d) {
                      d.rangeLowK = 700.0;
                      d.rangeHighK = 800.0;
                    },
                    FillMessage(text::kFitBadRange, {"700", "800"})},
        RefusalCase{"NaNIntensity", [](FitDescription& d) { d.intensities[10] = kNaN; },
                    FillMessage(text::kFitNotFinite, {"11"})},
        RefusalCase{"InfiniteTemperature",
                    [](FitDescription& d) { d.temperaturesK.back() = HUGE_VAL; },
                    FillMessage(text::kFitNotFinite, {"301"})},
        RefusalCase{"TemperaturesOutOfOrder",
                    [](FitDescription& d) { std::swap(d.temperaturesK[5], d.temperaturesK[6]); },
                    FillMessage(text::kFitNotIncreasing, {"7"})},
        RefusalCase{"TooFewPoints",
                    [](FitDescription& d) {
                      d.temperaturesK.resize(4);
                      d.intensities.resize(4);
                    },
                    FillMessage(text::kFitTooFewPoints, {"4", "-"})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitHardCases, IterationLimitGivesAMarkedUsableResult) {
  FitDescription d = OnePeak();
  d.startPeakTemperaturesK = {400.0};
  d.maxIterations = 1;
  const FitResult r = FitCurve(d);
  EXPECT_EQ(r.status, FitStatus::NotConverged);
  EXPECT_TRUE(r.usable());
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
      asker = std::thread([flag] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        flag->store(true);
      });
    }
    const FitResult r = FitCurve(d);
    if (asker.joinable()) asker.join();
    EXPECT_EQ(r.status, FitStatus::Failed);
    EXPECT_EQ(r.message, text::kFitCancelled);
    EXPECT_LT(r.startsTried, d.starts);
    if (before) {
      EXPECT_EQ(r.startsTried, 0);
    }
  }
}

TEST(FitHardCases, SurplusPeakVanishesOrIsMarked) {
  FitDescription d = OnePeak();
  d.order = PeakOrder::General;
  d.startPeakTemperaturesK = {450.0, 560.0};
  const FitResult r = FitCurve(d);
  ASSERT_TRUE(r.usable()) << r.message;
  ExpectAllFinite(r);
  EXPECT_LT(r.fomPercent, 0.1);
  // The second peak has nothing to fit: it disappears, leaves the data's
  // range or merges with the first, and the result says so.
  EXPECT_FALSE(r.warnings.empty());
}

TEST(FitHardCases, ManyPeaksOnFewPointsStayFinite) {
  FitDescription d = OnePeak();
  d.order = PeakOrder::General;
  d.background = BackgroundKind::Exponential;
  d.rangeLowK = 400.0;
  d.rangeHighK = 480.0;
  d.startPeakTemperaturesK = {410, 420, 430, 440, 445, 450, 455, 460, 465, 470, 475, 478};
  d.starts = 3;
  const FitResult r = FitCurve(d);
  ASSERT_TRUE(r.usable()) << r.message;
  ExpectAllFinite(r);
  EXPECT_FALSE(r.warnings.empty());
}

TEST(FitHardCases, NoisyNoiseOnlyCurveStaysFinite) {
  FitDescription d = OnePeak();
  for (std::size_t i = 0; i < d.intensities.size(); ++i) d.intensities[i] = (i * 7919 % 13) - 6.0;
  d.peakCount = 0;
  d.startPeakTemperaturesK = {350.0, 450.0, 550.0};
  d.background = BackgroundKind::Linear;
  const FitResult r = FitCurve(d);
  if (r.usable()) ExpectAllFinite(r);
  EXPECT_FALSE(r.message.empty());
}

}  // namespace
}  // namespace tsc::analysis::fit
