// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the nine input fields into RunState and checking the temperatures.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/run_state.h"

namespace tsc {

// Texts of Edit1..Edit9, in field order.
using FieldTexts = std::array<std::string, 9>;

// Joules per electronvolt, a constant of its own.
inline constexpr double kJoulePerElectronVolt = 1.602e-19;
inline constexpr double kElectronCharge = -1.602e-19;
inline constexpr double kBoltzmann = 1.3804e-23;

// Reads Edit1..Edit9 in order, storing each value as it goes; a failing field
// throws and leaves the members stored before it with their new values.
void ReadParameters(RunState& state, const FieldTexts& fields, char decimalSeparator);

// The three temperature checks; the message of the first that fails.
std::optional<std::string> CheckTemperatures(const RunState& state);

}  // namespace tsc
