// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

#include "core/number_text.h"

namespace {

// Checks how a double is written as text: at most 15 significant digits, trailing zeros dropped,
// and a plain or an exponent form chosen by size. A table covers the default decimal point;
// separate tests cover another separator and the digit that decides the rounding. The expected
// text also serves as the printed name of a failing case.
struct NumberTextCase {
  double value;
  const char* text;
  friend void PrintTo(const NumberTextCase& c, std::ostream* os) { *os << c.text; }
};

class NumberTextTable : public ::testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberTextTable, WritesGeneralFormatWith15Digits) {
  EXPECT_EQ(tsc::NumberText(GetParam().value), GetParam().text);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Rounding to 15 digits comes before the choice of form. 999999999999999.9 rounds up to 1e15,
// which needs 16 digits before the point, so it is written 1E15, while 1e14 stays plain. At the
// small end 0.0001 is plain and 0.00001 becomes 1E-5. Minus zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Examples, NumberTextTable,
    ::testing::Values(
        NumberTextCase{0.8, "0.8"}, NumberTextCase{1, "1"}, NumberTextCase{200, "200"},
        NumberTextCase{0.05, "0.05"}, NumberTextCase{1e8, "100000000"},
        NumberTextCase{1e13, "10000000000000"}, NumberTextCase{1e14, "100000000000000"},
        NumberTextCase{999999999999999.0, "999999999999999"},
        NumberTextCase{999999999999999.9, "1E15"}, NumberTextCase{1e15, "1E15"},
        NumberTextCase{1.5e15, "1.5E15"}, NumberTextCase{12345.678, "12345.678"},
        NumberTextCase{0.0001, "0.0001"}, NumberTextCase{0.00012345, "0.00012345"},
        NumberTextCase{0.00001, "1E-5"}, NumberTextCase{0.000099999, "9.9999E-5"},
        NumberTextCase{1.602e-19, "1.602E-19"},
        NumberTextCase{1.23456789012345e-11, "1.23456789012345E-11"},
        NumberTextCase{1.2345678901234568e-11, "1.23456789012346E-11"},
        NumberTextCase{1.0 / 3, "0.333333333333333"},
        NumberTextCase{2.0 / 3, "0.666666666666667"},
        NumberTextCase{1.0 / 60, "0.0166666666666667"},
        NumberTextCase{0.1 + 0.2, "0.3"}, NumberTextCase{1e100, "1E100"},
        NumberTextCase{1e-100, "1E-100"}, NumberTextCase{-0.05, "-0.05"},
        NumberTextCase{-3.5e-12, "-3.5E-12"}, NumberTextCase{0.0, "0"},
        NumberTextCase{-0.0, "0"}, NumberTextCase{kInf, "INF"}, NumberTextCase{-kInf, "-INF"},
        NumberTextCase{std::numeric_limits<double>::quiet_NaN(), "NAN"},
        // Accumulated temperatures as the run lists them.
        NumberTextCase{209.99999999999943, "209.999999999999"},
        NumberTextCase{399.90000000003, "399.90000000003"},
        NumberTextCase{201.00000000000023, "201"},
        // Carry out of the first digit, and extremes of the double range.
        NumberTextCase{9.9999999999999999e-5, "0.0001"},
        NumberTextCase{std::numeric_limits<double>::max(), "1.79769313486232E308"},
        NumberTextCase{std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"}));

// The separator replaces the point in both forms and leaves the exponent as it is.
TEST(NumberText, UsesTheGivenDecimalSeparator) {
  EXPECT_EQ(tsc::NumberText(0.05, ','), "0,05");
  EXPECT_EQ(tsc::NumberText(1.5e15, ','), "1,5E15");
  EXPECT_EQ(tsc::NumberText(-0.00012345, ','), "-0,00012345");
}

// Digits 17 and 18 never decide the rounding: ...4999 at digits 16-18 rounds
// down even though the value is above the halfway point of 15 digits.
TEST(NumberText, RoundsOnTheSixteenthDigitOnly) {
  // After the leading 1 and 14 zeros the sixteenth digit is 4, so the rest is dropped; in the next
  // value it is 5, which raises the fifteenth digit to 1.
  EXPECT_EQ(tsc::NumberText(1.00000000000000499), "1");
  EXPECT_EQ(tsc::NumberText(1.0000000000000051), "1.00000000000001");
}

}  // namespace
