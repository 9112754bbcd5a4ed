// SPDX-License-Identifier: GPL-3.0-or-later
// Forward models beyond the kinetic orders of kinetics_model.h, each with the
// same exact temperature integral (E2) and the same scale: s in 1/s, Nt the
// carriers trapped at the start, the glow curve Nt * rate.
//  - OTOR (one trap, one recombination centre, traps full at the start):
//    rate = s e^(-E/kT) R/(1-R)^2 / (w (1 + w)), w = Wright omega of
//    R/(1-R) - ln((1-R)/R) + F/(1-R), F = (s/beta) * integral of e^(-E/kT').
//    R = An/Am in [0, 1]; R = 0 is first order and R = 1 second order exactly.
//  - Mixed order (Chen): dn/dt = -s' n (n + M), alpha = n0/(n0 + M) in (0, 1),
//    s = s' (n0 + M): rate = s (1-alpha)^2 e^(-E/kT) e^G/(e^G - alpha)^2,
//    G = (1-alpha) F. With this s, alpha -> 0 is first order and alpha -> 1
//    second order.
//  - First-order traps with depths spread around E: a Gaussian of centre E
//    and width sigmaE (cut at 8 sigmaE and at E > 0, renormalised), or an
//    exponential exp(-(E'-E)/sigmaE)/sigmaE for E' >= E (deeper traps fewer),
//    cut where its weight falls below e^-40. Integrated over E' by
//    Gauss-Legendre pieces placed around the depth now emptying.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/kinetics/kinetics_model.h"

namespace tsc::analysis {

enum class TrapModel { kOtor, kMixedOrder, kGaussianDepths, kExponentialDepths };

struct ModelTrapLevel {
  TrapModel model = TrapModel::kOtor;
  double activationEnergyEv = 0;  // E; for a distribution its centre (Gaussian) or edge
  double frequencyFactorPerS = 0;
  double trapDensityPerCm2 = 0;
  // R (OTOR), alpha (mixed order) or sigmaE in eV (distributions).
  double modelParameter = 0;
};

// A Japanese message when the trap cannot be modelled: E, s, Nt as
// CheckTrapLevel, and R outside [0, 1], alpha outside (0, 1), sigmaE not
// positive and finite. Nothing when it can.
std::optional<std::string> CheckModelTrapLevel(const ModelTrapLevel& trap);

// -dn/dt / n0 at temperatureK. Throws std::invalid_argument for a trap or
// programme the checks refuse, as ReleaseRatePerS does.
double ModelReleaseRatePerS(const ModelTrapLevel& trap, const HeatingProgramme& heating,
                            double temperatureK, const PhysicalConstants& constants);

// Sum over the traps of Nt * rate (carriers per cm2 per second).
std::vector<double> ModelGlowCurve(std::span<const ModelTrapLevel> traps,
                                   const HeatingProgramme& heating,
                                   std::span<const double> temperaturesK,
                                   const PhysicalConstants& constants);

// The same as a TSC current in amperes (Nt in cm-2, S in mm2).
std::vector<double> ModelTscCurrentCurveA(std::span<const ModelTrapLevel> traps,
                                          const HeatingProgramme& heating,
                                          double electrodeAreaMm2,
                                          std::span<const double> temperaturesK,
                                          const PhysicalConstants& constants);

// The model's own Tm (from its exact peak condition), Im, T1 and T2.
ModelPeak ModelPeakOf(const ModelTrapLevel& trap, const HeatingProgramme& heating,
                      const PhysicalConstants& constants);

// Wright omega: the w with w + ln w = x, W0(e^x) without forming e^x where
// it would overflow. 0 for x = -inf.
double WrightOmega(double x);

}  // namespace tsc::analysis
