// SPDX-License-Identifier: GPL-3.0-or-later
// Many curves in one run (several files, or several records of one): each
// analysed alone on the threads --jobs gives, the results put in one table,
// a row per curve in the order given. The table is the same bytes for any
// number of threads: rows are kept at their curve's index and columns
// follow the rows in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/cli/common_options.h"

namespace tsc::cli {

// One curve's analysis: its result as the one-curve --json would print it.
// Throws tsc::Exception when the curve is refused (the reason goes into its
// row); any other exception ends the whole run.
using CurveAnalysis = std::function<nlohmann::ordered_json(const SourcedCurve&)>;

struct CurveTableSettings {
  // Keys of the result left out: what changes from run to run (timings).
  std::vector<std::string> leftOut;
  std::string tableFile;  // --table: the CSV is also written there
};

// Analyses every source and returns the table (aligned text), or the JSON
// array with --json; writes the CSV to settings.tableFile when given. A
// progress line goes to standard error when it is a terminal.
std::string RunCurveTable(const CommonOptions& common, const std::vector<CurveSource>& sources,
                          const CurveAnalysis& analyse, const CurveTableSettings& settings);

// --table FILE, added to a subcommand.
CLI::Option* AddTableOption(CLI::App& command, std::string& tableFile);

// The cells of one result as the table's columns: its scalars under their
// keys, an object's scalars as KEY_SUB, and each object of "peaks" as
// pN_KEY (N from 1), leaving out `leftOut`, "warnings" and other lists.
std::vector<std::pair<std::string, nlohmann::ordered_json>> ResultCells(
    const nlohmann::ordered_json& result, const std::vector<std::string>& leftOut);

// A CSV cell: quoted when it holds a comma, a quote or a line break.
std::string CsvCell(const std::string& text);

}  // namespace tsc::cli
