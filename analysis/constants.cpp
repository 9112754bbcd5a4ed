// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/constants.h"

namespace tsc::analysis {

// Compares the name by content and letter case with both constant sets and returns a copy.
std::optional<PhysicalConstants> ConstantsNamed(std::string_view name) {
  for (const PhysicalConstants& c : {kCodata2018, kClassicConstants}) {
    if (name == c.name) return c;
  }
  return std::nullopt;
}

}  // namespace tsc::analysis
