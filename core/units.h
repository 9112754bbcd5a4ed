// SPDX-License-Identifier: GPL-3.0-or-later
// The units: the five current units, the Celsius scale and the heating
// rate's two time bases.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tsc {

struct UnitRow {
  const char* caption;       // radio button caption, also Label26 and UnitText
  double factor;             // amperes to this unit
  const char* peakCaption;   // Label23
  const char* cliName;       // tsc-cli --unit
};

const std::array<UnitRow, 5>& UnitTable();

// The row of tsc-cli's unit name (A, mA, uA, nA, pA), or nothing.
std::optional<UnitRow> UnitNamed(std::string_view cliName);

// 0 °C in kelvin: a temperature in °C plus this is the same in K.
inline constexpr double kZeroCelsiusK = 273.15;

// A heating rate in K/min divided by this is the same rate in K/s. (The
// calculator multiplies by the extended 1/60 instead: see tsc_math.cpp.)
inline constexpr double kSecondsPerMinute = 60.0;

constexpr double KPerSFromKPerMin(double rateKPerMin) { return rateKPerMin / kSecondsPerMinute; }
constexpr double KPerMinFromKPerS(double rateKPerS) { return rateKPerS * kSecondsPerMinute; }

}  // namespace tsc
