// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/units.h"

#include "text/core_texts.h"

namespace tsc {

// Holds the current units in one table, built on the first call and shared by reference; the name
// lookup scans it in order and returns a copy of the matching row.
const std::array<UnitRow, 5>& UnitTable() {
  static const std::array<UnitRow, 5> table = {{
      {"[ A ]", 1.0, text::kPeakCurrentCaptionA, "A"},
      {"[ mA ]", 1e3, text::kPeakCurrentCaptionMA, "mA"},
      {text::kUnitUA, 1e6, text::kPeakCurrentCaptionUA, "uA"},
      {"[ nA ]", 1e9, text::kPeakCurrentCaptionNA, "nA"},
      {"[ pA ]", 1e12, text::kPeakCurrentCaptionPA, "pA"},
  }};
  return table;
}

std::optional<UnitRow> UnitNamed(std::string_view cliName) {
  for (const UnitRow& row : UnitTable()) {
    // Compares the text exactly, so "ma" finds nothing.
    if (cliName == row.cliName) return row;
  }
  return std::nullopt;
}

}  // namespace tsc
