// SPDX-License-Identifier: GPL-3.0-or-later
// Outside text reaches the JSON report as UTF-8, whatever bytes it came as:
// nlohmann's dump throws on a byte that is not UTF-8, which used to abort
// tsc-cli on a file name in code page 932.
#include <gtest/gtest.h>

#include <string>

#include "tools/cli/result_report.h"

namespace tsc::cli {
namespace {

struct TextCase {
  const char* name;
  std::string bytes;
  std::string utf8;
};

class Utf8TextTest : public testing::TestWithParam<TextCase> {};

TEST_P(Utf8TextTest, GivesUtf8ThatJsonTakes) {
  const TextCase& c = GetParam();
  EXPECT_EQ(Utf8Text(c.bytes), c.utf8);
  nlohmann::ordered_json json;
  json["file"] = Utf8Text(c.bytes);
  const std::string text = JsonText(json);
  EXPECT_EQ(nlohmann::ordered_json::parse(text)["file"], c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Names, Utf8TextTest,
    testing::Values(TextCase{"Ascii", "rate_1.csv", "rate_1.csv"},
                    TextCase{"Utf8Japanese", "測定_1.csv", "測定_1.csv"},
                    // "テスト" in code page 932.
                    TextCase{"Cp932Japanese", "\x83\x65\x83\x58\x83\x67.csv", "テスト.csv"},
                    TextCase{"HalfWidthKanaCp932", "\xB1.csv", "ｱ.csv"},
                    TextCase{"NeitherEncoding",
                             "a\x80"
                             "b",
                             "a\xEF\xBF\xBD"
                             "b"},
                    TextCase{"ByteNeverInEither", "\xFF", "\xEF\xBF\xBD"}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// Whatever slips past Utf8Text is written with U+FFFD, not thrown.
TEST(JsonText, BadBytesBecomeReplacementMarks) {
  nlohmann::ordered_json json;
  json["file"] = std::string(
      "a\xFF"
      "b");
  std::string text;
  ASSERT_NO_THROW(text = JsonText(json));
  EXPECT_EQ(text,
            "{\n  \"file\": \"a\xEF\xBF\xBD"
            "b\"\n}\n");
}

}  // namespace
}  // namespace tsc::cli
