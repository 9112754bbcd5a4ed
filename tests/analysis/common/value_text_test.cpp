// SPDX-License-Identifier: GPL-3.0-or-later
// A value with its error as the window shows it, printf's significant
// digits, and the full double for copying. (tsc-cli's table:
// tests/cli/table_number_test.cpp.)
#include "analysis/common/value_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "tests/analysis/common/value_error_cases.h"

namespace tsc::analysis {
namespace {

using test::ErrorCase;
using test::kErrorCases;
using test::kInf;

TEST(ValueTextTest, ValueWithErrorInTheWindow) {
  for (const ErrorCase &c : kErrorCases) {
    SCOPED_TRACE(c.name);
    // No separator is passed, so this also holds the default to a decimal point.
    EXPECT_EQ(ValueErrorText(c.value, c.sigma), c.window);
  }
}

// The rows sit where printf's %g changes form. 0.000123 has the exponent -4 and stays plain, while
// 1e-5 goes to exponent form; 999999.5 rounds up to seven digits at six significant ones and so
// becomes 1e+06. Trailing zeros are dropped: -0.0996 rounds to -0.10 and shows as -0.1.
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

// The limit is inclusive and ignores the value's sign: 2.0 with an error of 2.0 is undetermined,
// with 1.999 it is not. A missing error does not count as a large one.
TEST(ValueTextTest, UndeterminedWhenTheErrorReachesTheValue) {
  const struct {
    const char *name;
    double value;
    std::optional<double> sigma;
    bool undetermined;
  } cases[] = {
      {"error far above", 0.4876, 99.0, true},
      {"error equal", 2.0, 2.0, true},
      {"negative value", -0.5, 0.6, true},
      {"zero value", 0.0, 0.1, true},
      {"error not finite", 1.0, kInf, true},
      {"determined", 1.2, 0.3, false},
      {"error just below", 2.0, 1.999, false},
      {"no error", 0.4876, std::nullopt, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Undetermined(c.value, c.sigma), c.undetermined);
  }
}

TEST(ValueTextTest, SeparatorIsPassedIn) {
  // The comma has to replace the point in the error as well as in the value.
  EXPECT_EQ(ValueErrorText(1.18234, 0.00123, ','), "1,1823 ± 0,0012");
  EXPECT_EQ(ExactText(0.1, ','), "0,1");
}

// Copying keeps every digit: the text reads back as the same double.
TEST(ValueTextTest, ExactTextRoundTrips) {
  // The values include ones with no short decimal form, such as 1/3, and the comparison is exact,
  // so one lost digit that matters fails.
  for (double v : {0.1, 1.0 / 3.0, 1.182345678901234, 8.0e10, 1e-20, -2.5e300}) {
    EXPECT_EQ(std::stod(ExactText(v)), v) << ExactText(v);
  }
}

}  // namespace
}  // namespace tsc::analysis
