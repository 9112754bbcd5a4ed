// SPDX-License-Identifier: GPL-3.0-or-later
// The depolarization current against the first-order trap model it must
// equal (s = 1/τ0, Q0 = q·Nt·S), and the Eyring form against its Arrhenius
// equivalent at one temperature.
#include "analysis/tsdc/relaxation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/kinetics/kinetics_model.h"

namespace tsc::analysis::tsdc {
namespace {

// Computes the same peak twice, once as a dipole relaxation and once as a first-order trap, and
// requires the two currents to agree point by point; the peak temperature is then checked against
// the current on either side of it. The second test compares the Eyring time with its formula
// written out and checks which parameters are refused.
TEST(RelaxationTest, ArrheniusCurveIsTheFirstOrderPeak) {
  struct Case {
    double energyEv, tau0S, rateKPerS, fromK, toK;
  };
  for (const Case& c : {Case{0.8, 1e-8, 2.0 / 60, 200, 400}, Case{2.5, 1e-25, 10.0 / 60, 250, 420},
                        Case{1.2, 1e-14, 1.0 / 60, 300, 500}}) {
    SCOPED_TRACE(c.energyEv);
    std::vector<double> t;
    for (double v = c.fromK; v <= c.toK; v += 1) t.push_back(v);
    const double chargeC = 3e-10, areaMm2 = 50;
    const Relaxation relaxation{RelaxationLaw::kArrhenius, c.energyEv, c.tau0S, 0, chargeC};
    const std::vector<double> mine =
        DepolarizationCurrentA(relaxation, c.fromK, c.rateKPerS, t, kCodata2018);
    // The trap density is per cm² and the area in mm², hence the division by 100: 3e-10 C over 50
    // mm² gives about 3.7e9 traps per cm². The area then cancels in the current.
    const TrapLevel trap{PeakOrder::kFirst, c.energyEv, 1 / c.tau0S, 1,
                         chargeC / (kCodata2018.elementaryChargeC * areaMm2 / 100)};
    const std::vector<double> theirs = TscCurrentCurveA(std::vector<TrapLevel>{trap},
                                                        {c.fromK, c.rateKPerS}, areaMm2, t,
                                                        kCodata2018);
    double top = 0;
    for (double v : theirs) top = std::max(top, v);
    ASSERT_GT(top, 0);
    // The tolerance is a share of the highest current, because a relative one would be too strict
    // in the tails, where the current is nearly zero.
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(mine[i], theirs[i], 1e-9 * top) << t[i];
    const auto tm = DepolarizationPeakK(relaxation, c.rateKPerS, kCodata2018);
    ASSERT_TRUE(tm);
    // dI/dT = 0 there: the current at Tm ± 0.01 K is lower.
    const std::vector<double> around = DepolarizationCurrentA(
        relaxation, c.fromK, c.rateKPerS, std::vector<double>{*tm - 0.01, *tm, *tm + 0.01},
        kCodata2018);
    EXPECT_GT(around[1], around[0]);
    EXPECT_GT(around[1], around[2]);
  }
}

TEST(RelaxationTest, EyringTimeAndItsRefusals) {
  const PhysicalConstants& c = kCodata2018;
  const Relaxation eyring{RelaxationLaw::kEyring, 1.0, 0, 50.0, 1e-9};
  const double t = 350;
  // About 0.084 s at 350 K. The entropy is per mole and is divided by k·NA, while the enthalpy is
  // in eV and needs k in eV/K.
  const double expected = c.planckJS / (c.boltzmannJPerK * t) *
                          std::exp(-50.0 / (c.boltzmannJPerK * c.avogadroPerMol)) *
                          std::exp(1.0 / (c.BoltzmannEvPerK() * t));
  EXPECT_NEAR(RelaxationTimeS(eyring, t, c) / expected, 1, 1e-12);
  // A false result means nothing to object to. The τ0 of 0 is accepted here because the law is
  // Eyring, while the same 0 is refused for an Arrhenius relaxation below.
  EXPECT_FALSE(CheckRelaxation(eyring));
  for (const Relaxation& bad :
       {Relaxation{RelaxationLaw::kArrhenius, -1, 1e-12, 0, 1e-9},
        Relaxation{RelaxationLaw::kArrhenius, 1, 0, 0, 1e-9},
        Relaxation{RelaxationLaw::kArrhenius, 1, 1e-12, 0, 0},
        Relaxation{RelaxationLaw::kEyring, 1, 0, NAN, 1e-9}}) {
    EXPECT_TRUE(CheckRelaxation(bad));
  }
}

}  // namespace
}  // namespace tsc::analysis::tsdc
