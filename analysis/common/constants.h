// SPDX-License-Identifier: GPL-3.0-or-later
// Named physical constants of the analysis: CODATA 2018 by default, or the
// calculator's own values so that a model can be set beside its run exactly.
#pragma once

#include <optional>
#include <string_view>

namespace tsc::analysis {

struct PhysicalConstants {
  const char* name;             // "codata2018" or "classic", as typed after --constants
  double boltzmannJPerK;        // k
  double joulePerElectronVolt;  // turns an energy in eV into J
  double elementaryChargeC;     // q, positive
  double planckJS;              // h, for the Eyring form of a relaxation time
  double avogadroPerMol;        // N_A, for enthalpies and entropies per mole
  double vacuumPermittivityFPerM;  // ε0, for a dielectric increment

  // k in eV/K: 8.617333262e-5 for CODATA 2018.
  double BoltzmannEvPerK() const { return boltzmannJPerK / joulePerElectronVolt; }
};

// CODATA 2018 (exact SI values): k = 1.380649e-23 J/K, q = 1.602176634e-19 C,
// so k = 8.617333262e-5 eV/K; h = 6.62607015e-34 J s, N_A = 6.02214076e23 /mol;
// ε0 = 8.8541878128e-12 F/m (measured, not exact).
inline constexpr PhysicalConstants kCodata2018{"codata2018",     1.380649e-23,   1.602176634e-19,
                                               1.602176634e-19,  6.62607015e-34, 6.02214076e23,
                                               8.8541878128e-12};

// The calculator's run: k = 1.3804e-23 J/K, and 1.602e-19 both as joules per
// electronvolt and as the charge. The calculator has no h, N_A or ε0; this
// set takes them to four digits like its k: h = 6.626e-34 J s,
// N_A = 6.022e23 /mol, ε0 = 8.854e-12 F/m.
inline constexpr PhysicalConstants kClassicConstants{"classic", 1.3804e-23, 1.602e-19, 1.602e-19,
                                                     6.626e-34, 6.022e23,   8.854e-12};

// "codata2018" or "classic"; nothing for any other name.
std::optional<PhysicalConstants> ConstantsNamed(std::string_view name);

}  // namespace tsc::analysis
