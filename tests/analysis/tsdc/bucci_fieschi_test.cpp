// SPDX-License-Identifier: GPL-3.0-or-later
// Bucci–Fieschi and Eyring values recovered from depolarization curves made
// with known relaxations, and what the analysis refuses.
#include "analysis/tsdc/bucci_fieschi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/analysis/tsdc/tsdc_curves.h"

namespace tsc::analysis::tsdc {
namespace {

using test::AddNoise;
using test::Curve;
using test::DebyeCurve;

// Builds depolarization curves from relaxations whose energy, time constant and charge are known,
// runs them through BucciFieschi, and checks that the same values come back. The first test sweeps
// a table of Arrhenius cases, clean and then with noise. The later ones vary one thing at a time:
// an Eyring law, a cut tail, a given range, a conduction rise, and inputs that must be refused.
// The curves come from DebyeCurve, whose points are peakK/500 apart, so several tolerances and
// ranges below are counted in that step.
struct Truth {
  double energyEv, tau0S, rateKPerMin;
};

std::string Name(const Truth& t) {
  char name[80];
  std::snprintf(name, sizeof name, "E=%g tau0=%g beta=%g K/min", t.energyEv, t.tau0S,
                t.rateKPerMin);
  return name;
}

// Every corner and the middle of E 0.5–2.5 eV, τ0 1e-25–1e-8 s, 1–10 K/min.
std::vector<Truth> Table() {
  // Four energies, four τ0 and two rates make 32 rows. Their order matters to the sweep, which
  // takes the next noise seed for each row: inserting or moving a row changes the noise that later
  // rows get.
  std::vector<Truth> table;
  for (double e : {0.5, 1.0, 1.5, 2.5}) {
    for (double tau0 : {1e-8, 1e-14, 1e-20, 1e-25}) {
      for (double rate : {1.0, 10.0}) table.push_back({e, tau0, rate});
    }
  }
  return table;
}

// Sets the heating rate only, so the fit range and the tail treatment are the library's defaults.
BucciResult Analyse(const Curve& curve, double rateKPerS) {
  BucciOptions options;
  options.heatingRateKPerS = rateKPerS;
  return BucciFieschi(curve.temperaturesK, curve.currentA, options);
}

TEST(BucciFieschiTest, RecoversArrheniusEyringAndChargeFromDebyePeaks) {
  // Worst errors over the table, printed for the record.
  double worstE = 0, worstLog = 0, worstQ = 0, worstNoisyE = 0, worstNoisyLog = 0;
  double worstH = 0, worstS = 0;
  const PhysicalConstants& c = kCodata2018;
  // R = k·NA, about 8.314 J/(mol K), because the entropy is compared per mole while the energies
  // are in eV per particle.
  const double gasConstant = c.boltzmannJPerK * c.avogadroPerMol;
  std::uint32_t seed = 1;
  for (const Truth& t : Table()) {
    SCOPED_TRACE(Name(t));
    const Relaxation relaxation{RelaxationLaw::kArrhenius, t.energyEv, t.tau0S, 0, 1e-9};
    const double rate = t.rateKPerMin / 60;
    Curve curve = DebyeCurve(relaxation, rate);
    // DebyeCurve leaves peakK at 0 when no peak is found, and every temperature would then be 0 K
    // as well.
    ASSERT_GT(curve.peakK, 0);
    const BucciResult clean = Analyse(curve, rate);
    ASSERT_TRUE(clean.status.ok) << clean.status.message;
    const double errE = std::abs(clean.arrhenius.energyEv / t.energyEv - 1);
    // τ0 spans 17 decades, so its error is a difference of logarithms: the 0.05 allowed below is a
    // factor of about 1.12 in τ0.
    const double errLog = std::abs(clean.arrhenius.log10Tau0 - std::log10(t.tau0S));
    const double errQ = std::abs(clean.chargeC / relaxation.chargeC - 1);
    EXPECT_LT(errE, 0.003);
    EXPECT_LT(errLog, 0.05);
    EXPECT_LT(errQ, 0.01);
    EXPECT_TRUE(clean.rangeChosen);
    // One grid step either way, as the points are peakK/500 apart.
    EXPECT_NEAR(clean.peakTemperatureK, curve.peakK, curve.peakK / 500);
    // Eyring: τ = (h/kT) exp(−ΔS/k) exp(ΔH/kT) fitted to an Arrhenius τ over
    // the range: ΔH = E − k·T̄ and ΔS from τ0 at the range's centre in 1/T.
    const double tBar = 2 / (1 / clean.rangeLowK + 1 / clean.rangeHighK);
    // The 1/T in front of the Eyring exponential adds k·T to the slope of ln τ against 1/kT, so ΔH
    // is smaller than E. At 300 K that is 0.026 eV, or 2.6 % of 1 eV, far more than the 0.3 %
    // allowed below.
    const double expectedH = t.energyEv - c.BoltzmannEvPerK() * tBar;
    // Setting both forms of ln τ equal at T̄ gives ln τ0 + E/kT̄ = ln(h/kT̄) − ΔS/R + ΔH/kT̄. With
    // E − ΔH = kT̄ the energies leave exactly 1, which is the last term here.
    const double expectedS =
        -gasConstant * (std::log(t.tau0S) + std::log(c.boltzmannJPerK * tBar / c.planckJS) + 1);
    const double errH = std::abs(clean.eyring.enthalpyEv / expectedH - 1);
    const double errS = std::abs(clean.eyring.entropyJPerMolK - expectedS);
    EXPECT_LT(errH, 0.003);
    EXPECT_LT(errS, 1.0);  // J/(mol K): 0.05 in log10 τ0 is about 1
    EXPECT_NEAR(clean.eyring.enthalpyKJPerMol, clean.eyring.enthalpyEv * 96.485332, 1e-3);

    // The noise goes into the same curve in place, so the clean analysis has to be finished first.
    // Its sd is 0.3 % of the peak current.
    AddNoise(curve.currentA, 0.003, seed++);
    const BucciResult noisy = Analyse(curve, rate);
    ASSERT_TRUE(noisy.status.ok) << noisy.status.message;
    const double errNoisyE = std::abs(noisy.arrhenius.energyEv / t.energyEv - 1);
    const double errNoisyLog = std::abs(noisy.arrhenius.log10Tau0 - std::log10(t.tau0S));
    EXPECT_LT(errNoisyE, 0.015);
    EXPECT_LT(errNoisyLog, 0.2);
    EXPECT_LT(std::abs(noisy.chargeC / relaxation.chargeC - 1), 0.01);

    // Reached only when both analyses succeeded: a failed ASSERT leaves the whole test, and the
    // summary below is then not printed.
    worstE = std::max(worstE, errE);
    worstLog = std::max(worstLog, errLog);
    worstQ = std::max(worstQ, errQ);
    worstH = std::max(worstH, errH);
    worstS = std::max(worstS, errS);
    worstNoisyE = std::max(worstNoisyE, errNoisyE);
    worstNoisyLog = std::max(worstNoisyLog, errNoisyLog);
  }
  std::printf(
      "worst over %zu peaks: E %.4f %%, log10 tau0 %.4f, charge %.4f %%, dH %.4f %%, dS %.3f "
      "J/(mol K); with 0.3 %% noise: E %.4f %%, log10 tau0 %.4f\n",
      Table().size(), 100 * worstE, worstLog, 100 * worstQ, 100 * worstH, worstS,
      100 * worstNoisyE, worstNoisyLog);
}

TEST(BucciFieschiTest, EyringCurveGivesItsOwnEnthalpyAndEntropy) {
  // The 0 is τ0, which the Eyring law does not use; ΔS = 40 J/(mol K) takes its place.
  const Relaxation relaxation{RelaxationLaw::kEyring, 1.2, 0, 40.0, 2e-9};
  const Curve curve = DebyeCurve(relaxation, 2.0 / 60);
  const BucciResult r = Analyse(curve, 2.0 / 60);
  ASSERT_TRUE(r.status.ok) << r.status.message;
  EXPECT_NEAR(r.eyring.enthalpyEv, 1.2, 1.2 * 0.003);
  EXPECT_NEAR(r.eyring.entropyJPerMolK, 40.0, 1.0);
  EXPECT_NEAR(r.chargeC, 2e-9, 2e-11);
}

TEST(BucciFieschiTest, TailBeyondTheLastPointComesFromTheLine) {
  // A curve cut just after its peak still holds a good part of its charge.
  const Relaxation relaxation{RelaxationLaw::kArrhenius, 1.0, 1e-12, 0, 1e-9};
  Curve curve = DebyeCurve(relaxation, 1.0 / 60);
  const auto cut = std::find_if(curve.temperaturesK.begin(), curve.temperaturesK.end(),
                                [&](double t) { return t > curve.peakK + 2; });
  // The point found is the first one more than 2 K above the peak, and it is dropped too. Both
  // vectors must be cut to the same length, since they are read in parallel.
  const std::size_t keep = static_cast<std::size_t>(cut - curve.temperaturesK.begin());
  curve.temperaturesK.resize(keep);
  curve.currentA.resize(keep);
  BucciOptions options;
  options.heatingRateKPerS = 1.0 / 60;
  const BucciResult estimated = BucciFieschi(curve.temperaturesK, curve.currentA, options);
  ASSERT_TRUE(estimated.status.ok) << estimated.status.message;
  EXPECT_TRUE(estimated.tailEstimated);
  // More than a fifth of the 1 nC lies beyond the cut, so the 1 % check on the total can pass only
  // if the tail is really added.
  EXPECT_GT(estimated.tailChargeC, 0.2e-9);
  EXPECT_NEAR(estimated.chargeC, 1e-9, 1e-11);
  EXPECT_NEAR(estimated.arrhenius.energyEv, 1.0, 0.003);

  // The same cut curve without the tail: the charge must now fall short by the part that the
  // estimate supplied above.
  options.tail = TailKind::kNeglected;
  const BucciResult neglected = BucciFieschi(curve.temperaturesK, curve.currentA, options);
  ASSERT_TRUE(neglected.status.ok) << neglected.status.message;
  EXPECT_FALSE(neglected.tailEstimated);
  EXPECT_EQ(neglected.tailChargeC, 0);
  EXPECT_LT(neglected.chargeC, 0.8e-9);
}

TEST(BucciFieschiTest, GivenRangeIsUsedAsIs) {
  const Relaxation relaxation{RelaxationLaw::kArrhenius, 1.0, 1e-12, 0, 1e-9};
  const Curve curve = DebyeCurve(relaxation, 1.0 / 60);
  BucciOptions options;
  options.heatingRateKPerS = 1.0 / 60;
  options.rangeLowK = curve.peakK - 10;
  options.rangeHighK = curve.peakK + 5;
  const BucciResult r = BucciFieschi(curve.temperaturesK, curve.currentA, options);
  ASSERT_TRUE(r.status.ok) << r.status.message;
  EXPECT_FALSE(r.rangeChosen);
  // The range reported lies within the one asked for. Points are about 0.7 K apart here, so its
  // low end is less than 1 K above the limit given.
  EXPECT_GE(r.rangeLowK, curve.peakK - 10);
  EXPECT_LE(r.rangeHighK, curve.peakK + 5);
  EXPECT_GT(r.rangeLowK, curve.peakK - 11);
  std::size_t inRange = 0;
  for (const RelaxationPoint& p : r.table) inRange += p.inRange ? 1 : 0;
  // The flags in the table and the count of fitted points must tell the same story.
  EXPECT_EQ(inRange, r.pointCount);
  EXPECT_NEAR(r.arrhenius.energyEv, 1.0, 0.003);
  EXPECT_NEAR(r.chargeC, 1e-9, 1e-11);
}

TEST(BucciFieschiTest, ConductionRiseAboveThePeakIsLeftOut) {
  // The current rising again above the peak (conduction) is not the
  // relaxation's: a range ending below it, or the valley before the rise,
  // ends the curve, the charge beyond coming from the line.
  const Relaxation relaxation{RelaxationLaw::kArrhenius, 1.0, 1e-12, 0, 1e-9};
  Curve curve = DebyeCurve(relaxation, 1.0 / 60);
  const double top = *std::max_element(curve.currentA.begin(), curve.currentA.end());
  for (std::size_t i = 0; i < curve.currentA.size(); ++i) {
    // The added current is half the peak height at the last point and falls by a factor e every 8
    // K below it. At 40 K below the end it is 0.5·e⁻⁵, about 0.3 % of the peak.
    curve.currentA[i] += 0.5 * top * std::exp((curve.temperaturesK[i] - curve.temperaturesK.back()) / 8);
  }
  BucciOptions options;
  options.heatingRateKPerS = 1.0 / 60;
  // Runs before the range is set, because the same options object is changed for the second
  // analysis.
  const BucciResult whole = BucciFieschi(curve.temperaturesK, curve.currentA, options);
  options.rangeLowK = curve.peakK - 15;
  options.rangeHighK = curve.peakK + 4;
  const BucciResult ranged = BucciFieschi(curve.temperaturesK, curve.currentA, options);
  ASSERT_TRUE(ranged.status.ok) << ranged.status.message;
  EXPECT_NEAR(ranged.arrhenius.energyEv, 1.0, 0.005);
  EXPECT_NEAR(ranged.chargeC, 1e-9, 1e-11);
  EXPECT_TRUE(ranged.tailEstimated);
  // Without a range the curve ends at the valley before the rise, and says
  // so; the rise's own current under the valley still bends the line a
  // little (with the whole curve E came out 25 % low).
  ASSERT_TRUE(whole.status.ok) << whole.status.message;
  EXPECT_NEAR(whole.arrhenius.energyEv, 1.0, 0.05);
  EXPECT_NEAR(whole.chargeC, 1e-9, 0.03e-9);
  // Looks for a piece of the Japanese note on the current rising again, so rewording that note in
  // the library means changing it here too.
  const auto said = [](const BucciResult& r) {
    return std::any_of(r.notes.begin(), r.notes.end(),
                       [](const std::string& n) { return n.find("再び立ち上がります") != n.npos; });
  };
  EXPECT_TRUE(said(whole));
  EXPECT_FALSE(said(ranged));
  // The fitted range must stop well short of the end, where the added current is strongest.
  EXPECT_LT(whole.rangeHighK, curve.temperaturesK.back() - 10);
}

struct Refusal {
  const char* name;
  std::vector<double> t, i;
  double rate;
  // Left empty, these let the analysis choose its own range.
  std::optional<double> low, high;
  const char* fragment;  // of the Japanese message
};

TEST(BucciFieschiTest, RefusesWhatCannotGiveATau) {
  const Relaxation relaxation{RelaxationLaw::kArrhenius, 1.0, 1e-12, 0, 1e-9};
  const Curve peak = DebyeCurve(relaxation, 1.0 / 60);
  std::vector<double> negative = peak.currentA;
  for (double& v : negative) v = -v;
  std::vector<double> withGap = peak.currentA;
  withGap[100] = -1e-12;  // past the peak: a point where I is not positive
  // Three kelvin either side of this point takes in about nine points, enough for a fit, so the
  // refusal must come from the current's sign and not from the count.
  const double gapK = peak.temperaturesK[100];
  std::vector<double> falling = peak.currentA;
  std::reverse(falling.begin(), falling.end());
  // Each row is meant to fail for its own reason. The three-point range runs from peakK over
  // peakK/250, which is two grid steps, and so stays under the minimum of five.
  const std::vector<Refusal> cases = {
      {"four points", {300, 301, 302, 303}, {1, 2, 1, 0.5}, 1, {}, {}, "5 点以上"},
      {"negative curve", peak.temperaturesK, negative, 1, {}, {}, "正の電流がありません"},
      {"flat curve", peak.temperaturesK, std::vector<double>(peak.currentA.size(), 1e-12), 1, {},
       {}, "平ら"},
      {"zero rate", peak.temperaturesK, peak.currentA, 0, {}, {}, "昇温率"},
      {"range over a non-positive I", peak.temperaturesK, withGap, 1.0 / 60, gapK - 3, gapK + 3,
       "正ではありません"},
      {"range with three points", peak.temperaturesK, peak.currentA, 1.0 / 60, peak.peakK,
       peak.peakK + peak.peakK / 250, "5 点以上"},
      {"range beyond the curve", peak.temperaturesK, peak.currentA, 1.0 / 60, 5000, 6000,
       "5 点以上"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    BucciOptions options;
    options.heatingRateKPerS = c.rate;
    options.rangeLowK = c.low;
    options.rangeHighK = c.high;
    const BucciResult r = BucciFieschi(c.t, c.i, options);
    EXPECT_FALSE(r.status.ok);
    // Checking the message as well as the status catches a case refused for a different reason
    // than the one intended.
    EXPECT_NE(r.status.message.find(c.fragment), std::string::npos) << r.status.message;
  }
}

}  // namespace
}  // namespace tsc::analysis::tsdc
