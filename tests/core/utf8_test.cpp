// SPDX-License-Identifier: GPL-3.0-or-later
// The UTF-8 check that decides whether a name or cell is taken as UTF-8 or
// as code page 932: every edge of the well-formed ranges, and the forms
// just past them.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// One row of the counting test: the bytes to check and the character count expected. An expected 0
// still holds a value, so it says "well-formed with no characters", which is a different answer
// from nothing.
struct Utf8Case {
  const char* name;
  std::string bytes;
  std::optional<std::size_t> characters;  // nothing: not UTF-8
  // GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its
  // members, whose bytes are often not printable.
  friend void PrintTo(const Utf8Case& testCase, std::ostream* os) { *os << testCase.name; }
};

class Utf8Test : public testing::TestWithParam<Utf8Case> {};

// Holds both functions to one expectation, so the yes-or-no check cannot drift from the count:
// IsUtf8 has to be true exactly where Utf8Characters gives a number.
TEST_P(Utf8Test, CountsWellFormedAndRefusesTheRest) {
  const Utf8Case& testCase = GetParam();
  EXPECT_EQ(tsc::text::Utf8Characters(testCase.bytes), testCase.characters);
  EXPECT_EQ(tsc::text::IsUtf8(testCase.bytes), testCase.characters.has_value());
}

// Rows pair up across a boundary: ED 9F BF is U+D7FF and accepted, ED A0 80 would be U+D800 and is
// refused; F4 8F BF BF is U+10FFFF, F4 90 80 80 one past it. One bad sequence refuses the whole
// text, as in CutAtTheEnd, where a complete kanji comes first. The names become part of the test
// names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Forms, Utf8Test,
    testing::Values(Utf8Case{"Empty", "", 0}, Utf8Case{"Ascii", "T [K]", 5},
                    Utf8Case{"TwoBytesLowest", "\xC2\x80", 1}, Utf8Case{"Micro", "μA", 2},
                    Utf8Case{"ThreeBytesLowest", "\xE0\xA0\x80", 1},
                    Utf8Case{"Kanji", "入力", 2}, Utf8Case{"BelowSurrogates", "\xED\x9F\xBF", 1},
                    Utf8Case{"FourBytesLowest", "\xF0\x90\x80\x80", 1},
                    Utf8Case{"Highest", "\xF4\x8F\xBF\xBF", 1},
                    Utf8Case{"OverlongTwo", "\xC1\xBF", std::nullopt},
                    Utf8Case{"OverlongThree", "\xE0\x9F\xBF", std::nullopt},
                    Utf8Case{"OverlongFour", "\xF0\x8F\xBF\xBF", std::nullopt},
                    Utf8Case{"Surrogate", "\xED\xA0\x80", std::nullopt},
                    Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", std::nullopt},
                    Utf8Case{"LeadF5", "\xF5\x80\x80\x80", std::nullopt},
                    Utf8Case{"CutAtTheEnd", "入\xE5\x8A", std::nullopt},
                    Utf8Case{"StrayContinuation", "a\x80", std::nullopt},
                    Utf8Case{"LeadThenAscii", "\xC3(", std::nullopt},
                    Utf8Case{"Cp932Katakana", "\x83\x65\x83\x58\x83\x67", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(Utf8SequenceLengthTest, MeasuresTheSequenceAtAnIndex) {
  // Byte offsets: "a" at 0, the kanji at 1 to 3, the four-byte character at 4 to 7, and at 8 a
  // three-byte lead with nothing after it.
  const std::string text = "a入\xF0\x9F\x98\x80\xE5";
  EXPECT_EQ(tsc::text::Utf8SequenceLength(text, 0), 1u);
  EXPECT_EQ(tsc::text::Utf8SequenceLength(text, 1), 3u);
  EXPECT_EQ(tsc::text::Utf8SequenceLength(text, 2), 0u);  // inside a sequence
  EXPECT_EQ(tsc::text::Utf8SequenceLength(text, 4), 4u);
  EXPECT_EQ(tsc::text::Utf8SequenceLength(text, 8), 0u);  // cut by the end
}

// The one decoder: a character's code point and length, and for broken
// bytes the longest beginning that could still have become a character
// (what the conversion to code page 932 replaces by one "?" and tsc-cli's
// tables count as one column).
struct DecodeCase {
  const char* name;
  std::string bytes;
  char32_t code;
  // Bytes taken, at least 1 in every row, broken ones too, so a caller stepping by it moves on.
  std::size_t length;
  bool wellFormed;
  friend void PrintTo(const DecodeCase& testCase, std::ostream* os) { *os << testCase.name; }
};

class DecodeUtf8Test : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUtf8Test, DecodesTheFirstCharacter) {
  const DecodeCase& testCase = GetParam();
  const tsc::text::Utf8Character character = tsc::text::DecodeUtf8(testCase.bytes, 0);
  EXPECT_EQ(character.code, testCase.code);
  EXPECT_EQ(character.length, testCase.length);
  EXPECT_EQ(character.wellFormed, testCase.wellFormed);
}

// Broken rows expect U+FFFD and the length of the usable beginning: E3 81 gives 2, as a third byte
// could have completed it, but E0 9F BF gives 1, as 9F may not follow E0. Nul needs the count
// constructor, since a string built from a plain literal would stop at the zero byte. In new rows,
// a hex escape also swallows any hex digit typed right after it; "(" ends it.
INSTANTIATE_TEST_SUITE_P(
    Characters, DecodeUtf8Test,
    testing::Values(DecodeCase{"Ascii", "Ab", U'A', 1, true},
                    DecodeCase{"Nul", std::string(1, '\0'), 0, 1, true},
                    DecodeCase{"Micro", "\xCE\xBC", 0x3BC, 2, true},
                    DecodeCase{"Kanji", "入力", 0x5165, 3, true},
                    DecodeCase{"Emoji", "\xF0\x9F\x98\x80", 0x1F600, 4, true},
                    DecodeCase{"Highest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
                    DecodeCase{"CutByTheEnd", "\xE3\x81", 0xFFFD, 2, false},
                    DecodeCase{"CutByAscii", "\xE3(", 0xFFFD, 1, false},
                    DecodeCase{"FourCutAfterThree", "\xF0\x9F\x98(", 0xFFFD, 3, false},
                    DecodeCase{"StrayContinuation", "\x80\x80", 0xFFFD, 1, false},
                    DecodeCase{"OverlongTwo", "\xC1\xBF", 0xFFFD, 1, false},
                    DecodeCase{"OverlongThree", "\xE0\x9F\xBF", 0xFFFD, 1, false},
                    DecodeCase{"Surrogate", "\xED\xA0\x80", 0xFFFD, 1, false},
                    DecodeCase{"BeyondUnicode", "\xF4\x90\x80\x80", 0xFFFD, 1, false},
                    DecodeCase{"LeadFF", "\xFF", 0xFFFD, 1, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
