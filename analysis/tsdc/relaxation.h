// SPDX-License-Identifier: GPL-3.0-or-later
// One Debye relaxation and the depolarization current it gives on heating:
//   I(T) = (Q0/τ(T)) exp(−(1/β) ∫_{T0}^{T} dT′/τ(T′)),
// with τ(T) = τ0 exp(E/kT) (Arrhenius) or τ(T) = (h/kT) exp(−ΔS/k) exp(ΔH/kT)
// (Eyring). The Arrhenius form is the first-order peak with s = 1/τ0.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/common/constants.h"

namespace tsc::analysis::tsdc {

enum class RelaxationLaw { kArrhenius, kEyring };

struct Relaxation {
  RelaxationLaw law = RelaxationLaw::kArrhenius;
  double energyEv = 1.0;          // E (Arrhenius) or ΔH (Eyring)
  double tau0S = 1e-12;           // Arrhenius only
  double entropyJPerMolK = 0.0;   // Eyring only: ΔS per mole
  double chargeC = 1e-9;          // Q0, released over the whole peak
};

// A Japanese refusal when a value is not positive and finite (ΔS may have
// either sign); nothing when the relaxation can be computed.
std::optional<std::string> CheckRelaxation(const Relaxation& relaxation);

// τ(T) in s.
double RelaxationTimeS(const Relaxation& relaxation, double temperatureK,
                       const PhysicalConstants& constants);

// The current in A at each temperature (all ≥ startK), heating at rateKPerS
// from startK with the whole charge still held. The temperature integral is
// exact: T·E2(E/kT) for Arrhenius, T²·E3(ΔH/kT) for Eyring.
std::vector<double> DepolarizationCurrentA(const Relaxation& relaxation, double startK,
                                           double rateKPerS, std::span<const double> temperaturesK,
                                           const PhysicalConstants& constants);

// The peak's temperature: where d ln(1/τ)/dT = 1/(βτ); nothing when it lies
// beyond 1e5 K or the values leave a double.
std::optional<double> DepolarizationPeakK(const Relaxation& relaxation, double rateKPerS,
                                          const PhysicalConstants& constants);

}  // namespace tsc::analysis::tsdc
