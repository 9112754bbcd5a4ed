// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/read_parameters.h"

#include "core/number_from_text.h"
#include "core/tsc_math.h"
#include "text/core_texts.h"

namespace tsc {

// Parses the field texts into RunState and checks the stored temperatures in a separate step, so
// ReadParameters has to run before CheckTemperatures.
void ReadParameters(RunState& state, const FieldTexts& fields, char decimalSeparator) {
  const auto read = [&](std::size_t i) {
    return StoreDouble(NumberFromText(fields[i], decimalSeparator));
  };
  state.ActivationEnergy = read(0);
  // Derived before the next field is read, so both energies agree even if a later field throws.
  state.ActivationEnergyJ = StoreDouble(Mul(state.ActivationEnergy, kJoulePerElectronVolt));
  state.EscapeFrequency = read(1);
  state.TrapDensity = read(2);
  state.StartTemp = read(3);
  state.EndTemp = read(4);
  state.HeatingRate = read(5);
  state.ElectrodeArea = read(6);
  state.IntegStep = read(7);
  state.TempStep = read(8);
  // Reached only when every field was read; a failing field leaves both constants as they were.
  state.Boltzmann = kBoltzmann;
  state.ElectronCharge = kElectronCharge;
}

std::optional<std::string> CheckTemperatures(const RunState& state) {
  if (state.StartTemp < 0) return std::string(text::kNegativeTemperature);
  if (state.EndTemp < 0) return std::string(text::kNegativeTemperature);
  // Equal start and end temperatures pass.
  if (state.StartTemp > state.EndTemp) return std::string(text::kTemperatureOrder);
  return std::nullopt;
}

}  // namespace tsc
