// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/number_from_text.h"

namespace {

using tsc::NumberFromText;

// Tests reading a number as two steps that fail in different ways. NumberFromText turns the text
// into a long double and throws EConvertError for text it cannot accept. StoreDouble then rounds
// that value to double and throws EOverflow when it does not fit. The value cases pass through
// both steps, and the refused texts must already fail in the first.
struct ParseCase {
  const char* text;
  double value;  // after the store's rounding to double
  friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class ParsesValue : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsesValue, ToTheNearestDouble) {
  const double stored = tsc::StoreDouble(NumberFromText(GetParam().text, '.'));
  EXPECT_EQ(stored, GetParam().value) << "text '" << GetParam().text << "'";
}

// A lone "." reads as 0, and an exponent without digits counts as zero, so "1e+" is 1. "1e-400"
// still fits an extended long double and becomes zero only when rounded to double.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ParsesValue,
    ::testing::Values(ParseCase{"0.8", 0.8}, ParseCase{"1e8", 1e8}, ParseCase{"10e12", 1e13},
                      ParseCase{"  200  ", 200}, ParseCase{"+2", 2}, ParseCase{".5", 0.5},
                      ParseCase{"5.", 5}, ParseCase{"-.5", -0.5}, ParseCase{".", 0},
                      ParseCase{"1e", 1}, ParseCase{"1e+", 1}, ParseCase{"1E-3", 0.001},
                      ParseCase{"0.05", 0.05}, ParseCase{"1e0300", 1e300},
                      ParseCase{"1e-400", 0}, ParseCase{"-1e-400", -0.0},
                      ParseCase{"1.602e-19", 1.602e-19}, ParseCase{"0.1", 0.1},
                      ParseCase{"123456789012345678901234567890", 1.2345678901234568e29},
                      ParseCase{"000000000000000000000000000000000000001", 1},
                      ParseCase{"4.9406564584124654e-324", 4.9406564584124654e-324},
                      ParseCase{"1.7976931348623157e308", 1.7976931348623157e308}));

TEST(NumberFromText, MinusZeroKeepsItsSign) {
  const double v = tsc::StoreDouble(NumberFromText("-0", '.'));
  // Zero and minus zero compare equal, so only the sign bit below tells them apart.
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(std::signbit(v));
}

class Refused : public ::testing::TestWithParam<const char*> {};

TEST_P(Refused, WithConversionErrorQuotingTheWholeText) {
  const std::string text = GetParam();
  try {
    NumberFromText(text, '.');
    FAIL() << "accepted '" << text << "'";
  } catch (const tsc::EConvertError& error) {
    EXPECT_EQ(error.Message(), "'" + text + "' は浮動小数点数ではありません");
  }
}

// Only spaces are trimmed: a tab or an ideographic space makes the text invalid. "1e4999" is well
// formed but beyond even the extended range, which ends near 1.19e4932, so it is refused here and
// not at the store.
INSTANTIATE_TEST_SUITE_P(Texts, Refused,
                         ::testing::Values("", " ", "-", "+", "e5", "1.2.3", "1 000", "0x10",
                                           "1e5000", "\t1", "１", "1\t", "　1", "1,5", "1e4999",
                                           "1ee", "1e+-2", "--1", "1 e5", "inf", "nan", "1e400x"));

TEST(NumberFromText, CommaLocaleReadsCommaAndRefusesPoint) {
  EXPECT_EQ(tsc::StoreDouble(NumberFromText("1,5", ',')), 1.5);
  EXPECT_THROW(NumberFromText("0.05", ','), tsc::EConvertError);
}

TEST(StoreDouble, ReportsOverflowBeyondTheDoubleRange) {
  const long double big = NumberFromText("1e400", '.');
  // Holds only where long double has a wider range than double; otherwise 1e400 would not be
  // finite and the overflow could not be left to StoreDouble.
  EXPECT_TRUE(std::isfinite(big));
  try {
    tsc::StoreDouble(big);
    FAIL();
  } catch (const tsc::EOverflow& e) {
    EXPECT_EQ(e.Message(), "浮動小数点数のオーバーフロー");
  }
  EXPECT_THROW(tsc::StoreDouble(-big), tsc::EOverflow);
}

}  // namespace
