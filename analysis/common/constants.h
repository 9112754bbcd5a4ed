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

  // k in eV/K: 8.617333262e-5 for CODATA 2018.
  double BoltzmannEvPerK() const { return boltzmannJPerK / joulePerElectronVolt; }
};

// CODATA 2018 (exact SI values): k = 1.380649e-23 J/K, q = 1.602176634e-19 C,
// so k = 8.617333262e-5 eV/K.
inline constexpr PhysicalConstants kCodata2018{"codata2018", 1.380649e-23, 1.602176634e-19,
                                               1.602176634e-19};

// The calculator's run: k = 1.3804e-23 J/K, and 1.602e-19 both as joules per
// electronvolt and as the charge.
inline constexpr PhysicalConstants kClassicConstants{"classic", 1.3804e-23, 1.602e-19, 1.602e-19};

// "codata2018" or "classic"; nothing for any other name.
std::optional<PhysicalConstants> ConstantsNamed(std::string_view name);

}  // namespace tsc::analysis
