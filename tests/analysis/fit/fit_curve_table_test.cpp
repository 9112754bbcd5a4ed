// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic fit on one table of curves: the published GLOCANIN curves and
// synthetic ones with known truth (1 to 6 overlapping peaks, first and
// general order, with and without Poisson noise and a linear background, in
// counts and in amperes). Each is fitted as a new user would, with only a
// number of peaks (`--peaks N`) or none (`--peaks auto`), and must reach the
// peak count, the energies, and a figure of merit no more than 0.05
// percentage points above the fit started by hand at the right temperatures.
#include "analysis/files/curve_file.h"
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/peak_models.h"
#include "analysis/fit/peak_shape.h"
#include "analysis/fit/start_values.h"
#include "analysis/kinetics/kinetics_model.h"
#include "text/fit_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tsc::analysis::fit {
namespace {

constexpr double kK = 8.617333262e-5;

struct Curve {
  std::vector<double> temperaturesK;
  std::vector<double> intensities;
};

Curve FromFile(const std::string& name) {
  const MeasuredCurve curve = ReadCurveFile(std::string(TSC_EXAMPLES_DIR) + "/glocanin/" + name);
  return {curve.temperaturesK, curve.signal};
}

struct TruePeak {
  double tmK, im, energyEv, order;
};

// Peaks on 1 K steps, plus a + m·(T − first), optionally with Poisson noise
// (seeded) on the scale `unit` (1 for counts, 1e-13 for currents in A).
Curve Synthetic(double firstK, double lastK, const std::vector<TruePeak>& peaks,
                double offset, double slope, bool poisson, double unit = 1.0) {
  Curve curve;
  std::mt19937 random(11);
  for (double t = firstK; t <= lastK; t += 1.0) {
    double y = offset + slope * (t - firstK);
    for (const TruePeak& peak : peaks)
      y += PeakIntensity(t, peak.tmK, peak.im, peak.energyEv, peak.order, kK);
    if (poisson) y = static_cast<double>(std::poisson_distribution<long>(y)(random));
    curve.temperaturesK.push_back(t);
    curve.intensities.push_back(y * unit);
  }
  return curve;
}

// The four first-order peaks of the intercomparison's computer-made curve
// (its energies; the curve itself is not shipped), overlapping.
Curve FourFirstOrder() {
  return Synthetic(350.0, 600.0,
                   {{420.0, 6e3, 1.383, 1.0}, {445.0, 1e4, 1.483, 1.0},
                    {470.0, 8e3, 1.583, 1.0}, {520.0, 5e3, 2.002, 1.0}},
                   0.0, 0.0, false);
}

// Glow peaks from the forward models (exact integral from startK), each
// scaled to its height, on 1 K steps, plus c + a·exp(−Eb/kT) from the
// thermal radiation (a the radiation's height at lastK), with Poisson noise
// (seeded) when asked. Each peak's s puts its first-order maximum at tmK.
struct ForwardPeak {
  double tmK, height, energyEv, order;
};
Curve Forward(double firstK, double lastK, double rateKPerS, const std::vector<ForwardPeak>& peaks,
              double floor, double radiation, double radiationEv, bool poisson,
              unsigned seed = 17) {
  Curve curve;
  for (double t = firstK; t <= lastK; t += 1.0) curve.temperaturesK.push_back(t);
  std::vector<double> sum(curve.temperaturesK.size(), 0.0);
  const HeatingProgramme heating{firstK, rateKPerS};
  for (const ForwardPeak& peak : peaks) {
    TrapLevel trap;
    trap.order = peak.order == 1.0 ? PeakOrder::kFirst : PeakOrder::kGeneral;
    trap.activationEnergyEv = peak.energyEv;
    trap.frequencyFactorPerS = rateKPerS * peak.energyEv / (kK * peak.tmK * peak.tmK) *
                               std::exp(peak.energyEv / (kK * peak.tmK));
    trap.kineticOrderB = peak.order;
    trap.trapDensityPerCm2 = 1.0;
    const std::vector<TrapLevel> traps = {trap};
    const std::vector<double> glow =
        GlowCurve(traps, heating, curve.temperaturesK, kCodata2018);
    const double top = *std::max_element(glow.begin(), glow.end());
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += peak.height * glow[i] / top;
  }
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < sum.size(); ++i) {
    const double t = curve.temperaturesK[i];
    double y = sum[i] + floor +
               radiation * std::exp(radiationEv / kK * (1.0 / lastK - 1.0 / t));
    if (poisson) y = static_cast<double>(std::poisson_distribution<long>(y)(random));
    curve.intensities.push_back(y);
  }
  return curve;
}

// Seven overlapping general-order peaks, 0.90–1.90 eV, 2 K/s.
Curve SevenGeneralOrder() {
  return Forward(300.0, 680.0, 2.0,
                 {{345, 3e3, 0.90, 1.3}, {385, 5e3, 1.05, 1.6}, {425, 8e3, 1.20, 1.2},
                  {469, 6e3, 1.35, 1.5}, {515, 7e3, 1.50, 1.1}, {564, 5e3, 1.70, 1.7},
                  {625, 4e3, 1.90, 1.3}},
                 0.0, 0.0, 1.5, false);
}

// The same seven at the heights of a measured TL curve (3.3e4–9.5e4
// counts), Poisson noise. Grown one peak at a time, the automatic count ended
// with the 556 K peak on b = 1 at E/kTm = 20 and energies 20–40 % low:
// FOM 0.363 % against 0.341 % from `--peaks 7` and from SciPy.
Curve SevenGeneralOrderPoisson() {
  return Forward(300.0, 680.0, 2.0,
                 {{345, 9.0e4, 0.90, 1.56}, {385, 3.3e4, 1.05, 1.62}, {425, 4.4e4, 1.20, 1.51},
                  {469, 8.6e4, 1.35, 1.65}, {515, 9.5e4, 1.50, 1.54}, {564, 3.5e4, 1.70, 1.71},
                  {625, 3.5e4, 1.90, 1.68}},
                 0.0, 0.0, 1.5, true, 29);
}

// Two first-order peaks on the incandescence of heater and sample
// (Eb = 1.5 eV) rising to 4000 counts at 720 K, Poisson noise.
Curve Incandescence() {
  return Forward(300.0, 720.0, 2.0, {{420, 5e4, 1.2, 1.0}, {520, 3e4, 1.5, 1.0}}, 20.0, 4e3, 1.5,
                 true);
}

struct TableCase {
  const char* name;
  std::function<Curve()> make;
  PeakOrder order;
  BackgroundKind background;
  std::vector<double> handTmK;      // where a person would start the N peaks
  std::vector<double> energiesEv;   // by Tm; empty where nobody knows them
  double energyToleranceEv;
  double maxFomPercent;             // of the hand-started fit
  int autoMin, autoMax;             // peaks --peaks auto may choose
  double autoFomSlack = 0.05;       // above the hand-started FOM, --peaks auto
};

FitDescription Describe(const TableCase& testCase) {
  const Curve curve = testCase.make();
  FitDescription description;
  description.temperaturesK = curve.temperaturesK;
  description.intensities = curve.intensities;
  description.order = testCase.order;
  description.background = testCase.background;
  description.heatingRateKPerS = 1.0;
  return description;
}

// The FOM the automatic fits must come within 0.05 percentage points of.
double HandStartedFom(const TableCase& testCase) {
  FitDescription description = Describe(testCase);
  description.startPeakTemperaturesK = testCase.handTmK;
  const FitResult result = FitCurve(description);
  EXPECT_TRUE(result.Usable()) << result.message;
  EXPECT_LE(result.fomPercent, testCase.maxFomPercent);
  return result.fomPercent;
}

class FitCurveTableTest : public ::testing::TestWithParam<TableCase> {};

void Check(const TableCase& testCase, const FitResult& result, double handFom,
           double slack = 0.05) {
  ASSERT_TRUE(result.Usable()) << result.message;
  EXPECT_LE(result.fomPercent, handFom + slack);
  if (!testCase.energiesEv.empty() && result.peaks.size() == testCase.energiesEv.size()) {
    for (std::size_t k = 0; k < result.peaks.size(); ++k) {
      EXPECT_NEAR(result.peaks[k].energyEv, testCase.energiesEv[k], testCase.energyToleranceEv)
          << "peak " << k + 1;
    }
  }
  for (std::size_t k = 1; k < result.peaks.size(); ++k)
    EXPECT_LT(result.peaks[k - 1].tmK, result.peaks[k].tmK);
  // No term too broad for a trap is reported as one: none of these curves
  // holds one, so each such term must have become the background.
  for (const PeakFit& peak : result.peaks) {
    EXPECT_FALSE(peak.energyEv < kMaxBroadTermEnergyEv &&
                 peak.energyEv / (kK * peak.tmK) < kMinTrapReducedEnergy)
        << peak.energyEv << " eV at " << peak.tmK << " K";
  }
  EXPECT_TRUE(std::isfinite(result.aic) && std::isfinite(result.bic));
  EXPECT_LT(result.bic - result.aic, result.parameterCount * std::log(result.pointCount) + 1e-9);
}

TEST_P(FitCurveTableTest, PeaksFoundAsAsked) {
  const TableCase& testCase = GetParam();
  FitDescription description = Describe(testCase);
  description.peakCount = static_cast<int>(testCase.handTmK.size());
  const FitResult result = FitCurve(description);
  ASSERT_EQ(result.peaks.size(), testCase.handTmK.size()) << result.message;
  Check(testCase, result, HandStartedFom(testCase));
}

TEST_P(FitCurveTableTest, PeakCountChosen) {
  const TableCase& testCase = GetParam();
  FitDescription description = Describe(testCase);
  description.choosePeakCount = true;
  const FitResult result = FitCurve(description);
  ASSERT_TRUE(result.Usable()) << result.message;
  EXPECT_GE(static_cast<int>(result.peaks.size()), testCase.autoMin);
  EXPECT_LE(static_cast<int>(result.peaks.size()), testCase.autoMax);
  // One trial is the chosen one: of the count and the background the fit
  // ended with (a count may be listed before and after a background came).
  ASSERT_FALSE(result.peakCountTrials.empty());
  EXPECT_EQ(std::count_if(result.peakCountTrials.begin(), result.peakCountTrials.end(),
                          [](const PeakCountTrial& trial) { return trial.chosen; }),
            1);
  for (const PeakCountTrial& trial : result.peakCountTrials) {
    if (trial.chosen) {
      EXPECT_EQ(trial.peaks, static_cast<int>(result.peaks.size()));
      EXPECT_EQ(trial.background, result.background);
    }
    // Each solve of the count began from that many peaks, in order of Tm,
    // so that another solver can repeat the search (one, a floor tried as
    // well, a peak taken out of the count above).
    EXPECT_GE(trial.solveStarts.size(), 1u);
    EXPECT_LE(trial.solveStarts.size(), 3u);
    for (const auto& start : trial.solveStarts) {
      ASSERT_EQ(static_cast<int>(start.size()), trial.peaks);
      for (std::size_t k = 1; k < start.size(); ++k) EXPECT_LE(start[k - 1].tmK, start[k].tmK);
    }
  }
  Check(testCase, result, HandStartedFom(testCase), testCase.autoFomSlack);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, FitCurveTableTest,
    ::testing::Values(
        TableCase{"Refglow001", [] { return FromFile("Refglow001.csv"); }, PeakOrder::kFirst,
                  BackgroundKind::kNone, {490.0}, {1.182}, 0.002, 0.1, 1, 1},
        // The measured LiF curves: no published energies; the FOM of the
        // deepest minimum known (003, 004: a broad low-energy peak beneath
        // four sharp ones).
        TableCase{"Refglow003", [] { return FromFile("Refglow003.csv"); }, PeakOrder::kGeneral,
                  BackgroundKind::kNone, {386, 426, 446, 459, 485}, {}, 0.0, 1.06, 4, 6},
        TableCase{"Refglow004", [] { return FromFile("Refglow004.csv"); }, PeakOrder::kGeneral,
                  BackgroundKind::kNone, {386, 426, 437, 458, 484}, {}, 0.0, 1.0, 4, 6},
        TableCase{"Refglow005", [] { return FromFile("Refglow005.csv"); }, PeakOrder::kGeneral,
                  BackgroundKind::kNone, {358, 415, 453, 483, 510}, {}, 0.0, 0.89, 4, 6},
        TableCase{"Refglow006", [] { return FromFile("Refglow006.csv"); }, PeakOrder::kGeneral,
                  BackgroundKind::kNone, {356, 412, 451, 481, 507}, {}, 0.0, 0.99, 4, 6},
        TableCase{"Refglow007", [] { return FromFile("Refglow007.csv"); }, PeakOrder::kGeneral,
                  BackgroundKind::kNone, {309, 441, 453, 486, 508}, {}, 0.0, 0.74, 4, 5},
        // Its floor becomes a line, and the automatic count stops at three
        // peaks on it as with the line asked for (Refglow008Background).
        TableCase{"Refglow008", [] { return FromFile("Refglow008.csv"); }, PeakOrder::kGeneral,
                  BackgroundKind::kNone, {309, 452, 486, 508, 511}, {}, 0.0, 0.81, 3, 5, 0.1},
        // Their floor of one count, which without a background a flat peak
        // at the lowest energy follows: with a linear background four peaks
        // beat the five hand-started ones above. The automatic count stops
        // Refglow008 at three (0.798 %): its four-peak trial reaches the
        // hand-started 0.703 %, whose BIC is 0.4 higher than three peaks'.
        TableCase{"Refglow007Background", [] { return FromFile("Refglow007.csv"); },
                  PeakOrder::kGeneral, BackgroundKind::kLinear, {441, 453, 486, 508}, {}, 0.0, 0.72,
                  4, 4},
        TableCase{"Refglow008Background", [] { return FromFile("Refglow008.csv"); },
                  PeakOrder::kGeneral, BackgroundKind::kLinear, {441, 453, 486, 508}, {}, 0.0, 0.71,
                  3, 4, 0.1},
        TableCase{"Refglow010", [] { return FromFile("Refglow010.csv"); }, PeakOrder::kGeneral,
                  BackgroundKind::kNone, {413, 454, 483, 509, 555}, {}, 0.0, 6.3, 4, 6},
        TableCase{"FourFirstOrderOverlapping", &FourFirstOrder, PeakOrder::kFirst,
                  BackgroundKind::kNone, {420, 445, 470, 520}, {1.383, 1.483, 1.583, 2.002}, 0.002,
                  0.01, 4, 4},
        TableCase{"OneFirstOrderPoisson",
                  [] { return Synthetic(300.0, 600.0, {{450.0, 1e4, 1.2, 1.0}}, 0.0, 0.0, true); },
                  PeakOrder::kFirst, BackgroundKind::kNone, {450}, {1.2}, 0.02, 1.5, 1, 1},
        TableCase{"ThreeGeneralOrderPoissonLinearBackground",
                  [] {
                    return Synthetic(300.0, 600.0,
                                     {{390.0, 5e3, 1.1, 1.3}, {430.0, 1e4, 1.4, 1.7},
                                      {490.0, 8e3, 1.6, 1.2}},
                                     150.0, 0.5, true);
                  },
                  PeakOrder::kGeneral, BackgroundKind::kLinear, {390, 430, 490}, {1.1, 1.4, 1.6},
                  0.1, 1.5, 3, 3},
        TableCase{"FiveGeneralOrderPoisson",
                  [] {
                    return Synthetic(300.0, 650.0,
                                     {{350.0, 3e3, 0.9, 1.1}, {400.0, 8e3, 1.2, 1.5},
                                      {450.0, 1e4, 1.5, 1.0}, {500.0, 6e3, 1.7, 2.0},
                                      {570.0, 4e3, 2.0, 1.3}},
                                     0.0, 0.0, true);
                  },
                  PeakOrder::kGeneral, BackgroundKind::kNone, {350, 400, 450, 500, 570},
                  {0.9, 1.2, 1.5, 1.7, 2.0}, 0.1, 1.5, 5, 5},
        TableCase{"SixFirstOrderAmperes",
                  [] {
                    return Synthetic(300.0, 600.0,
                                     {{360.0, 3e3, 0.9, 1.0}, {390.0, 6e3, 1.1, 1.0},
                                      {420.0, 1e4, 1.3, 1.0}, {450.0, 7e3, 1.5, 1.0},
                                      {480.0, 9e3, 1.7, 1.0}, {525.0, 4e3, 2.0, 1.0}},
                                     0.0, 0.0, true, 1e-17);
                  },
                  PeakOrder::kFirst, BackgroundKind::kNone, {360, 390, 420, 450, 480, 525},
                  {0.9, 1.1, 1.3, 1.5, 1.7, 2.0}, 0.05, 1.5, 6, 6},
        // Each energy within 3 % (0.03 eV of the lowest).
        TableCase{"SevenGeneralOrderForward", &SevenGeneralOrder, PeakOrder::kGeneral,
                  BackgroundKind::kNone, {345, 385, 425, 469, 515, 564, 625},
                  {0.90, 1.05, 1.20, 1.35, 1.50, 1.70, 1.90}, 0.027, 0.01, 7, 7, 0.01},
        // The energies of the deepest minimum SciPy's least_squares finds
        // from six starts (the noise moves it from the truth's 0.90–1.90 eV
        // by up to 17 %, at 564 K).
        TableCase{"SevenGeneralOrderPoisson", &SevenGeneralOrderPoisson, PeakOrder::kGeneral,
                  BackgroundKind::kNone, {345, 385, 425, 469, 515, 564, 625},
                  {0.902, 1.069, 1.148, 1.353, 1.615, 1.985, 1.934}, 0.02, 0.345, 7, 7, 0.01},
        // The thermal background: within 1 % in E, the FOM within 0.05
        // points of the truth's (0.697 %; see IncandescenceWithinTruthFom).
        TableCase{"IncandescenceBlackbody", &Incandescence, PeakOrder::kFirst,
                  BackgroundKind::kBlackbody, {420, 520}, {1.2, 1.5}, 0.012, 0.746, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A fit of the whole curve with the given model, nothing else asked.
FitDescription DescriptionOf(const Curve& curve, PeakOrder order) {
  FitDescription description;
  description.temperaturesK = curve.temperaturesK;
  description.intensities = curve.intensities;
  description.order = order;
  return description;
}

// Seven general-order peaks at random heights (1e4–1e5 counts) and orders,
// Poisson noise: grown one peak at a time, the count of seven settled in a
// poorer minimum (BIC 5061 and 4272 against 4222 and 4212 from `--peaks 7`)
// and eight were chosen, one of them splitting the 564 K or the 515 K peak
// with b on its bound.
Curve SevenAtHeights(const std::vector<double>& heights, const std::vector<double>& orders,
                     unsigned seed) {
  const std::vector<double> tm = {345, 385, 425, 469, 515, 564, 625};
  const std::vector<double> energies = {0.90, 1.05, 1.20, 1.35, 1.50, 1.70, 1.90};
  std::vector<ForwardPeak> peaks;
  for (std::size_t k = 0; k < tm.size(); ++k)
    peaks.push_back({tm[k], heights[k], energies[k], orders[k]});
  return Forward(300.0, 680.0, 2.0, peaks, 0.0, 0.0, 1.5, true, seed);
}

// The automatic count reaches, at the count it chooses, at least what
// `--peaks K` reaches for that K (Refglow005, 006 first order: 1.912 % and
// 1.893 % against 1.198 % and 1.440 % when it only grew one peak at a time),
// and the count the curve was made with where that is known.
struct CountCase {
  const char* name;
  std::function<Curve()> make;
  PeakOrder order;
  int trueCount = 0;  // 0: not known
};
class AutomaticCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(AutomaticCountTest, ReachesTheFitOfItsCount) {
  FitDescription description = DescriptionOf(GetParam().make(), GetParam().order);
  description.heatingRateKPerS = 1.0;
  FitDescription automatic = description;
  automatic.choosePeakCount = true;
  const FitResult chosen = FitCurve(automatic);
  ASSERT_TRUE(chosen.Usable()) << chosen.message;
  if (GetParam().trueCount > 0) {
    EXPECT_EQ(static_cast<int>(chosen.peaks.size()), GetParam().trueCount);
  }
  description.peakCount = static_cast<int>(chosen.peaks.size());
  const FitResult asked = FitCurve(description);
  ASSERT_TRUE(asked.Usable()) << asked.message;
  EXPECT_LE(chosen.fomPercent, asked.fomPercent + 0.01) << chosen.peaks.size() << " peaks";
  // The chosen count's own trial shows the fit it ended with.
  const auto trial = std::find_if(chosen.peakCountTrials.begin(), chosen.peakCountTrials.end(),
                                  [](const PeakCountTrial& t) { return t.chosen; });
  ASSERT_NE(trial, chosen.peakCountTrials.end());
  EXPECT_NEAR(trial->bic, chosen.bic, 1e-9 * std::fabs(chosen.bic));
}

std::function<Curve()> File(const char* name) {
  return [name] { return FromFile(name); };
}

INSTANTIATE_TEST_SUITE_P(
    Curves, AutomaticCountTest,
    ::testing::Values(CountCase{"Refglow003First", File("Refglow003.csv"), PeakOrder::kFirst},
                      CountCase{"Refglow004First", File("Refglow004.csv"), PeakOrder::kFirst},
                      CountCase{"Refglow005First", File("Refglow005.csv"), PeakOrder::kFirst},
                      CountCase{"Refglow006First", File("Refglow006.csv"), PeakOrder::kFirst},
                      CountCase{"Refglow007First", File("Refglow007.csv"), PeakOrder::kFirst},
                      CountCase{"Refglow008First", File("Refglow008.csv"), PeakOrder::kFirst},
                      CountCase{"Refglow010First", File("Refglow010.csv"), PeakOrder::kFirst},
                      CountCase{"Refglow003Second", File("Refglow003.csv"), PeakOrder::kSecond},
                      CountCase{"Refglow004Second", File("Refglow004.csv"), PeakOrder::kSecond},
                      CountCase{"Refglow005General", File("Refglow005.csv"), PeakOrder::kGeneral},
                      CountCase{"Refglow010General", File("Refglow010.csv"), PeakOrder::kGeneral},
                      CountCase{"SevenSplit564",
                                [] {
                                  return SevenAtHeights({53e3, 51e3, 18e3, 37e3, 40e3, 91e3, 75e3},
                                                        {1.5, 1.42, 1.63, 1.47, 1.47, 1.22, 1.4}, 3);
                                },
                                PeakOrder::kGeneral, 7},
                      CountCase{"SevenSplit515",
                                [] {
                                  return SevenAtHeights({26e3, 52e3, 37e3, 82e3, 44e3, 66e3, 20e3},
                                                        {1.42, 1.22, 1.31, 1.47, 1.67, 1.47, 1.5}, 11);
                                },
                                PeakOrder::kGeneral, 7},
                      // Two first-order peaks, Poisson noise: a third of
                      // 0.24 % at E/kTm 71 on the flank of the larger one
                      // lowered the BIC by 5 and was taken for a peak.
                      CountCase{"TwoFirstOrderNoSliver",
                                [] {
                                  return Forward(300.0, 700.0, 2.0,
                                                 {{436.06, 11100, 1.292590, 1.0},
                                                  {541.96, 22200, 1.149390, 1.0}},
                                                 0.0, 0.0, 1.5, true, 19);
                                },
                                PeakOrder::kFirst, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Start energies of overlapping peaks: their half-widths are widened by
// the neighbours, and read as such they fell below any physical peak's
// (E/kTm 20, 0.66–0.97 eV against 1.05–1.70 eV); such peaks take the
// others' reduced energy instead.
TEST(FitStartValues, OverlappingPeaksKeepPlausibleEnergies) {
  const Curve curve = SevenGeneralOrder();
  const std::vector<double> tm = {345, 385, 425, 469, 515, 564, 625};
  const std::vector<double> truth = {0.90, 1.05, 1.20, 1.35, 1.50, 1.70, 1.90};
  const std::vector<StartPeak> starts = EstimateStartPeaks(
      curve.temperaturesK, curve.intensities, tm, PeakModelFor(PeakOrder::kGeneral).startOrder, kK);
  ASSERT_EQ(starts.size(), tm.size());
  for (std::size_t k = 0; k < starts.size(); ++k)
    EXPECT_NEAR(starts[k].energyEv / truth[k], 1.0, 0.25) << "peak at " << tm[k] << " K";
}

// The blackbody fit of the incandescence case against the truth's own FOM
// (the noise-free curve against the noisy one).
TEST(FitCurveTableTest, IncandescenceWithinTruthFom) {
  const Curve noisy = Incandescence();
  const Curve truth = Forward(300.0, 720.0, 2.0, {{420, 5e4, 1.2, 1.0}, {520, 3e4, 1.5, 1.0}},
                              20.0, 4e3, 1.5, false);
  double absSum = 0.0, sum = 0.0;
  for (std::size_t i = 0; i < truth.intensities.size(); ++i) {
    absSum += std::fabs(noisy.intensities[i] - truth.intensities[i]);
    sum += truth.intensities[i];
  }
  const double truthFom = 100.0 * absSum / sum;
  for (BackgroundKind background : {BackgroundKind::kBlackbody}) {
    FitDescription description;
    description.temperaturesK = noisy.temperaturesK;
    description.intensities = noisy.intensities;
    description.order = PeakOrder::kFirst;
    description.background = background;
    description.choosePeakCount = true;
    const FitResult result = FitCurve(description);
    ASSERT_TRUE(result.Usable()) << result.message;
    ASSERT_EQ(result.peaks.size(), 2u);
    EXPECT_LE(result.fomPercent, truthFom + 0.05) << truthFom;
    EXPECT_NEAR(result.peaks[0].energyEv, 1.2, 0.012);
    EXPECT_NEAR(result.peaks[1].energyEv, 1.5, 0.015);
    ASSERT_EQ(result.backgroundParameters.size(), 3u);
    EXPECT_NEAR(result.backgroundParameters[2], 1.5, 0.05);  // Eb
    // No peak beyond the data absorbs the rise.
    EXPECT_LT(result.peaks.back().tmK, 720.0);
  }
}

// Seven peaks fitted with fewer: a term then spreads beneath several (0.27–
// 0.30 eV, E/kTm 7–8), and taking it for a background left one or two
// peaks of the four or five asked, at FOM 16.7 and 13.5 %. The count
// asked stays, with the kept term named in a warning.
TEST(FitCurveTableTest, TooFewPeaksKeepTheCountAsked) {
  const Curve curve =
      SevenAtHeights({15e3, 25e3, 40e3, 30e3, 35e3, 25e3, 20e3}, {1.3, 1.6, 1.2, 1.5, 1.1, 1.7, 1.3}, 8);
  // The warning's own words after its last field.
  const std::string kept = text::kFitBroadTermsKept;
  const std::string keptTail = kept.substr(kept.rfind("{}") + 2);
  for (int count : {4, 5}) {
    FitDescription description = DescriptionOf(curve, PeakOrder::kGeneral);
    description.peakCount = count;
    const FitResult result = FitCurve(description);
    ASSERT_TRUE(result.Usable()) << result.message;
    EXPECT_EQ(static_cast<int>(result.peaks.size()), count);
    EXPECT_LT(result.fomPercent, 12.0) << count << " peaks";
    EXPECT_EQ(result.background, BackgroundKind::kNone) << count << " peaks";
    EXPECT_TRUE(std::any_of(result.warnings.begin(), result.warnings.end(),
                            [&](const std::string& w) { return w.find(keptTail) != std::string::npos; }))
        << count << " peaks";
  }
}

// Three first-order peaks on a line rising to 2000 counts, no background
// asked: the fourth peak of the count went to the rise (0.10 eV, beyond the
// peaks) and was refused, which left the three at FOM 7.5 %. The count goes
// on with a linear background the fit adds itself.
TEST(FitCurveTableTest, RisingLineBecomesAnAutomaticBackground) {
  const Curve curve = Synthetic(300.0, 720.0,
                                {{448.0, 36400, 1.037, 1.0}, {479.0, 22100, 1.220, 1.0},
                                 {583.0, 20200, 1.541, 1.0}},
                                300.0, 4.0, true);
  FitDescription description = DescriptionOf(curve, PeakOrder::kFirst);
  description.choosePeakCount = true;
  const FitResult result = FitCurve(description);
  ASSERT_TRUE(result.Usable()) << result.message;
  ASSERT_EQ(result.peaks.size(), 3u);
  EXPECT_EQ(result.background, BackgroundKind::kLinear);
  EXPECT_TRUE(result.backgroundAutomatic);
  EXPECT_LT(result.fomPercent, 1.0);
  // Peaks come in order of Tm, as the truth's.
  const std::vector<double> truth = {1.037, 1.220, 1.541};
  for (std::size_t k = 0; k < truth.size(); ++k)
    EXPECT_NEAR(result.peaks[k].energyEv / truth[k], 1.0, 0.03) << "peak " << k + 1;
}

// A fit that ends with a parameter on a bound the cost's slope pulls back
// inside gets one more solve with nothing held and leaves the bound; held
// there by the staged holds it ends at the FOM in the comment.
TEST(FitCurveTableTest, FreeSolveLeavesABoundThatPullsInward) {
  struct Case {
    const char* file;
    int peaks;  // 0: the count chosen
    BackgroundKind background;
    double maxFomPercent;
  };
  for (const Case& c : {Case{"Refglow008.csv", 5, BackgroundKind::kNone, 0.6705},         // 0.6912
                        Case{"Refglow010.csv", 0, BackgroundKind::kExponential, 4.67}}) {  // 4.6937
    FitDescription description = DescriptionOf(FromFile(c.file), PeakOrder::kGeneral);
    description.background = c.background;
    if (c.peaks > 0) description.peakCount = c.peaks;
    description.choosePeakCount = c.peaks == 0;
    const FitResult result = FitCurve(description);
    ASSERT_TRUE(result.Usable()) << c.file << ": " << result.message;
    EXPECT_LE(result.fomPercent, c.maxFomPercent) << c.file;
  }
}

// The search asks for some solves twice (a count grown back, then counted
// on from the same fit, with a ceiling that stops it sooner); taken from
// where the first ran, they must give the fit a second solve gives, bit for
// bit, with fewer evaluations.
TEST(FitCurveTableTest, RepeatedSolvesTakenAsTheyRan) {
  struct Case {
    const char* file;
    PeakOrder order;
    BackgroundKind background;
    int peaks;  // 0: the count chosen
    Weighting weighting;
  };
  // The weighted refits start where the unweighted fit ended, as solves
  // did before under the old weights.
  for (const Case& c :
       {Case{"Refglow007.csv", PeakOrder::kGeneral, BackgroundKind::kNone, 0, Weighting::kNone},
        Case{"Refglow008.csv", PeakOrder::kGeneral, BackgroundKind::kNone, 0, Weighting::kNone},
        Case{"Refglow004.csv", PeakOrder::kFirst, BackgroundKind::kNone, 0, Weighting::kNone},
        Case{"Refglow003.csv", PeakOrder::kGeneral, BackgroundKind::kLinear, 0, Weighting::kNone},
        Case{"Refglow005.csv", PeakOrder::kGeneral, BackgroundKind::kNone, 5,
             Weighting::kPoisson}}) {
    FitDescription description = DescriptionOf(FromFile(c.file), c.order);
    description.background = c.background;
    description.weighting = c.weighting;
    if (c.peaks > 0) description.peakCount = c.peaks;
    description.choosePeakCount = c.peaks == 0;
    const FitResult reused = FitCurve(description);
    description.reuseRepeatedSolves = false;
    const FitResult again = FitCurve(description);
    ASSERT_TRUE(reused.Usable() && again.Usable()) << c.file;
    // The automatic counts ask for repeats; the weighted fit of five may not.
    if (c.peaks == 0) {
      EXPECT_LT(reused.residualEvaluations, again.residualEvaluations) << c.file;
    } else {
      EXPECT_LE(reused.residualEvaluations, again.residualEvaluations) << c.file;
    }
    EXPECT_EQ(reused.bic, again.bic) << c.file;
    EXPECT_EQ(reused.fomPercent, again.fomPercent) << c.file;
    ASSERT_EQ(reused.peaks.size(), again.peaks.size()) << c.file;
    for (std::size_t k = 0; k < reused.peaks.size(); ++k) {
      EXPECT_EQ(reused.peaks[k].tmK, again.peaks[k].tmK) << c.file << " peak " << k + 1;
      EXPECT_EQ(reused.peaks[k].energyEv, again.peaks[k].energyEv) << c.file << " peak " << k + 1;
    }
    ASSERT_EQ(reused.peakCountTrials.size(), again.peakCountTrials.size()) << c.file;
    for (std::size_t t = 0; t < reused.peakCountTrials.size(); ++t)
      EXPECT_EQ(reused.peakCountTrials[t].bic, again.peakCountTrials[t].bic) << c.file;
  }
}

}  // namespace
}  // namespace tsc::analysis::fit
