// SPDX-License-Identifier: GPL-3.0-or-later
// The five current units.
#pragma once

#include <array>

namespace tsc {

struct UnitRow {
  const char* caption;       // radio button caption, also Label26 and UnitText
  double factor;             // amperes to this unit
  const char* peakCaption;   // Label23
  const char* cliName;       // tsc-cli --unit
};

const std::array<UnitRow, 5>& UnitTable();

}  // namespace tsc
