// SPDX-License-Identifier: GPL-3.0-or-later
// Forward models of a trap level emptied by a linear heating programme:
// first order (Randall-Wilkins), second order (Garlick-Gibson) and general
// order b (May-Partridge), with the temperature integral taken exactly from
// the exponential integral E2 rather than summed. A TSC curve is the current
// q * S * Nt * rate, as the calculator computes it; a glow curve is Nt * rate.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/common/analysis_status.h"
#include "analysis/common/constants.h"
#include "analysis/kinetics/peak_order.h"

namespace tsc::analysis {

// One trap level.
struct TrapLevel {
  // First, Second or General; the other models are ModelTrapLevel's
  // (trap_models.h).
  PeakOrder order = PeakOrder::kFirst;
  double activationEnergyEv = 0;
  // First order: s (the calculator's escape frequency nu). Second and general
  // order: the effective factor s'' = s' * n0^(b-1), also in 1/s, so that all
  // three orders share one scale.
  double frequencyFactorPerS = 0;
  double kineticOrderB = 1;      // read for General only; must be > 1
  double trapDensityPerCm2 = 0;  // n0 = Nt, the carriers trapped at the start
};

struct HeatingProgramme {
  double startTemperatureK = 0;  // the integral runs from here; 0 is absolute zero
  double heatingRateKPerS = 1;
};

// A Japanese message when the trap cannot be modelled (not one of the three
// orders, energy, factor or density not positive and finite, b not above
// 1); nothing when it can.
std::optional<std::string> CheckTrapLevel(const TrapLevel& trap);
// The same for the heating programme (start below 0, rate not positive).
std::optional<std::string> CheckHeatingProgramme(const HeatingProgramme& heating);

// Integral of exp(-energyOverBoltzmannK / T') dT' from fromK to toK, with
// energyOverBoltzmannK = E/k in kelvin: T*E2(E/kT) taken at both ends.
// 0 when toK <= fromK.
double BoltzmannIntegralK(double energyOverBoltzmannK, double fromK, double toK);

// Carriers released per second per carrier trapped at the start, -dn/dt / n0,
// at temperatureK. The model functions below throw std::invalid_argument for
// a trap or programme that the two checks above refuse.
double ReleaseRatePerS(const TrapLevel& trap, const HeatingProgramme& heating,
                       double temperatureK, const PhysicalConstants& constants);

// Sum over the traps of Nt * rate, carriers per cm2 per second, at each
// temperature: the glow curve.
std::vector<double> GlowCurve(std::span<const TrapLevel> traps, const HeatingProgramme& heating,
                              std::span<const double> temperaturesK,
                              const PhysicalConstants& constants);

// Sum over the traps of q * S * Nt * rate in amperes at each temperature: the
// TSC current, as the calculator forms it (Nt in cm-2, S in mm2).
std::vector<double> TscCurrentCurveA(std::span<const TrapLevel> traps,
                                     const HeatingProgramme& heating, double electrodeAreaMm2,
                                     std::span<const double> temperaturesK,
                                     const PhysicalConstants& constants);

// A Japanese message when a value of a model's curve or peak (after any
// scaling by the caller) is not finite: a density or area so large that
// q * S * Nt * rate overflows. Nothing when all are finite.
std::optional<std::string> CheckModelValues(std::span<const double> values);

// Carriers per cm2 per second times q * S: amperes.
double TscCurrentFromReleaseA(double releasePerCm2PerS, double electrodeAreaMm2,
                              const PhysicalConstants& constants);

// A model's own peak, free of any sampling: Tm from the peak condition
// (first order: beta*E/(k*Tm^2) = s*exp(-E/(k*Tm)), solved with Lambert W),
// the release Im = Nt * rate at Tm, and T1 < Tm < T2 where it is Im/2.
struct ModelPeak {
  AnalysisStatus status;  // fails when the peak lies below the start temperature
  double peakTemperatureK = 0;
  double peakReleasePerCm2PerS = 0;
  double lowHalfTemperatureK = 0;   // T1
  double highHalfTemperatureK = 0;  // T2
};

ModelPeak ModelPeakOf(const TrapLevel& trap, const HeatingProgramme& heating,
                      const PhysicalConstants& constants);

}  // namespace tsc::analysis
