// SPDX-License-Identifier: GPL-3.0-or-later
// A measured TSC or glow curve as the analysis takes it: points in
// ascending, distinct temperatures, and what its file said about itself.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/units.h"

namespace tsc::analysis {

struct MeasuredCurve {
  std::vector<double> temperaturesK;  // strictly increasing, all > 0
  std::vector<double> signal;         // one per temperature: a current or an intensity

  // From the calculator's result file header; nothing for other files.
  bool fromResultFile = false;
  std::optional<double> heatingRateKPerMin;
  std::optional<UnitRow> currentUnit;  // the signal is a current in this unit

  // The temperature unit the file's header named ("T (°C)", "T [K]"), which
  // the read followed whatever it was asked; kNone when no header named one.
  enum class HeaderUnit { kNone, kKelvin, kCelsius };
  HeaderUnit headerTemperatureUnit = HeaderUnit::kNone;

  // The first line whose temperature was below an earlier one (the points
  // were sorted); 0 when the file listed them in ascending order.
  std::size_t firstOutOfOrderLine = 0;

  std::optional<double> HeatingRateKPerS() const {
    if (!heatingRateKPerMin) return std::nullopt;
    return KPerSFromKPerMin(*heatingRateKPerMin);
  }
};

}  // namespace tsc::analysis
