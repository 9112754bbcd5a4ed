// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-number option values (fit --peaks): a word that is not a whole
// number is refused, any whole number reaches the caller's own bounds,
// which refuse 0 and negative counts instead of taking them as 1. Start
// temperatures (fit --tm): every item a number, none left empty.
#include "tools/cli/option_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "tools/cli/usage_errors.h"

namespace tsc::cli {
namespace {

// Runs tables of typed option texts through the command-line readers and compares what comes back
// with the value or the refusal expected. An empty expectation in a row marks a refusal, so one
// test body serves both outcomes. WholeNumber and PeakTemperaturesK refuse by throwing Exception,
// whose whole message is compared. ReadFixedParameters instead returns the refusal as text and
// fills an output vector, while FixedParameters takes repeated options together and throws
// WordedUsageError.
struct WholeCase {
  const char* name;
  std::string text;
  std::optional<int> value;  // nothing: refused
};

class WholeNumberTest : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeNumberTest, ReadsOrRefuses) {
  const WholeCase& c = GetParam();
  // Asks whether the optional holds a value, not whether that value is nonzero, so the row for "0"
  // still takes this accepting branch.
  if (c.value) {
    EXPECT_EQ(WholeNumber("--peaks", c.text), *c.value);
    return;
  }
  try {
    WholeNumber("--peaks", c.text);
    // Without this line a reader that accepted a bad word would leave the try block quietly and
    // the test would pass.
    ADD_FAILURE() << "accepted " << c.text;
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "--peaks の値 '" + c.text + "' は整数でなければなりません");
  }
}

// A number beyond int is clamped, not refused: twenty nines read as INT_MAX and -99999999999 as
// INT_MIN, which leaves the refusal to the caller's bounds. "1e1" equals ten but is refused, since
// the exponent form does not count as a whole number.
INSTANTIATE_TEST_SUITE_P(Texts, WholeNumberTest,
                         testing::Values(WholeCase{"Three", "3", 3}, WholeCase{"Plus", "+3", 3},
                                         WholeCase{"Zero", "0", 0}, WholeCase{"Negative", "-3", -3},
                                         WholeCase{"Blanks", " 2 ", 2},
                                         WholeCase{"Huge", "99999999999999999999", INT_MAX},
                                         WholeCase{"HugeNegative", "-99999999999", INT_MIN},
                                         WholeCase{"Word", "many", std::nullopt},
                                         WholeCase{"Fraction", "1.5", std::nullopt},
                                         WholeCase{"Exponent", "1e1", std::nullopt},
                                         WholeCase{"SignOnly", "-", std::nullopt},
                                         WholeCase{"Empty", "", std::nullopt},
                                         WholeCase{"Hex", "0x3", std::nullopt}),
                         [](const testing::TestParamInfo<WholeCase>& info) {
                           return info.param.name;
                         });

struct TemperaturesCase {
  const char* name;
  std::string list;
  bool celsius;
  std::vector<double> kelvin;  // empty: refused
  // Kept apart from list because the message may differ from what was typed: a control character
  // is quoted as "?", so "417\n" is shown as "417?".
  const char* quoted;          // in the refusal
};

class PeakTemperaturesTest : public testing::TestWithParam<TemperaturesCase> {};

TEST_P(PeakTemperaturesTest, ReadsEveryItemOrRefusesTheList) {
  const TemperaturesCase& c = GetParam();
  // An empty vector can stand for a refusal because a list that reads holds at least one
  // temperature.
  if (!c.kelvin.empty()) {
    EXPECT_EQ(PeakTemperaturesK(c.list, c.celsius), c.kelvin);
    return;
  }
  try {
    PeakTemperaturesK(c.list, c.celsius);
    ADD_FAILURE() << "accepted " << c.list;
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "ピーク温度 '" + std::string(c.quoted) +
                                   "' が読めません（数をコンマで区切って下さい、例 417,457,484）");
  }
}

// Celsius items are shifted by 273.15, so 100 becomes 373.15 K and -273.15 becomes 0 K, which this
// reader accepts. One bad item refuses the whole list, and the message quotes the list, not the
// item. "1e400" is past the range of a double and is refused like a word.
INSTANTIATE_TEST_SUITE_P(
    Lists, PeakTemperaturesTest,
    testing::Values(TemperaturesCase{"Three", "417,457.5,484", false, {417, 457.5, 484}, ""},
                    TemperaturesCase{"Blanks", " 417 , 457", false, {417, 457}, ""},
                    TemperaturesCase{"Celsius", "100,-273.15", true, {373.15, 0}, ""},
                    TemperaturesCase{"Empty", "", false, {}, ""},
                    TemperaturesCase{"CommaOnly", ",", false, {}, ","},
                    TemperaturesCase{"TrailingComma", "417,", false, {}, "417,"},
                    TemperaturesCase{"LeadingComma", ",417", false, {}, ",417"},
                    TemperaturesCase{"EmptyItem", "417,,484", false, {}, "417,,484"},
                    TemperaturesCase{"Word", "417,peak", false, {}, "417,peak"},
                    TemperaturesCase{"Infinite", "1e400", false, {}, "1e400"},
                    TemperaturesCase{"ControlCharacter", "417\n", false, {}, "417?"}),
    [](const testing::TestParamInfo<TemperaturesCase>& info) { return info.param.name; });

// The --fix grammar: NAME=V and NAME@PEAK=V items, comma-separated, blanks
// and a "+" allowed; anything else refused with a message naming --fix (the
// names are the model's to check, so "Q" reads).
struct FixCase {
  const char* text;
  std::vector<analysis::fit::FixedParameter> fixed;  // empty: refused
};

TEST(FixedParametersOption, ReadsItemsOrRefusesTheFirstBadOne) {
  // Peak 0 in a result means the item had no @PEAK, as in "b=1.45". A typed "E@0=1" is therefore
  // refused instead of being read as the unnumbered form.
  const FixCase cases[] = {
      {"b=1.45", {{"b", 0, 1.45}}},
      {"E@2=1.25", {{"E", 2, 1.25}}},
      {" E @ 2 = +1.25 ", {{"E", 2, 1.25}}},
      {"b=1,E@2=1.3,Tm@1=400", {{"b", 0, 1.0}, {"E", 2, 1.3}, {"Tm", 1, 400.0}}},
      {"Q=1", {{"Q", 0, 1.0}}},
      {"E=-0.5e1", {{"E", 0, -5.0}}},
      {"E", {}},
      {"E=", {}},
      {"=1", {}},
      {"E@0=1", {}},
      {"E@-1=1", {}},
      {"E@x=1", {}},
      {"E@1.5=1", {}},
      {"E=1.2.3", {}},
      {"E=inf", {}},
      {"E=nan", {}},
      {"E=1e999", {}},
      {"b=1,", {}},
      {",b=1", {}},
      {"", {}},
  };
  for (const FixCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Made anew for each row, so the size check below counts this row's items alone.
    std::vector<analysis::fit::FixedParameter> fixed;
    const std::optional<std::string> refusal = ReadFixedParameters(c.text, fixed);
    if (c.fixed.empty()) {
      // ASSERT guards the dereference that follows. When it fails it leaves the whole test, so the
      // rows after it are not run.
      ASSERT_TRUE(refusal);
      EXPECT_NE(refusal->find("--fix"), std::string::npos) << *refusal;
      continue;
    }
    ASSERT_FALSE(refusal) << *refusal;
    // The sizes must agree before the loop, which uses one index for both vectors.
    ASSERT_EQ(fixed.size(), c.fixed.size());
    for (std::size_t k = 0; k < fixed.size(); ++k) {
      EXPECT_EQ(fixed[k].name, c.fixed[k].name);
      EXPECT_EQ(fixed[k].peak, c.fixed[k].peak);
      EXPECT_EQ(fixed[k].value, c.fixed[k].value);
    }
  }
  // Repeated options append in order; a bad one is a usage error.
  const auto both = FixedParameters({"b=1", "E@2=1.3"});
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[1].name, "E");
  // A good first option does not save the call: the second has no "=" and makes it throw.
  EXPECT_THROW(FixedParameters({"b=1", "E"}), WordedUsageError);
}

}  // namespace
}  // namespace tsc::cli
