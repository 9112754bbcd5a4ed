// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/common/constants.h"

namespace tsc::analysis {

std::optional<PhysicalConstants> ConstantsNamed(std::string_view name) {
  // The braced list holds copies of both sets, so the match is returned by value.
  for (const PhysicalConstants& constants : {kCodata2018, kClassicConstants}) {
    // Compares characters, case included: "Classic" matches nothing.
    if (name == constants.name) return constants;
  }
  return std::nullopt;
}

}  // namespace tsc::analysis
