// SPDX-License-Identifier: GPL-3.0-or-later
// The result of a subcommand as rows, printed either as an aligned table for
// reading or as one JSON object for scripts. Rows keep the order they were
// added in; the table shows numbers rounded, the JSON keeps every digit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tsc::cli {

class ResultReport {
 public:
  // A number under `key`, in `unit` (table only; "" for none).
  void AddNumber(const std::string& key, double value, const std::string& unit,
                 const std::string& description);
  // A number and its standard error: the table shows "value ± error", the
  // JSON writes both keys. Without an error only the value is written.
  void AddWithError(const std::string& key, const std::string& errorKey, double value,
                    std::optional<double> error, const std::string& unit,
                    const std::string& description);
  // A word: `jsonValue` in the JSON, `tableText` in the table.
  void AddWord(const std::string& key, const std::string& jsonValue, const std::string& tableText,
               const std::string& description);
  // A row of the table that the JSON leaves out (what the method used).
  void AddTableRow(const std::string& label, const std::string& text, const std::string& unit,
                   const std::string& description);

  // A warning about the result (Japanese): a line under the table, and an
  // item of the JSON's "warnings", a key written only when there is one.
  void AddWarning(const std::string& warning);

  // Entries of the JSON that are not rows, such as a list of files. Keys
  // keep the order they were added in.
  nlohmann::ordered_json& json() { return json_; }

  // The table (columns: label, value, unit, description) and the warnings,
  // or the JSON object, each ending in a line break.
  std::string Text(bool asJson) const;

 private:
  struct Row {
    std::string label, text, unit, description;
  };
  std::vector<Row> rows_;
  std::vector<std::string> warnings_;
  nlohmann::ordered_json json_ = nlohmann::ordered_json::object();
};

// Outside text put into JSON (a file name, a value as typed), which must be
// UTF-8: kept when it is well-formed UTF-8, else read as code page 932, the
// encoding of this program's own files and of Japanese names made on
// Windows; a byte that is neither becomes U+FFFD.
std::string Utf8Text(std::string_view bytes);

// The JSON object as text, indented by 2, ending in a line break. A string
// that is not UTF-8 all the same shows U+FFFD for its bad bytes instead of
// failing.
std::string JsonText(const nlohmann::ordered_json& json);

// Columns a terminal gives a UTF-8 text, for aligning tables: East Asian
// wide characters (kana, kanji, full-width forms) take two, combining marks
// and controls none, everything else one ("μA" 2, "1次" 3, "± ·" 3). A byte
// that is not part of a whole UTF-8 sequence counts one.
std::size_t DisplayColumns(std::string_view text);

// A value rounded for a table: 6 significant digits, "." as the separator
// (490.483, 1.18229, 8.01234e+10).
std::string TableNumber(double value);

// An error or an offset in a table: two significant digits (0.031, 1.2e+09);
// an interval may be far narrower than its value's own digits.
std::string TableErrorText(double error);

// The value as TableNumber and, when there is one, its error as
// TableErrorText: 490.47 ± 0.031 -> "490.47 ± 0.031", 8.013e10 ± 1.2e9 ->
// "8.013e+10 ± 1.2e+09". Unlike the window's, any error the fit gave is
// shown, zero and infinities too.
std::string TableValueErrorText(double value, std::optional<double> error);

}  // namespace tsc::cli
