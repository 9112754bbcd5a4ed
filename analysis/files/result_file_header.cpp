// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/files/result_file_header.h"

#include <array>
#include <string>

#include "analysis/files/number_cell.h"
#include "core/units.h"
#include "text/core_texts.h"
#include "text/cp932.h"

namespace tsc::analysis {
namespace {

// A header text as the result file (code page 932) and as standard output
// (UTF-8) carry it.
struct BothEncodings {
  std::string utf8;
  std::string cp932;
  // The conversion runs once per object; the functions below hold theirs as statics, so each text
  // is converted on the first call only.
  explicit BothEncodings(const std::string& text) : utf8(text), cp932(text::Utf8ToCp932(text)) {}
};

// The rest of `line` after `prefix` in either encoding, with the encoding's
// form of `suffix` removed from its end; nothing when either is missing.
std::optional<std::string_view> Between(std::string_view line, const BothEncodings& prefix,
                                        const BothEncodings& suffix) {
  // Prefix and suffix are paired by encoding, so a line that mixes the two forms does not match.
  const std::array<std::pair<const std::string*, const std::string*>, 2> forms = {
      {{&prefix.utf8, &suffix.utf8}, {&prefix.cp932, &suffix.cp932}}};
  for (const auto& [head, tail] : forms) {
    // The size test stops prefix and suffix from sharing characters and keeps the subtraction
    // below from wrapping around.
    if (line.size() >= head->size() + tail->size() && line.starts_with(*head) &&
        line.ends_with(*tail)) {
      // A view into the caller's line, valid only as long as that text lives.
      return line.substr(head->size(), line.size() - head->size() - tail->size());
    }
  }
  return std::nullopt;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool IsResultFileTitle(std::string_view line) {
  static const BothEncodings title(std::string("%") + text::kTitleLine);
  return line == title.utf8 || line == title.cp932;
}

std::optional<std::string_view> ResultFileHeatingRateText(std::string_view line) {
  static const BothEncodings label(std::string("%") + text::kLabelBeta);
  static const BothEncodings unit("[ K/min ]");
  const auto number = Between(line, label, unit);
  if (!number) return std::nullopt;
  return Trimmed(*number);
}

std::optional<double> ResultFileHeatingRateKPerMin(std::string_view line) {
  const auto number = ResultFileHeatingRateText(line);
  if (!number) return std::nullopt;
  const std::string_view text = *number;
  Cell cell = ReadNumberCell(text, '.');
  // Retried only for kNotNumber: "2,5" fails with '.' and reads as 2.5 here, while "1e400" is
  // already known as not finite. "1,234.5" fails both ways.
  if (cell.kind == CellKind::kNotNumber) cell = ReadNumberCell(text, ',');
  // Zero is refused too, including a text such as "1e-400" that ReadNumberCell turns into 0.
  if (cell.kind != CellKind::kNumber || !(cell.value > 0)) return std::nullopt;
  // A positive rate per minute can still vanish when converted to the smaller per-second figure.
  if (!(KPerSFromKPerMin(cell.value) > 0)) return std::nullopt;
  return cell.value;
}

std::optional<UnitRow> ResultFileCurrentUnit(std::string_view line) {
  static const BothEncodings header(std::string("%") + text::kColumnHeader);
  static const BothEncodings none("");
  const auto unitText = Between(line, header, none);
  if (!unitText) return std::nullopt;
  for (const UnitRow& row : UnitTable()) {
    // The unit text is compared whole and untrimmed, so an extra blank inside the line means no
    // match. Either encoding of the caption is accepted, and the row is returned as a copy.
    if (*unitText == row.caption || *unitText == text::Utf8ToCp932(row.caption)) return row;
  }
  return std::nullopt;
}

}  // namespace tsc::analysis
