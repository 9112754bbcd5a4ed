// SPDX-License-Identifier: GPL-3.0-or-later
// Number texts of the analysis: a value with its standard error, plain
// values with a few significant digits, and the full double for copying.
// The window rounds the error to two significant digits and the value to
// the same place, with its locale's decimal separator; tsc-cli's table
// keeps its fixed six digits and two for the error (tools/cli).
#pragma once

#include <optional>
#include <string>

namespace tsc::analysis {

// 1.18234 ± 0.00123 -> "1.1823 ± 0.0012"; 490.47 ± 0.031 -> "490.470 ± 0.031";
// 8.013e10 ± 1.2e9 -> "(8.01 ± 0.12)e+10"; 3.2e-13 ± 4e-15 -> "(3.200 ± 0.040)e-13".
// 5e17 ± 1.2e18 -> "(5 ± 12)e+17". When the rule would show more than six
// digits (a curve without noise), seven and "(<1)", less than one in the
// last: 0.80005604852 ± 6.8e-10 -> "0.8000560(<1)".
// A value that the error's place would round to nothing keeps two digits of
// its own: 0.4876 ± 99 -> "0.49 ± 99".
// Without a positive finite error it is ValueText.
std::string ValueErrorText(double value, std::optional<double> sigma, char decimalSeparator = '.');

// The data do not fix the value: its standard error is at least as large as
// the value itself (or not finite). 0.4876 ± 99 and 0 ± 0.1 are; 1.2 ± 0.3
// and a value without an error are not.
bool Undetermined(double value, std::optional<double> sigma);

// General format with a few significant digits: 1.18234 -> "1.182",
// 8.013e10 -> "8.013e+10", 0.000123 -> "0.000123"; NaN and infinities -> "-".
std::string ValueText(double value, char decimalSeparator = '.', int significantDigits = 4);

// The shortest text that reads back as the same double: 0.1 -> "0.1",
// 1.0/3 -> "0.3333333333333333".
std::string ExactText(double value, char decimalSeparator = '.');

// printf's "%.*g" (the program keeps the C locale's "."): `digits` significant
// digits, trailing zeros dropped, the exponent form for large and small
// magnitudes: (490.47, 6) -> "490.47", (8.013e10, 6) -> "8.013e+10",
// (0.0312, 2) -> "0.031", (1.2e9, 2) -> "1.2e+09"; NaN "nan", infinity
// "inf". The texts of messages and of tsc-cli's tables.
std::string SignificantText(double value, int digits);

}  // namespace tsc::analysis
