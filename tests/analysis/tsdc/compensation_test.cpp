// SPDX-License-Identifier: GPL-3.0-or-later
// The compensation point of a thermal-windowing series made with a known
// law, found through the Bucci–Fieschi analysis of each elementary peak.
#include "analysis/tsdc/compensation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/tsdc/bucci_fieschi.h"
#include "tests/analysis/tsdc/tsdc_curves.h"

namespace tsc::analysis::tsdc {
namespace {

// Makes a series of peaks whose τ0 and energy are tied by a compensation law with this Tc and τc,
// analyses each with BucciFieschi, and passes the recovered pairs to FitCompensation, which must
// find the two constants again. One test moves a single curve off the law, and the last gives
// point sets that define no law.
constexpr double kTcK = 420.0;
constexpr double kLog10TauC = -1.5;

// Seven elementary peaks on the law ln τ0 = ln τc − E/(k Tc), analysed back;
// `offLaw` moves one curve's τ0 by that many decades.
std::vector<CompensationPoint> Series(double noiseShare, int offLawCurve = -1,
                                      double offLawDecades = 0) {
  const double k = kCodata2018.BoltzmannEvPerK();
  std::vector<CompensationPoint> points;
  for (int i = 0; i < 7; ++i) {
    const double energy = 1.0 + 0.2 * i;
    // The law in decades. At E = 1 eV, k·Tc·ln 10 is 0.0833 eV, so log10 τ0 = −1.5 − 12.0 = −13.5;
    // at 2.2 eV it is about −27.9.
    double log10Tau0 = kLog10TauC - energy / (k * kTcK * std::log(10.0));
    // The default index −1 matches no curve, so the series stays on the law.
    if (i == offLawCurve) log10Tau0 += offLawDecades;
    const Relaxation relaxation{RelaxationLaw::kArrhenius, energy, std::pow(10.0, log10Tau0), 0,
                                1e-10};
    test::Curve curve = test::DebyeCurve(relaxation, 2.0 / 60);
    if (noiseShare > 0) test::AddNoise(curve.currentA, noiseShare, 40 + i);
    BucciOptions options;
    options.heatingRateKPerS = 2.0 / 60;
    const BucciResult r = BucciFieschi(curve.temperaturesK, curve.currentA, options);
    // EXPECT and not ASSERT, since ASSERT needs a function returning void. A failed analysis
    // therefore still adds its point.
    EXPECT_TRUE(r.status.ok) << r.status.message;
    EXPECT_LT(curve.peakK, kTcK);  // elementary peaks lie below Tc
    points.push_back({r.arrhenius.energyEv, r.arrhenius.log10Tau0});
  }
  return points;
}

TEST(CompensationTest, FindsTheCompensationPointOfTheSeries) {
  for (double noise : {0.0, 0.003}) {
    SCOPED_TRACE(noise);
    const CompensationResult r = FitCompensation(Series(noise), kCodata2018);
    ASSERT_TRUE(r.status.ok) << r.status.message;
    EXPECT_NEAR(r.tcK, kTcK, 3.0);
    EXPECT_NEAR(r.log10TauC, kLog10TauC, 0.3);
    EXPECT_GT(r.tcSigmaK, 0);
    EXPECT_GT(r.r2, 0.999);
    EXPECT_EQ(r.follows, std::vector<bool>(7, true));
    EXPECT_TRUE(r.warnings.empty());
    std::printf("noise %.1f %%: Tc %.3f K (error %.3f K, sigma %.3f), log10 tauc %.4f (error %.4f)\n",
                100 * noise, r.tcK, r.tcK - kTcK, r.tcSigmaK, r.log10TauC,
                r.log10TauC - kLog10TauC);
  }
}

TEST(CompensationTest, CurveOffTheLawIsNamedAndLeftOut) {
  const CompensationResult r = FitCompensation(Series(0.0, 3, 1.0), kCodata2018);
  ASSERT_TRUE(r.status.ok) << r.status.message;
  std::vector<bool> expected(7, true);
  // Index 3 is the curve that the message counts as 4.
  expected[3] = false;
  EXPECT_EQ(r.follows, expected);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("曲線 4"), std::string::npos) << r.warnings[0];
  // The full decade shows that the line was fitted without this curve. Sitting at the mean energy
  // of seven, it would otherwise pull the line up and leave only 6/7, about 0.86.
  EXPECT_NEAR(r.residualDecades[3], 1.0, 0.05);
  EXPECT_NEAR(r.tcK, kTcK, 3.0);
  EXPECT_NEAR(r.log10TauC, kLog10TauC, 0.3);
}

TEST(CompensationTest, RefusesSeriesWithoutALaw) {
  struct Case {
    const char* name;
    std::vector<CompensationPoint> points;
    const char* fragment;
  };
  // A positive Tc needs τ0 to fall as E grows, which the third row reverses. The last row has
  // three points but only one that is finite.
  const std::vector<Case> cases = {
      {"two curves", {{1.0, -12}, {1.2, -14}}, "3 本以上"},
      {"one energy", {{1.0, -12}, {1.0, -13}, {1.0, -14}}, "等しい"},
      {"tau0 rising with E", {{1.0, -14}, {1.2, -12}, {1.4, -10}}, "成り立ちません"},
      {"not finite", {{1.0, -12}, {NAN, -14}, {1.4, INFINITY}}, "3 本以上"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CompensationResult r = FitCompensation(c.points, kCodata2018);
    EXPECT_FALSE(r.status.ok);
    EXPECT_NE(r.status.message.find(c.fragment), std::string::npos) << r.status.message;
  }
}

}  // namespace
}  // namespace tsc::analysis::tsdc
