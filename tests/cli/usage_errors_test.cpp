// SPDX-License-Identifier: GPL-3.0-or-later
// The option parser's refusals come out in Japanese. The errors are made by
// CLI11's own constructors, so a change of its English wording shows here.
#include "tools/cli/usage_errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tsc::cli {
namespace {

struct UsageCase {
  const char* name;
  std::function<CLI::Error()> make;
  std::string text;
};

class UsageErrorTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, SaysItInJapanese) {
  const CLI::Error error = GetParam().make();
  EXPECT_EQ(UsageErrorText(error), GetParam().text) << error.what();
}

INSTANTIATE_TEST_SUITE_P(
    Errors, UsageErrorTest,
    testing::Values(
        UsageCase{"MissingFile", [] { return CLI::RequiredError("FILE"); },
                  "FILE を指定して下さい\n"},
        UsageCase{"UnknownOption", [] { return CLI::ExtrasError("peak", {"--bogus"}); },
                  "余分な引数があります: --bogus\n"},
        UsageCase{"Excludes", [] { return CLI::ExcludesError("--fraction", "--range"); },
                  "--fraction と --range は一緒に指定できません\n"},
        UsageCase{"Requires", [] { return CLI::RequiresError("--area", "--unit"); },
                  "--area には --unit も必要です\n"},
        UsageCase{"ValueMissing",
                  [] { return CLI::ArgumentMismatch::TypedAtLeast("--beta", 1, "R"); },
                  "--beta の値がありません\n"},
        UsageCase{"ValueMissingUntyped",
                  [] { return CLI::ArgumentMismatch::TypedAtLeast("--beta", 1, ""); },
                  "--beta の値がありません\n"},
        UsageCase{"TooManyValues", [] { return CLI::ArgumentMismatch::AtMost("--tm", 1, 2); },
                  "--tm の値が多すぎます\n"},
        UsageCase{"NotAMember", [] { return CLI::ValidationError("--order", "3 not in {1,2,g}"); },
                  "--order の値 '3' は使えません（使える値: {1,2,g}）\n"},
        UsageCase{"OutOfRange",
                  [] { return CLI::ValidationError("--starts", "Value 0 not in range 1 to 100"); },
                  "--starts の値 '0' は 1 から 100 まででなければなりません\n"},
        UsageCase{"NotConverted",
                  [] { return CLI::ConversionError("--starts", std::vector<std::string>{"x"}); },
                  "--starts の値 'x' が読めません\n"},
        UsageCase{"FlagWithValue", [] { return CLI::ConversionError::TooManyInputsFlag("--json"); },
                  "--json は値をとりません\n"},
        // A wording not in the table is still Japanese, the detail quoted.
        UsageCase{"Unknown", [] { return CLI::HorribleError("something new"); },
                  "コマンド行が正しくありません（something new）\n"},
        // A value tsc-cli refuses itself after parsing is already Japanese.
        UsageCase{"Worded",
                  [] { return CLI::Error(WordedUsageError("--fix の 'Q' は使えません")); },
                  "--fix の 'Q' は使えません\n"},
        // Control characters typed into an option do not reach the terminal.
        UsageCase{"ControlCharactersQuoted", [] { return CLI::ExtrasError("peak", {"\x1b[2J"}); },
                  "余分な引数があります: ?[2J\n"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tsc::cli
