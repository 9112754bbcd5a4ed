// SPDX-License-Identifier: GPL-3.0-or-later
// A value with its error, as the window (analysis ValueErrorText) and
// tsc-cli's table (tools/cli TableValueErrorText) show it: one table of
// cases, so that the two rules stay side by side.
#pragma once

#include <limits>
#include <optional>

namespace tsc::test {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

struct ErrorCase {
  const char *name;
  double value;
  std::optional<double> sigma;
  const char *window;  // ValueErrorText
  const char *table;   // tsc-cli's TableValueErrorText (tests/cli)
};

inline const ErrorCase kErrorCases[] = {
    {"energy", 1.18234, 0.00123, "1.1823 ± 0.0012", "1.18234 ± 0.0012"},
    {"temperature", 490.47, 0.031, "490.470 ± 0.031", "490.47 ± 0.031"},
    {"error above 10", 12345.6, 23.0, "12346 ± 23", "12345.6 ± 23"},
    {"frequency", 8.013e10, 1.2e9, "(8.01 ± 0.12)e+10", "8.013e+10 ± 1.2e+09"},
    {"small current", 3.2e-13, 4e-15, "(3.200 ± 0.040)e-13", "3.2e-13 ± 4e-15"},
    {"error larger than value", 0.5, 3.0, "0.5 ± 3.0", "0.5 ± 3"},
    // A curve without noise: seven digits and "less than one in the last".
    {"tiny error", 0.80005604852, 6.8e-10, "0.8000560(<1)", "0.800056 ± 6.8e-10"},
    {"tiny error, temperature", 378.084804393, 1.1e-8, "378.0848(<1)", "378.085 ± 1.1e-08"},
    {"tiny error, large value", 1.234567891e12, 2.1e3, "1.234568(<1)e+12", "1.23457e+12 ± 2.1e+03"},
    // s known to no digit: the value's own power of ten.
    {"error above a large value", 5e17, 1.2e18, "(5 ± 12)e+17", "5e+17 ± 1.2e+18"},
    {"error rounds up a decade", 2.0, 0.0996, "2.00 ± 0.10", "2 ± 0.1"},
    // The power of ten is the rounded value's: the mantissa stays below 10.
    {"tiny error, just under a power of ten", 9.99999999e11, 1e-3, "1.000000(<1)e+12",
     "1e+12 ± 0.001"},
    {"tiny error, exact power of ten", 1e12, 1e-3, "1.000000(<1)e+12", "1e+12 ± 0.001"},
    {"tiny error, negative, just under", -9.99999999e11, 1e-3, "-1.000000(<1)e+12",
     "-1e+12 ± 0.001"},
    {"tiny error, just under 10^6", 999999.99996, 1e-9, "1.000000(<1)e+06", "1e+06 ± 1e-09"},
    {"tiny error, just under 10^3", 999.99999996, 1e-12, "1000.000(<1)", "1000 ± 1e-12"},
    {"tiny error, small, just under", 9.99999999e-5, 1e-16, "1.000000(<1)e-04", "0.0001 ± 1e-16"},
    {"error, just under a power of ten", 9.996e10, 1.2e9, "(1.000 ± 0.012)e+11",
     "9.996e+10 ± 1.2e+09"},
    {"error, negative, just under", -9.996e10, 1.2e9, "(-1.000 ± 0.012)e+11",
     "-9.996e+10 ± 1.2e+09"},
    {"error, exact power of ten", 1e11, 1.2e9, "(1.000 ± 0.012)e+11", "1e+11 ± 1.2e+09"},
    {"error, plain digits, just under", 99.9996, 0.012, "100.000 ± 0.012", "99.9996 ± 0.012"},
    // A value the error's place would round to 0 keeps two digits of its
    // own: a fitted 0.4876 eV is never shown as 0.
    {"value below the error's digits", 3e16, 1.2e18, "3e+16 ± 1.2e+18", "3e+16 ± 1.2e+18"},
    {"energy lost in its error", 0.4876, 99.0, "0.49 ± 99", "0.4876 ± 99"},
    {"width lost in its error", 0.068, 18.0, "0.068 ± 18", "0.068 ± 18"},
    {"negative value lost in its error", -0.0123, 4.2, "-0.012 ± 4.2", "-0.0123 ± 4.2"},
    {"no error", 1.18234, std::nullopt, "1.182", "1.18234"},
    {"no error, just under a power of ten", 9.99999999e11, std::nullopt, "1e+12", "1e+12"},
    // The window shows no error that is not positive and finite; the table
    // shows whatever the fit gave.
    {"zero error", 1.18234, 0.0, "1.182", "1.18234 ± 0"},
    {"not finite", kInf, 1.0, "-", "inf ± 1"},
};

}  // namespace tsc::test
