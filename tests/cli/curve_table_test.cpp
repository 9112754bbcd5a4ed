// SPDX-License-Identifier: GPL-3.0-or-later
// The many-curves table's columns from one result: scalars under their keys,
// an object's scalars as KEY_SUB, each fitted peak as pN_KEY, and what
// changes between runs (timings) and the warnings left out, a list of texts
// in one cell, lists of objects left out.
// CSV cells quoted only where a reader would split them.
#include "tools/cli/curve_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tsc::cli {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> Keys(const std::vector<std::pair<std::string, Json>>& cells) {
  std::vector<std::string> keys;
  for (const auto& cell : cells) keys.push_back(cell.first);
  return keys;
}

TEST(CurveTable, ResultCellsFlattenInOrder) {
  const Json result = Json::parse(R"({
    "status": "converged", "fom": 1.5, "seconds": 0.25, "cpu_seconds": 0.2,
    "loss": {"kind": "huber", "scale_sigmas": 1.345},
    "points": 200,
    "peaks": [{"Tm": 400.5, "E": 1.1, "chen": {"E": 1.0}}, {"Tm": 480.0, "E": 1.4, "E_sigma": null}],
    "start_peaks": [{"Tm": 401}],
    "warnings": ["note"]
  })");
  const auto cells = ResultCells(result, {"seconds", "cpu_seconds"});
  EXPECT_EQ(Keys(cells), (std::vector<std::string>{"status", "fom", "loss_kind", "loss_scale_sigmas",
                                                   "points", "p1_Tm", "p1_E", "p2_Tm", "p2_E",
                                                   "p2_E_sigma"}));
  EXPECT_EQ(cells[5].second.get<double>(), 400.5);
  EXPECT_TRUE(cells[9].second.is_null());
}

// A list of texts (a fit's doubts) is one cell, joined as the warnings
// are; an empty one is a missing value; lists of objects stay out.
TEST(CurveTable, TextListsAreOneCell) {
  const Json result = Json::parse(R"({
    "status": "converged", "doubts": ["a bound", "a vanished peak"], "none": [],
    "peak_count_trials": [{"peaks": 1}], "fom": 1.0
  })");
  const auto cells = ResultCells(result, {});
  EXPECT_EQ(Keys(cells), (std::vector<std::string>{"status", "doubts", "none", "fom"}));
  EXPECT_EQ(cells[1].second.get<std::string>(), "a bound / a vanished peak");
  EXPECT_TRUE(cells[2].second.is_null());
}

TEST(CurveTable, LeftOutKeysAreOnlyThoseNamed) {
  const Json result = Json::parse(R"({"E": 1.2, "E_sigma": 0.01, "seconds": 3})");
  EXPECT_EQ(Keys(ResultCells(result, {})), (std::vector<std::string>{"E", "E_sigma", "seconds"}));
  EXPECT_EQ(Keys(ResultCells(result, {"E_sigma"})), (std::vector<std::string>{"E", "seconds"}));
}

struct CsvCase {
  std::string text, cell;
};

TEST(CurveTable, CsvCellsQuotedWhereNeeded) {
  const std::vector<CsvCase> cases = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"レコード 3: 点 2 個", "レコード 3: 点 2 個"},
      {"semi;colon", "semi;colon"},
  };
  for (const CsvCase& c : cases) EXPECT_EQ(CsvCell(c.text), c.cell) << c.text;
}

}  // namespace
}  // namespace tsc::cli
