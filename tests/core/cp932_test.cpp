// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/cp932.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "text/core_texts.h"

namespace {

using tsc::text::Cp932ToUtf8;
using tsc::text::Utf8ToCp932;

// Checks the conversion between UTF-8 and code page 932 in both directions. Known characters are
// held to exact bytes, the program's own texts must survive a round trip, and a long generated
// text puts load on the converter's buffer. The two directions mark a loss differently, encoding
// with "?" and decoding with U+FFFD, so each has its own fallback suite.
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

struct KnownCharacter {
  const char* name;
  std::string utf8;
  std::string cp932;
  // GoogleTest finds this overload through the argument's namespace and prints the case name in a
  // failure, instead of a dump of the struct.
  friend void PrintTo(const KnownCharacter& c, std::ostream* os) { *os << c.name; }
};

// Characters the listings and captions rely on, with the bytes other
// programs expect in a result file.
class KnownCharacterTest : public ::testing::TestWithParam<KnownCharacter> {};

TEST_P(KnownCharacterTest, EncodesToExpectedBytesAndBack) {
  const auto& character = GetParam();
  // Each direction is checked against a fixed value, because a round trip alone would pass if both
  // directions shared the same wrong mapping.
  EXPECT_EQ(Utf8ToCp932(character.utf8), character.cp932);
  EXPECT_EQ(Cp932ToUtf8(character.cp932), character.utf8);
}

// The cases cover single-byte results (ASCII, half-width katakana as B1) as well as double-byte
// ones. CaptionStart is three pairs: 83 73, 81 7C and 83 4E. The lambda supplies the test names,
// which must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cp932, KnownCharacterTest,
    ::testing::Values(KnownCharacter{"Empty", "", ""},
                      KnownCharacter{"Ascii", "Et = 0.5 [ A ]%", "Et = 0.5 [ A ]%"},
                      KnownCharacter{"Micro", "\u03BC", "\x83\xCA"},
                      KnownCharacter{"FullwidthHyphenMinus", "\uFF0D", "\x81\x7C"},
                      KnownCharacter{"IdeographicSpace", "\u3000", "\x81\x40"},
                      KnownCharacter{"KatakanaMiddleDot", "\u30FB", "\x81\x45"},
                      KnownCharacter{"Nu", "\u03BD", "\x83\xCB"},
                      KnownCharacter{"Beta", "\u03B2", "\x83\xC0"},
                      KnownCharacter{"Kanji", "入力", "\x93\xFC\x97\xCD"},
                      KnownCharacter{"HalfwidthKatakana", "\uFF71", "\xB1"},
                      KnownCharacter{"CaptionStart", "ピ－ク", "\x83\x73\x81\x7C\x83\x4E"}),
    [](const auto& info) { return info.param.name; });

TEST(Cp932, EveryProgramTextRoundTrips) {
  namespace t = tsc::text;
  // The list is kept by hand, so a new text is covered only once it is named here.
  const std::vector<const char*> texts = {
      t::kConvertError, t::kOverflow, t::kZeroDivide, t::kInvalidOp, t::kFCreateError,
      t::kWriteError, t::kFOpenError, t::kInvalidOperation, t::kWarningCaption,
      t::kNegativeTemperature, t::kTemperatureOrder, t::kIntegStepNotPositive,
      t::kTempStepNotPositive, t::kIntegStepAbsorbed, t::kTempStepAbsorbed,
      t::kEndTempTooLarge, t::kTooManySamples, t::kTooManyTemperatures, t::kTooManySweepSteps,
      t::kExpOverflow, t::kTitleLine, t::kLabelEt, t::kLabelNu, t::kLabelNt, t::kLabelTo,
      t::kLabelTe, t::kLabelBeta, t::kLabelS, t::kLabelPrecision, t::kColumnHeader,
      t::kLabelPeakTemp, t::kLabelPeakCurrent, t::kPeakCurrentCaptionA,
      t::kPeakCurrentCaptionMA, t::kPeakCurrentCaptionUA, t::kPeakCurrentCaptionNA,
      t::kPeakCurrentCaptionPA, t::kUnitUA};
  for (const char* text : texts) {
    // The search for "?" (0x3F) below works on raw bytes, because a CP932 trail byte is 0x40 or
    // higher and so cannot be mistaken for it.
    const std::string bytes = Utf8ToCp932(text);
    // None of the texts holds a "?", so one in the bytes is a lost character.
    EXPECT_EQ(bytes.find('?'), std::string::npos) << text;
    // A lost character fails here too, since "?" decodes to "?". The check above tells such a loss
    // from a wrong mapping.
    EXPECT_EQ(Cp932ToUtf8(bytes), text);
  }
}

// Serves both fallback suites: the input is UTF-8 and the expected text CP932 when encoding, and
// the other way round when decoding.
struct Case {
  const char* name;
  std::string input;
  std::string expected;
  friend void PrintTo(const Case& testCase, std::ostream* os) { *os << testCase.name; }
};

// GoogleTest ties cases to tests by the fixture's name, so this empty class keeps the encoding
// cases out of the decoding test.
class EncodeFallbackTest : public ::testing::TestWithParam<Case> {};

// One "?" per character CP932 lacks or per broken UTF-8 character, and the
// text around it survives.
TEST_P(EncodeFallbackTest, ReplacesWithQuestionMark) {
  EXPECT_EQ(Utf8ToCp932(GetParam().input), GetParam().expected);
}

// The number of "?" follows how the bytes group. E3 81 is a valid start of a three-byte character,
// so the cut-off pair gives one. ED cannot be followed by A0, so the three surrogate bytes give
// three, and C0 never starts a character, so C0 AF gives two.
INSTANTIATE_TEST_SUITE_P(
    Cp932, EncodeFallbackTest,
    ::testing::Values(
        Case{"Euro", "1\u20AC2", "1?2"},
        Case{"AccentedLatin", "caf\u00E9", "caf?"},
        Case{"Emoji", "a\U0001F600b", "a?b"},
        Case{"BetweenJapanese", "温\u20AC度", "\x89\xB7?\x93\x78"},
        Case{"StrayContinuationByte", "a\x80z", "a?z"},
        Case{"InvalidByte", "a\xFFz", "a?z"},
        Case{"CutOffCharacterInside", "a\xE3\x81z", "a?z"},
        Case{"CutOffCharacterAtEnd", "a\xE3\x81", "a?"},
        Case{"Surrogate", "a\xED\xA0\x80z", "a???z"},
        Case{"Overlong", "a\xC0\xAFz", "a??z"}),
    [](const auto& info) { return info.param.name; });

class DecodeFallbackTest : public ::testing::TestWithParam<Case> {};

// A bad byte becomes U+FFFD and decoding goes on with the very next byte, so
// a line break or character after it is kept.
TEST_P(DecodeFallbackTest, ReplacesBadByteAndGoesOn) {
  EXPECT_EQ(Cp932ToUtf8(GetParam().input), GetParam().expected);
}

// In the unassigned pair 85 40 only the lead byte is replaced; 40 is then read again as "@".
// Likewise the line feed after 81 stays a line feed, and a lead byte with nothing after it still
// yields one U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Cp932, DecodeFallbackTest,
    ::testing::Values(
        Case{"UndefinedSingleByte", "a\x80z", "a" + kReplacement + "z"},
        Case{"HighBytes", "\xFD\xFE\xFF", kReplacement + kReplacement + kReplacement},
        Case{"LeadByteBeforeLineFeed", "\x81\nz", kReplacement + "\nz"},
        Case{"LeadByteBeforeCrLf", "\x81\r\nz", kReplacement + "\r\nz"},
        Case{"LeadByteBeforeSpace", "\x81 \x93\xFC", kReplacement + " 入"},
        Case{"UnassignedPair", "\x85\x40z", kReplacement + "@z"},
        Case{"LeadByteAtEnd", "\x93\xFC\x82", "入" + kReplacement},
        Case{"OnlyLeadByte", "\xE0", kReplacement}),
    [](const auto& info) { return info.param.name; });

// Long texts pass through the converter's buffer many times; replacements
// and characters must not be lost or doubled where it refills.
TEST(Cp932, LongTextsConvertWhole) {
  std::string cp932;
  std::string utf8;
  std::string utf8WithLoss;
  for (int i = 0; i < 40000; ++i) {
    // The literal is split because a hex escape takes every hex digit that follows: "\xCAa" would
    // be read as one escape, too large for a char.
    cp932 += "\x83\xCA" "a\x80";
    utf8 += "\u03BC" "a" + kReplacement;
    utf8WithLoss += "\u03BC" "a\u20AC";
  }
  // Each round of four bytes grows to six, so 160,000 bytes must become 240,000. Comparing whole
  // strings also catches a character lost or doubled at any one place.
  EXPECT_EQ(Cp932ToUtf8(cp932), utf8);

  std::string expected;
  for (int i = 0; i < 40000; ++i) expected += "\x83\xCA" "a?";
  EXPECT_EQ(Utf8ToCp932(utf8WithLoss), expected);
}

}  // namespace
