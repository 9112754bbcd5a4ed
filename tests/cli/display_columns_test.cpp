// SPDX-License-Identifier: GPL-3.0-or-later
// Table alignment counts the columns a terminal draws, not bytes or code
// points: the Japanese descriptions and units would otherwise push every
// later column out of line.
#include <gtest/gtest.h>

#include <string>

#include "tools/cli/result_report.h"

namespace tsc::cli {
namespace {

struct ColumnsCase {
  const char* name;
  std::string text;
  std::size_t columns;
};

class DisplayColumnsTest : public testing::TestWithParam<ColumnsCase> {};

TEST_P(DisplayColumnsTest, CountsTerminalColumns) {
  EXPECT_EQ(DisplayColumns(GetParam().text), GetParam().columns) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DisplayColumnsTest,
    testing::Values(
        ColumnsCase{"Empty", "", 0}, ColumnsCase{"Ascii", "Tm [K]", 6},
        ColumnsCase{"Hiragana", "ピーク温度", 10}, ColumnsCase{"KanjiAfterDigit", "1次", 3},
        ColumnsCase{"FullWidthSpaceAndDot", "%　・", 5},
        ColumnsCase{"PlusMinusIsNarrow", "1.18 ± 0.002", 12},
        ColumnsCase{"MicroSignIsNarrow", "μA", 2}, ColumnsCase{"MiddleDotIsNarrow", "eV·s", 4},
        ColumnsCase{"DegreeIsNarrow", "°C", 2}, ColumnsCase{"FullWidthLatin", "ＡＢ", 4},
        ColumnsCase{"ThreeByteButNarrowMinus", "−1", 2},
        ColumnsCase{"CombiningVoicedMark", "か\u3099", 2},
        ColumnsCase{"CombiningAccent", "e\u0301", 1},
        ColumnsCase{"FourByteKanji", "\U00020B9F", 2}, ColumnsCase{"Hangul", "한", 2},
        // A broken sequence is one replacement mark per longest well-formed
        // beginning, as text/utf8.h decodes it everywhere.
        ColumnsCase{"StrayContinuationByte", "a\x80" "b", 3},
        ColumnsCase{"TwoStrayContinuationBytes", "\x80\x80", 2},
        ColumnsCase{"CutSequence", "x\xE3\x81", 2}, ColumnsCase{"LeadAtEnd", "\xE3", 1},
        ColumnsCase{"CutBeforeAnotherCharacter", "\xE3\x81" "a", 2},
        ColumnsCase{"OverlongNul", "\xC0\x80", 2}, ColumnsCase{"Surrogate", "\xED\xA0\x80", 3},
        ColumnsCase{"BeyondUnicode", "\xF4\x90\x80\x80", 4}),
    [](const testing::TestParamInfo<ColumnsCase>& info) { return info.param.name; });

// Rows with Japanese in the label column still start their value, unit and
// description at the same column.
TEST(ResultReportTable, AlignsColumnsAfterWideText) {
  ResultReport report;
  report.AddNumber("Tm", 490.5, "K", "ピーク温度");
  report.AddWord("次数", "first", "1次", "推定した次数");
  report.AddWithError("E", "E_sigma", 1.182, 0.002, "eV", "活性化エネルギー");
  const std::string table = report.Text(false);

  std::size_t start = 0, valueEnd = std::string::npos;
  int lines = 0;
  while (start < table.size()) {
    const std::size_t end = table.find('\n', start);
    const std::string line = table.substr(start, end - start);
    // The value column is right-aligned: its last character ends at the same
    // column on every line, two blanks before the unit.
    const std::size_t gap = line.find("  ", line.find_first_not_of(' ', line.find(' ')));
    ASSERT_NE(gap, std::string::npos) << line;
    const std::size_t columns = DisplayColumns(line.substr(0, gap));
    if (valueEnd == std::string::npos) valueEnd = columns;
    EXPECT_EQ(columns, valueEnd) << table;
    start = end + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 3);
}

}  // namespace
}  // namespace tsc::cli
