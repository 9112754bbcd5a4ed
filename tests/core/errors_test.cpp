// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>

#include "core/errors.h"

namespace {

// Checks the functions that turn errors and program paths into text for the user. Each takes a
// string and is compared with the exact result, so the tests share no state and need no order.
struct BoxCase {
  const char* message;
  const char* shown;
  friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << '"' << c.message << '"'; }
};

class ExceptionBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ExceptionBox, AppendsAFullStopUnlessTheLastCharacterIsAtMostFullStop) {
  EXPECT_EQ(tsc::ExceptionBoxText(GetParam().message), GetParam().shown);
}

// The rule compares character codes, not punctuation. "/" comes right after "." in ASCII and still
// gets a stop, while space, ")" and "-" come before it and get none. An empty message stays empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, ExceptionBox,
    ::testing::Values(BoxCase{"", ""}, BoxCase{"abc", "abc."}, BoxCase{"abc.", "abc."},
                      BoxCase{"a1", "a1."}, BoxCase{"a/", "a/."}, BoxCase{"a:", "a:."},
                      BoxCase{"a ", "a "}, BoxCase{"a)", "a)"}, BoxCase{"a,", "a,"},
                      BoxCase{"a-", "a-"}, BoxCase{"a!", "a!"}, BoxCase{"a\n", "a\n"},
                      BoxCase{"浮動小数点数のオーバーフロー", "浮動小数点数のオーバーフロー."}));

struct TitleCase {
  const char* path;
  const char* title;
  friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }
};

class Title : public ::testing::TestWithParam<TitleCase> {};

TEST_P(Title, IsTheFileNameUpToTheFirstDotCapitalisedAsGiven) {
  EXPECT_EQ(tsc::ApplicationTitle(GetParam().path), GetParam().title);
}

// The first letter keeps its case and the rest become lower case, so "TSC" gives "Tsc" but "tsc"
// stays. Both slash styles separate folders.
INSTANTIATE_TEST_SUITE_P(
    Paths, Title,
    ::testing::Values(TitleCase{"CALC.EXE", "Calc"}, TitleCase{"my.tool.exe", "my"},
                      TitleCase{"/usr/local/bin/tsc", "tsc"}, TitleCase{"/opt/x/TSC", "Tsc"},
                      TitleCase{"C:\\Prog\\Tsc.exe", "Tsc"}, TitleCase{"", ""}));

TEST(Messages, PathsAndTextsFillTheirFormats) {
  EXPECT_EQ(tsc::FCreateError("/x/y.txt").Message(), "ファイル /x/y.txt を作成できません");
  EXPECT_EQ(tsc::FOpenError("/a b/c").Message(), "ファイル /a b/c は開けません");
  // A "%s" inside the argument must appear literally and not be formatted again.
  EXPECT_EQ(tsc::ConvertError("%s").Message(), "'%s' は浮動小数点数ではありません");
  EXPECT_EQ(tsc::InvalidOperationError().Message(), "文字列の大きさが メモ の制限を越えました");
}

}  // namespace
