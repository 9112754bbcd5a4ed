// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli's table numbers: six significant digits for a value, two for its
// error, and every error the fit gave (the window's rule beside it is
// tests/analysis/common/value_text_test.cpp, the same values).
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "tools/cli/result_report.h"

namespace tsc::cli {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct TableCase {
  const char *name;
  double value;
  std::optional<double> sigma;
  const char *text;
};

const TableCase kTableCases[] = {
    {"energy", 1.18234, 0.00123, "1.18234 ± 0.0012"},
    {"temperature", 490.47, 0.031, "490.47 ± 0.031"},
    {"error above 10", 12345.6, 23.0, "12345.6 ± 23"},
    {"frequency", 8.013e10, 1.2e9, "8.013e+10 ± 1.2e+09"},
    {"small current", 3.2e-13, 4e-15, "3.2e-13 ± 4e-15"},
    {"error larger than value", 0.5, 3.0, "0.5 ± 3"},
    {"tiny error", 0.80005604852, 6.8e-10, "0.800056 ± 6.8e-10"},
    {"tiny error, temperature", 378.084804393, 1.1e-8, "378.085 ± 1.1e-08"},
    {"tiny error, large value", 1.234567891e12, 2.1e3, "1.23457e+12 ± 2.1e+03"},
    {"error above a large value", 5e17, 1.2e18, "5e+17 ± 1.2e+18"},
    {"error rounds up a decade", 2.0, 0.0996, "2 ± 0.1"},
    {"tiny error, just under a power of ten", 9.99999999e11, 1e-3, "1e+12 ± 0.001"},
    {"tiny error, exact power of ten", 1e12, 1e-3, "1e+12 ± 0.001"},
    {"tiny error, negative, just under", -9.99999999e11, 1e-3, "-1e+12 ± 0.001"},
    {"tiny error, just under 10^6", 999999.99996, 1e-9, "1e+06 ± 1e-09"},
    {"tiny error, just under 10^3", 999.99999996, 1e-12, "1000 ± 1e-12"},
    {"tiny error, small, just under", 9.99999999e-5, 1e-16, "0.0001 ± 1e-16"},
    {"error, just under a power of ten", 9.996e10, 1.2e9, "9.996e+10 ± 1.2e+09"},
    {"error, negative, just under", -9.996e10, 1.2e9, "-9.996e+10 ± 1.2e+09"},
    {"error, exact power of ten", 1e11, 1.2e9, "1e+11 ± 1.2e+09"},
    {"error, plain digits, just under", 99.9996, 0.012, "99.9996 ± 0.012"},
    {"value below the error's digits", 3e16, 1.2e18, "3e+16 ± 1.2e+18"},
    {"no error", 1.18234, std::nullopt, "1.18234"},
    {"no error, just under a power of ten", 9.99999999e11, std::nullopt, "1e+12"},
    {"zero error", 1.18234, 0.0, "1.18234 ± 0"},
    {"not finite", kInf, 1.0, "inf ± 1"},
};

TEST(TableNumberTest, ValueWithError) {
  for (const TableCase &c : kTableCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TableValueErrorText(c.value, c.sigma), c.text);
  }
}

TEST(TableNumberTest, ValueAloneAndOffsets) {
  EXPECT_EQ(TableNumber(490.483), "490.483");
  EXPECT_EQ(TableNumber(8.0123449e10), "8.01234e+10");
  EXPECT_EQ(TableErrorText(0.000254), "0.00025");
  EXPECT_EQ(TableErrorText(3.5e7), "3.5e+07");
}

}  // namespace
}  // namespace tsc::cli
