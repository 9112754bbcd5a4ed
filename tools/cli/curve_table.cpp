// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/curve_table.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>

#include "analysis/common/parallel_for.h"
#include "analysis/common/value_text.h"
#include "core/errors.h"
#include "core/replace_file.h"
#include "text/cli_texts.h"
#include "text/many_curves_texts.h"
#include "tools/cli/result_report.h"

namespace tsc::cli {
namespace {

using Json = nlohmann::ordered_json;
using Cells = std::vector<std::pair<std::string, Json>>;

// The outcome of one source, at the same index as in `sources`. Once the workers are done, a row
// without a result holds either a refusal's text or a failure. Readers test `result`, not whether
// `error` is empty, to tell the cases apart.
struct Row {
  std::optional<Json> result;
  std::string error;                  // the refusal, when result is empty
  std::vector<std::string> notes;     // the reading's (points merged or dropped)
  std::vector<std::string> warnings;  // the notes, then the result's
  std::exception_ptr failure;         // not a refusal: ends the run
};

// Null counts as primitive in nlohmann::json, so a key without a value still gets its cell and
// therefore its column.
bool IsScalar(const Json& value) { return value.is_primitive(); }

// Goes one level deep only: arrays and objects inside `object` are passed over. With the prefix
// "fit_", {"E": 0.8, "x": [1, 2]} adds just fit_E.
void AddScalars(const std::string& prefix, const Json& object, Cells& cells) {
  for (const auto& [key, value] : object.items()) {
    if (IsScalar(value)) cells.emplace_back(prefix + key, value);
  }
}

// The leading columns: where the curve comes from.
Cells SourceCells(const CurveSource& source) {
  Cells cells;
  // The same four cells come for each source, null where there is nothing to say, so these columns
  // lead the table even if the first row is a curve file or was refused.
  cells.emplace_back("file", Utf8Text(source.file));
  const analysis::files::InstrumentRecord* record = source.Record();
  cells.emplace_back("record", record ? Json(source.record) : Json(nullptr));
  cells.emplace_back("position", record && record->position ? Json(*record->position) : Json(nullptr));
  cells.emplace_back("irradiation_time_s", record && record->irradiationTimeS
                                               ? Json(*record->irradiationTimeS)
                                               : Json(nullptr));
  return cells;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) {
    if (!joined.empty()) joined += " / ";
    joined += text;
  }
  return joined;
}

// Every digit, the shortest text that reads back to the same double.
std::string CsvValue(const Json& value) {
  // Null and non-finite numbers become an empty field, so no "nan" or "inf" reaches the CSV.
  // Integers and booleans take their JSON form at the end.
  if (value.is_null()) return "";
  if (value.is_string()) return CsvCell(value.get<std::string>());
  if (value.is_number_float()) {
    const double number = value.get<double>();
    return std::isfinite(number) ? fmt::format("{}", number) : "";
  }
  return value.dump();
}

std::string TextValue(const Json& value) {
  if (value.is_null()) return "-";
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_float()) return TableNumber(value.get<double>());
  return value.dump();
}

// Returns the first match, so if a result repeats a leading key such as "file", the source's cell
// is the one shown. Null means the row has no such cell, which differs from a cell holding JSON
// null.
const Json* Find(const Cells& cells, const std::string& key) {
  for (const auto& [name, value] : cells) {
    if (name == key) return &value;
  }
  return nullptr;
}

// Rows need not have the same cells: they are looked up by column name, not by position, when the
// text is made.
struct Table {
  std::vector<std::string> columns;  // in the order the rows first give them
  std::vector<Cells> rows;
};

Table MakeTable(const std::vector<CurveSource>& sources, const std::vector<Row>& rows,
                const std::vector<std::string>& leftOut) {
  Table table;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Cells cells = SourceCells(sources[i]);
    if (rows[i].result) {
      // A refused row gets only its source cells, "error" and "warnings"; the result columns come
      // from the other rows.
      for (auto& cell : ResultCells(*rows[i].result, leftOut)) cells.push_back(std::move(cell));
    }
    cells.emplace_back("error", rows[i].result ? Json(nullptr) : Json(rows[i].error));
    cells.emplace_back("warnings",
                       rows[i].warnings.empty() ? Json(nullptr) : Json(Joined(rows[i].warnings)));
    table.rows.push_back(std::move(cells));
  }
  // "error" and "warnings" last, whatever columns a later row adds.
  for (const Cells& cells : table.rows) {
    // Columns are the union over the rows in order of first appearance. If row 1 gives E and row 2
    // gives E and s, the result is the four source columns, E, s, error, warnings, and row 1 has
    // no cell under s.
    for (const auto& [key, value] : cells) {
      if (key != "error" && key != "warnings" &&
          std::find(table.columns.begin(), table.columns.end(), key) == table.columns.end()) {
        table.columns.push_back(key);
      }
    }
  }
  table.columns.push_back("error");
  table.columns.push_back("warnings");
  return table;
}

std::string CsvText(const Table& table) {
  std::string out;
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    if (c) out += ',';
    out += CsvCell(table.columns[c]);
  }
  out += "\n";
  for (const Cells& cells : table.rows) {
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      // A row without this cell still gets its comma, which keeps the later fields under their own
      // headings.
      const Json* value = Find(cells, table.columns[c]);
      if (c) out += ',';
      if (value) out += CsvValue(*value);
    }
    out += "\n";
  }
  return out;
}

// Aligned columns; a value with its standard error (KEY and KEY_sigma)
// shares one column as "value ± error".
std::string AlignedText(const Table& table) {
  std::vector<std::string> shown;
  for (const std::string& column : table.columns) {
    // A sigma column is hidden only when its base column exists: E_sigma goes when there is an E,
    // while a lone E_sigma stays a column of its own. "_sigma" is six characters long, and the
    // size test requires a name before it.
    const bool isSigma = column.size() > 6 && column.ends_with("_sigma") &&
                         std::find(table.columns.begin(), table.columns.end(),
                                   column.substr(0, column.size() - 6)) != table.columns.end();
    if (!isSigma) shown.push_back(column);
  }
  std::vector<std::vector<std::string>> cells;
  std::vector<std::vector<bool>> numeric;
  for (const Cells& row : table.rows) {
    std::vector<std::string> texts;
    std::vector<bool> numbers;
    for (const std::string& column : shown) {
      const Json* value = Find(row, column);
      const Json* sigma = Find(row, column + "_sigma");
      // Both must be numbers to be joined. With a null or missing error the value stands alone;
      // with a null value the cell is "-", whatever its error.
      if (value && value->is_number() && sigma && sigma->is_number()) {
        texts.push_back(TableValueErrorText(value->get<double>(), sigma->get<double>()));
      } else {
        texts.push_back(value ? TextValue(*value) : "-");
      }
      // Kept beside the texts because a finished string no longer tells whether it came from a
      // number; `line` uses it to right-align.
      numbers.push_back(value && value->is_number());
    }
    cells.push_back(std::move(texts));
    numeric.push_back(std::move(numbers));
  }
  std::vector<std::size_t> widths;
  for (std::size_t c = 0; c < shown.size(); ++c) {
    // Widths are counted by DisplayColumns and not in bytes, which would misalign multi-byte UTF-8
    // text such as "±" or a Japanese file name.
    std::size_t width = DisplayColumns(shown[c]);
    for (const auto& row : cells) width = std::max(width, DisplayColumns(row[c]));
    widths.push_back(width);
  }
  const auto line = [&](const std::vector<std::string>& texts, const std::vector<bool>* right) {
    std::string out;
    for (std::size_t c = 0; c < texts.size(); ++c) {
      // Cannot wrap below zero, since widths[c] is the largest width in the column, heading
      // included.
      const std::size_t pad = widths[c] - DisplayColumns(texts[c]);
      if (c) out += "  ";
      if (right && (*right)[c]) out.append(pad, ' ');
      out += texts[c];
      if (!(right && (*right)[c])) out.append(pad, ' ');
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + "\n";
  };
  // The heading has no numeric flags, so it is left-aligned over right-aligned numbers.
  std::string out = line(shown, nullptr);
  for (std::size_t r = 0; r < cells.size(); ++r) out += line(cells[r], &numeric[r]);
  return out;
}

Json JsonArray(const std::vector<CurveSource>& sources, const std::vector<Row>& rows,
               const std::vector<std::string>& leftOut) {
  Json array = Json::array();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Json element = Json::object();
    for (auto& [key, value] : SourceCells(sources[i])) element[key] = std::move(value);
    if (rows[i].result) {
      // Copied because `rows` is const and the left-out keys are erased; erasing a key the result
      // lacks does nothing.
      Json result = *rows[i].result;
      for (const std::string& key : leftOut) result.erase(key);
      element["result"] = std::move(result);
    } else {
      element["error"] = rows[i].error;
    }
    // Only the reading's notes go here: the analysis's own warnings are still inside "result", and
    // using row.warnings would give them twice.
    if (!rows[i].notes.empty()) element["warnings"] = rows[i].notes;
    array.push_back(std::move(element));
  }
  return array;
}

// "\r曲線 12 / 28 を解析しました" on a terminal, rewritten in place; nothing
// otherwise, so that a log or a pipe gets only the result.
class Progress {
 public:
  // A single curve shows no progress either, even on a terminal.
  explicit Progress(std::size_t total) : total_(total), shown_(total > 1 && isatty(STDERR_FILENO)) {}
  void OneDone() {
    if (!shown_) return;
    // OneDone is called from the worker threads; the lock covers both the count and the drawing,
    // so that lines do not mix and `done_` misses no curve.
    const std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    // Redrawn once a percent and at the end: 10 000 quick curves drew it
    // 10 000 times (1.4 MB to the terminal, twice the run's time).
    if (done_ != total_ && done_ * 100 / total_ == (done_ - 1) * 100 / total_) return;
    std::fputs(fmt::format(text::kManyCurvesProgress, done_, total_).c_str(), stderr);
    std::fflush(stderr);
  }
  ~Progress() {
    // Returns to the start of the line and erases it, so that the result or an error message does
    // not follow leftover progress text.
    if (shown_) std::fputs("\r\033[K", stderr);
  }

 private:
  std::size_t total_, done_ = 0;
  bool shown_;
  std::mutex mutex_;
};

}  // namespace

std::string CsvCell(const std::string& text) {
  // Quotes are added only where a comma, a quote or a line break would split the cell. Inside them
  // a quote is doubled: a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::vector<std::pair<std::string, nlohmann::ordered_json>> ResultCells(
    const nlohmann::ordered_json& result, const std::vector<std::string>& leftOut) {
  // Flattens a result by the kind of each value: scalars keep their key, an object's scalars get
  // "KEY_" before theirs, peaks are numbered from p1_, and a list of texts is joined. Other arrays
  // give no cell and appear only in the JSON output.
  Cells cells;
  for (const auto& [key, value] : result.items()) {
    // "warnings" is skipped because MakeTable adds its own column, with the reading's notes
    // included. `leftOut` is compared with top-level keys only, not with prefixed names such as
    // fit_E.
    if (key == "warnings" || std::find(leftOut.begin(), leftOut.end(), key) != leftOut.end())
      continue;
    if (IsScalar(value)) {
      cells.emplace_back(key, value);
    } else if (value.is_object()) {
      AddScalars(key + "_", value, cells);
    } else if (key == "peaks" && value.is_array()) {
      // The second peak's E becomes p2_E. Curves with different numbers of peaks simply give rows
      // with different cells, which MakeTable evens out.
      for (std::size_t k = 0; k < value.size(); ++k) {
        if (value[k].is_object()) AddScalars("p" + std::to_string(k + 1) + "_", value[k], cells);
      }
    } else if (value.is_array() &&
               std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_string(); })) {
      // A list of texts (a fit's doubts) in one cell, as the warnings are.
      std::string joined;
      for (const auto& text : value) {
        joined += (joined.empty() ? "" : " / ") + text.template get<std::string>();
      }
      // An empty array passes the all_of test too and ends here as null, so its column exists even
      // when there is nothing to list.
      cells.emplace_back(key, joined.empty() ? nlohmann::ordered_json(nullptr)
                                             : nlohmann::ordered_json(joined));
    }
  }
  return cells;
}

std::string RunCurveTable(const CommonOptions& common, const std::vector<CurveSource>& sources,
                          const CurveAnalysis& analyse, const CurveTableSettings& settings) {
  // Checked for all sources before a curve is read, so that the table never replaces one of its
  // own inputs and no work is spent on a run that will be refused.
  for (const CurveSource& source : sources) {
    if (!settings.tableFile.empty() && IsSameFile(settings.tableFile, source.file)) {
      throw Exception(fmt::format(text::kCliOutputIsInput, Utf8Text(settings.tableFile)));
    }
  }
  // Sized before the threads start: each call writes only rows[i], so the rows need no lock and
  // keep the input order whichever curve finishes first.
  std::vector<Row> rows(sources.size());
  {
    // The inner block ends the progress line before a failure is thrown again or a result is
    // returned.
    Progress progress(sources.size());
    analysis::ParallelFor(sources.size(), common.Jobs(), [&](std::size_t i) {
      Row& row = rows[i];
      try {
        SourcedCurve curve = common.ReadCurve(sources[i]);
        // Stored before the analysis runs, so that a curve that was read but then refused still
        // shows its notes beside the error.
        row.notes = curve.notes;
        row.warnings = curve.notes;
        Json result = analyse(curve);
        if (const auto it = result.find("warnings"); it != result.end() && it->is_array()) {
          for (const Json& warning : *it) {
            if (warning.is_string()) row.warnings.push_back(warning.get<std::string>());
          }
        }
        // Set last: if reading or analysis throws, `result` stays empty and the row counts as
        // refused.
        row.result = std::move(result);
      } catch (const Exception& error) {
        row.error = error.Message();
      } catch (...) {
        // Caught here so that the other curves finish and the choice of which failure to report
        // does not depend on thread timing.
        row.failure = std::current_exception();
      }
      progress.OneDone();
    });
  }
  // The first such failure in input order, whatever thread met it first.
  for (const Row& row : rows) {
    if (row.failure) std::rethrow_exception(row.failure);
  }
  const Table table = MakeTable(sources, rows, settings.leftOut);
  // The CSV has the same content with and without --json, and it is written before the text is
  // returned to the caller.
  if (!settings.tableFile.empty()) ReplaceFile(settings.tableFile, CsvText(table), &::write);
  if (common.json) return JsonText(JsonArray(sources, rows, settings.leftOut));
  return AlignedText(table);
}

CLI::Option* AddTableOption(CLI::App& command, std::string& tableFile) {
  // An empty `tableFile` means no table was asked for: RunCurveTable tests just that. CLI11 fills
  // the string while parsing, so it must outlive the parse.
  return command
      .add_option("--table", tableFile,
                  "Also write the table of the curves (a row each) as CSV; with one curve too,\n"
                  "a table of one row")
      ->type_name("FILE");
}

}  // namespace tsc::cli
