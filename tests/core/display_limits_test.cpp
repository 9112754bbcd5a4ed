// SPDX-License-Identifier: GPL-3.0-or-later
// What Open accepts: each of its three limits at the limit and one past it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/errors.h"
#include "core/read_text_file.h"
#include "core/result_file.h"
#include "limit_texts.h"
#include "run_fixture.h"

namespace {

using tsc::kMaxDisplayLineChars;
using tsc::kMaxDisplayLines;
using tsc::kMaxDisplayTextBytes;
using tsc::testing::LinesOf;
using tsc::testing::SizeTestLineChars;
using tsc::testing::TextOfSizeLimit;

std::string Repeat(std::string_view piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

struct EdgeCase {
  const char* name;
  std::string (*bytes)();
  std::size_t lines;  // 0: refused
  friend void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }
};

constexpr std::size_t kRefused = 0;

class DisplayLimitTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(DisplayLimitTest, AcceptsUpToTheLimitOnly) {
  const std::string bytes = GetParam().bytes();
  if (GetParam().lines == kRefused) {
    try {
      tsc::DisplayListing(bytes);
      ADD_FAILURE() << "no exception";
    } catch (const tsc::EInvalidOperation& error) {
      EXPECT_EQ(error.Message(), "文字列の大きさが メモ の制限を越えました");
    }
  } else {
    const tsc::Listing lines = tsc::DisplayListing(bytes);
    EXPECT_EQ(lines.size(), GetParam().lines);
  }
}

// Each text sits at one limit and well inside the other two, so that a
// refusal can only come from the limit it is about.
INSTANTIATE_TEST_SUITE_P(
    ResultFile, DisplayLimitTest,
    ::testing::Values(
        EdgeCase{"SizeAtLimit", [] { return TextOfSizeLimit(); },
                 kMaxDisplayTextBytes / (SizeTestLineChars() + 2)},
        EdgeCase{"SizeOverLimit", [] { return TextOfSizeLimit() + "a"; }, kRefused},
        // Within the size as read, over it once each LF has become CR LF.
        EdgeCase{"SizeOverLimitOnlyAsCrLf",
                 [] {
                   const std::size_t chars = SizeTestLineChars();
                   return LinesOf(kMaxDisplayTextBytes / (chars + 2) + 1, chars, "\n");
                 },
                 kRefused},
        EdgeCase{"LinesAtLimit", [] { return std::string(kMaxDisplayLines, '\n'); },
                 kMaxDisplayLines},
        EdgeCase{"LinesOverLimit", [] { return std::string(kMaxDisplayLines + 1, '\n'); },
                 kRefused},
        EdgeCase{"LinesAtLimitLastUnterminated",
                 [] { return std::string(kMaxDisplayLines - 1, '\r') + "x"; }, kMaxDisplayLines},
        EdgeCase{"LinesOverLimitLastUnterminated",
                 [] { return std::string(kMaxDisplayLines, '\r') + "x"; }, kRefused},
        EdgeCase{"LineAtLimit", [] { return "x\n" + std::string(kMaxDisplayLineChars, 'a'); }, 2},
        EdgeCase{"LineOverLimit",
                 [] { return "x\n" + std::string(kMaxDisplayLineChars + 1, 'a') + "\n"; },
                 kRefused},
        // A double-byte character is one character.
        EdgeCase{"KanjiLineAtLimit", [] { return Repeat("\x93\xFA", kMaxDisplayLineChars); }, 1},
        EdgeCase{"KanjiLineOverLimit",
                 [] { return Repeat("\x93\xFA", kMaxDisplayLineChars + 1); }, kRefused},
        // A bad byte is one U+FFFD, three bytes once decoded.
        EdgeCase{"BadBytesLineAtLimit",
                 [] { return std::string(kMaxDisplayLineChars, '\x80'); }, 1},
        EdgeCase{"BadBytesLineOverLimit",
                 [] { return std::string(kMaxDisplayLineChars + 1, '\x80'); }, kRefused},
        // A lead byte with an LF as its trail byte shows as two characters.
        EdgeCase{"BrokenPairLineAtLimit",
                 [] { return std::string(kMaxDisplayLineChars - 2, 'a') + "\x81\n"; }, 1},
        EdgeCase{"BrokenPairLineOverLimit",
                 [] { return std::string(kMaxDisplayLineChars - 1, 'a') + "\x81\n"; },
                 kRefused}),
    [](const auto& info) { return info.param.name; });

// The edges above hold only while the limits leave room for each other.
TEST(DisplayLimits, EdgeTextsStayWithinTheOtherLimits) {
  const std::size_t chars = SizeTestLineChars();
  EXPECT_LE(chars, kMaxDisplayLineChars);
  EXPECT_EQ(kMaxDisplayTextBytes % (chars + 2), 0u);
  EXPECT_LT(kMaxDisplayTextBytes / (chars + 2) + 1, kMaxDisplayLines);
  EXPECT_LE(2 * (kMaxDisplayLines + 1), kMaxDisplayTextBytes);
  EXPECT_LE(2 * (kMaxDisplayLineChars + 1), kMaxDisplayTextBytes);
}

// Whatever Save writes, Open shows: the most listed temperatures a run
// accepts, with long numbers in both columns.
TEST(DisplayLimits, LargestRunsResultFileOpensWhole) {
  using namespace tsc::test;
  RunResult result;
  RunCalculate(
      result,
      Fields({{kT0, "200.000000000001"}, {kTe, "400"}, {kStep, "1"}, {kInterval, "0.002"}}));
  ASSERT_TRUE(result.out.completed);
  const tsc::Listing& data = result.out.listings.data;
  ASSERT_GE(data.size(), 100000u);
  EXPECT_EQ(tsc::DisplayListing(tsc::ListingBytes(data)), data);
  EXPECT_EQ(tsc::DisplayListing(tsc::ListingBytes(result.out.listings.display)),
            result.out.listings.display);
}

}  // namespace
