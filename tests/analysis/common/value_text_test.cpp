// SPDX-License-Identifier: GPL-3.0-or-later
// A value with its error as the window shows it, printf's significant
// digits, and the full double for copying. (tsc-cli's table:
// tests/cli/table_number_test.cpp.)
#include "analysis/common/value_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace tsc::analysis {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct ErrorCase {
  const char *name;
  double value;
  std::optional<double> sigma;
  const char *window;  // ValueErrorText
};

const ErrorCase kErrorCases[] = {
    {"energy", 1.18234, 0.00123, "1.1823 ± 0.0012"},
    {"temperature", 490.47, 0.031, "490.470 ± 0.031"},
    {"error above 10", 12345.6, 23.0, "12346 ± 23"},
    {"frequency", 8.013e10, 1.2e9, "(8.01 ± 0.12)e+10"},
    {"small current", 3.2e-13, 4e-15, "(3.200 ± 0.040)e-13"},
    {"error larger than value", 0.5, 3.0, "0.5 ± 3.0"},
    // A curve without noise: seven digits and "less than one in the last".
    {"tiny error", 0.80005604852, 6.8e-10, "0.8000560(<1)"},
    {"tiny error, temperature", 378.084804393, 1.1e-8, "378.0848(<1)"},
    {"tiny error, large value", 1.234567891e12, 2.1e3, "1.234568(<1)e+12"},
    // s known to no digit: the value's own power of ten.
    {"error above a large value", 5e17, 1.2e18, "(5 ± 12)e+17"},
    {"error rounds up a decade", 2.0, 0.0996, "2.00 ± 0.10"},
    // The power of ten is the rounded value's: the mantissa stays below 10.
    {"tiny error, just under a power of ten", 9.99999999e11, 1e-3, "1.000000(<1)e+12"},
    {"tiny error, exact power of ten", 1e12, 1e-3, "1.000000(<1)e+12"},
    {"tiny error, negative, just under", -9.99999999e11, 1e-3, "-1.000000(<1)e+12"},
    {"tiny error, just under 10^6", 999999.99996, 1e-9, "1.000000(<1)e+06"},
    {"tiny error, just under 10^3", 999.99999996, 1e-12, "1000.000(<1)"},
    {"tiny error, small, just under", 9.99999999e-5, 1e-16, "1.000000(<1)e-04"},
    {"error, just under a power of ten", 9.996e10, 1.2e9, "(1.000 ± 0.012)e+11"},
    {"error, negative, just under", -9.996e10, 1.2e9, "(-1.000 ± 0.012)e+11"},
    {"error, exact power of ten", 1e11, 1.2e9, "(1.000 ± 0.012)e+11"},
    {"error, plain digits, just under", 99.9996, 0.012, "100.000 ± 0.012"},
    {"value below the error's digits", 3e16, 1.2e18, "(0.0 ± 1.2)e+18"},
    {"no error", 1.18234, std::nullopt, "1.182"},
    {"no error, just under a power of ten", 9.99999999e11, std::nullopt, "1e+12"},
    // The window shows no error that is not positive and finite.
    {"zero error", 1.18234, 0.0, "1.182"},
    {"not finite", kInf, 1.0, "-"},
};

TEST(ValueTextTest, ValueWithErrorInTheWindow) {
  for (const ErrorCase &c : kErrorCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValueErrorText(c.value, c.sigma), c.window);
  }
}

TEST(ValueTextTest, SignificantDigitsAsPrintfGivesThem) {
  struct Case {
    double value;
    int digits;
    const char *text;
  };
  const Case cases[] = {
      {490.47, 6, "490.47"},         {1.18234567, 6, "1.18235"}, {8.013e10, 6, "8.013e+10"},
      {0.000123, 6, "0.000123"},     {1e-5, 6, "1e-05"},         {999999.5, 6, "1e+06"},
      {0.0312, 2, "0.031"},          {1.2e9, 2, "1.2e+09"},      {-0.0996, 2, "-0.1"},
      {0.0, 6, "0"},                 {kInf, 6, "inf"},           {-kInf, 2, "-inf"},
      {1.0 / 3.0, 17, "0.33333333333333331"},
  };
  for (const Case &c : cases) EXPECT_EQ(SignificantText(c.value, c.digits), c.text) << c.value;
  EXPECT_EQ(SignificantText(std::numeric_limits<double>::quiet_NaN(), 6), "nan");
}

TEST(ValueTextTest, SeparatorIsPassedIn) {
  EXPECT_EQ(ValueErrorText(1.18234, 0.00123, ','), "1,1823 ± 0,0012");
  EXPECT_EQ(ExactText(0.1, ','), "0,1");
}

// Copying keeps every digit: the text reads back as the same double.
TEST(ValueTextTest, ExactTextRoundTrips) {
  for (double v : {0.1, 1.0 / 3.0, 1.182345678901234, 8.0e10, 1e-20, -2.5e300}) {
    EXPECT_EQ(std::stod(ExactText(v)), v) << ExactText(v);
  }
}

}  // namespace
}  // namespace tsc::analysis
