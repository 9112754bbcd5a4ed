// SPDX-License-Identifier: GPL-3.0-or-later
// --record's value: lists, ranges and "tl" select the records in the order
// typed, each once; a malformed value is a usage error (exit code 2), a
// number the file does not have or a file without the TL records asked for
// is a refusal of the data (exit code 1), the refusal of a file of several
// TL records listing them.
#include "tools/cli/record_selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "tools/cli/usage_errors.h"

namespace tsc::cli {
namespace {

using analysis::files::InstrumentRecord;

// TL at 1, 3, 4 and 6; OSL, IRSL and a region of interest between.
std::vector<InstrumentRecord> Records(const std::vector<std::string>& types) {
  std::vector<InstrumentRecord> records;
  for (std::size_t i = 0; i < types.size(); ++i) {
    InstrumentRecord record;
    record.number = i + 1;
    record.type = types[i];
    record.isCurve = types[i] != "ROI";
    record.position = static_cast<int>(i % 3) + 1;
    record.points = 10 + i;
    record.counts.assign(record.points, 1.0);
    records.push_back(record);
  }
  return records;
}

const std::vector<std::string> kMixed = {"TL", "OSL", "TL", "TL", "IRSL", "TL", "ROI"};

struct SelectionCase {
  const char* name;
  std::string text;
  std::vector<std::string> types;
  std::vector<std::size_t> numbers;  // empty: refused
  bool usageError = false;           // refused as the command line (exit 2)
  std::string message;               // part of the refusal
};

class RecordSelectionTest : public testing::TestWithParam<SelectionCase> {};

TEST_P(RecordSelectionTest, SelectsOrRefuses) {
  const SelectionCase& c = GetParam();
  const std::vector<InstrumentRecord> records = Records(c.types);
  try {
    const std::vector<std::size_t> numbers =
        SelectedRecords(ParseRecordSelection(c.text), records, "seq.binx");
    EXPECT_TRUE(!c.numbers.empty()) << "accepted " << c.text;
    EXPECT_EQ(numbers, c.numbers);
  } catch (const WordedUsageError& error) {
    EXPECT_TRUE(c.usageError) << c.text << ": " << error.what();
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
  } catch (const Exception& error) {
    EXPECT_TRUE(c.numbers.empty() && !c.usageError) << c.text << ": " << error.Message();
    EXPECT_NE(error.Message().find(c.message), std::string::npos) << error.Message();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, RecordSelectionTest,
    testing::Values(
        SelectionCase{"one", "3", kMixed, {3}, false, ""},
        SelectionCase{"list_in_typed_order", "6,1,3", kMixed, {6, 1, 3}, false, ""},
        SelectionCase{"range_both_ends", "2-4", kMixed, {2, 3, 4}, false, ""},
        SelectionCase{"list_and_ranges", "1,3-4,6-7", kMixed, {1, 3, 4, 6, 7}, false, ""},
        SelectionCase{"range_of_one", "5-5", kMixed, {5}, false, ""},
        SelectionCase{"named_twice_keeps_first_place", "4,1-4,4", kMixed, {4, 1, 2, 3}, false, ""},
        SelectionCase{"every_tl", "tl", kMixed, {1, 3, 4, 6}, false, ""},
        SelectionCase{"tl_in_capitals", "TL", kMixed, {1, 3, 4, 6}, false, ""},
        SelectionCase{"tl_after_a_number", "6,tl", kMixed, {6, 1, 3, 4}, false, ""},
        SelectionCase{"last_record", "7", kMixed, {7}, false, ""},
        SelectionCase{"only_tl_without_value", "", {"OSL", "TL", "IRSL"}, {2}, false, ""},
        // The data refused (exit 1).
        SelectionCase{"past_the_end", "8", kMixed, {}, false, "レコード 8 はありません（レコードは 1 から 7 まで）"},
        SelectionCase{"range_past_the_end", "5-9", kMixed, {}, false, "レコード 9 はありません"},
        SelectionCase{"tl_without_tl", "tl", {"OSL", "IRSL"}, {}, false, "TL のレコードがありません（レコード 2 個: OSL 1, IRSL 1）"},
        SelectionCase{"no_value_no_tl", "", {"OSL"}, {}, false, "TL のレコードがありません"},
        SelectionCase{"no_value_several_tl", "", kMixed, {}, false,
                      "TL のレコードが 4 個あります。--record で選んで下さい"},
        // The command line refused (exit 2).
        SelectionCase{"zero", "0", kMixed, {}, true, "--record の値 '0' が読めません"},
        SelectionCase{"negative", "-3", kMixed, {}, true, "が読めません"},
        SelectionCase{"reversed_range", "9-3", kMixed, {}, true, "範囲 '9-3' は始めが終わりより大きく"},
        SelectionCase{"empty_item", "3,,5", kMixed, {}, true, "'3,,5' が読めません"},
        SelectionCase{"trailing_comma", "3,", kMixed, {}, true, "が読めません"},
        SelectionCase{"open_range", "3-", kMixed, {}, true, "が読めません"},
        SelectionCase{"two_dashes", "1-2-3", kMixed, {}, true, "が読めません"},
        SelectionCase{"blank_inside", "3, 5", kMixed, {}, true, "が読めません"},
        SelectionCase{"sign", "+3", kMixed, {}, true, "が読めません"},
        SelectionCase{"decimal", "2.0", kMixed, {}, true, "が読めません"},
        SelectionCase{"word", "osl", kMixed, {}, true, "'osl' が読めません"},
        SelectionCase{"beyond_size_t", "99999999999999999999999", kMixed, {}, true, "が読めません"}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

// The refusal names each TL record with its position, and only those.
TEST(RecordSelection, RefusalListsTheTlRecords) {
  try {
    SelectedRecords(ParseRecordSelection(""), Records(kMixed), "seq.binx");
    FAIL() << "a file of several TL records was analysed without --record";
  } catch (const Exception& error) {
    const std::string message = error.Message();
    EXPECT_EQ(message.rfind("seq.binx: ", 0), 0u) << message;
    for (const char* line : {"レコード 1: 位置 1", "レコード 3: 位置 3", "レコード 4: 位置 1", "レコード 6: 位置 3"}) {
      EXPECT_NE(message.find(line), std::string::npos) << line << " in " << message;
    }
    for (const char* absent : {"レコード 2:", "レコード 5:", "レコード 7:"}) {
      EXPECT_EQ(message.find(absent), std::string::npos) << absent << " in " << message;
    }
  }
}

// A long list stops after 40 lines and says how many it left out.
TEST(RecordSelection, LongRefusalListIsCut) {
  const std::vector<std::string> types(100, "TL");
  try {
    SelectedRecords(ParseRecordSelection(""), Records(types), "day.binx");
    FAIL();
  } catch (const Exception& error) {
    const std::string message = error.Message();
    EXPECT_NE(message.find("レコード 40:"), std::string::npos);
    EXPECT_EQ(message.find("レコード 41:"), std::string::npos);
    EXPECT_NE(message.find("ほかに 60 個"), std::string::npos) << message;
  }
}

// Items are walked over the records one by one, so their number is bounded.
TEST(RecordSelection, TooManyItemsIsAUsageError) {
  std::string many = "1";
  for (std::size_t i = 1; i < kMaxRecordItems; ++i) many += ",1";
  EXPECT_EQ(ParseRecordSelection(many).items.size(), kMaxRecordItems);
  EXPECT_THROW(ParseRecordSelection(many + ",1"), WordedUsageError);
}

}  // namespace
}  // namespace tsc::cli
