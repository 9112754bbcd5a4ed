// SPDX-License-Identifier: GPL-3.0-or-later
// One cell of a measured curve's table read as a number, strictly: a sign,
// digits with at most one decimal separator and an optional exponent, and
// nothing else. Locale-free, unlike the calculator's field rule.
#pragma once

#include <string_view>

namespace tsc::analysis {

enum class CellKind {
  kNumber,     // value holds it; a magnitude below the smallest double is 0
  kNotNumber,  // anything else, the empty cell included
  kNotFinite,  // NaN, infinity (as C or the calculator write them) or beyond the double range
};

struct Cell {
  CellKind kind = CellKind::kNotNumber;
  double value = 0;
};

// Examples: "300" "-1.5e-12" "+.5" "2." "1E5" -> numbers; "1,5" only with
// decimalSeparator ','; "NAN" "-INF" "inf" "1e400" -> not finite; "" "1e"
// "0x10" "300K" "1 2" -> not numbers.
Cell ReadNumberCell(std::string_view text, char decimalSeparator = '.');

}  // namespace tsc::analysis
