// SPDX-License-Identifier: GPL-3.0-or-later
// The vertical axis of the analysis charts: values from about 1e-20 A up
// are shown as short numbers with a prefixed unit (3.2e-13 A -> 320 fA) or,
// for a curve in arbitrary units, with a power of ten in the title.
#pragma once

#include <optional>
#include <string>

namespace tsc::ui::analysis {

struct IntensityScale {
  double factor = 1.0;   // shown value = value in the curve's unit * factor
  std::string unitText;  // "fA", "×10⁶" or empty
};

// largestMagnitude: the largest |value| in the curve's unit. amperesPerUnit:
// one unit of the curve in A (1e-12 for a curve in pA), nothing for
// arbitrary units. The shown largest value lies in [1, 1000).
// Examples: 3.2e-13 with 1 -> {1e15, "fA"}; 2.5 with 1e-6 -> {1, "μA"};
// 4.1e5 arbitrary -> {1e-3, "×10³"}; 12 arbitrary -> {1, ""}.
IntensityScale ScaleFor(double largestMagnitude, std::optional<double> amperesPerUnit);

}  // namespace tsc::ui::analysis
