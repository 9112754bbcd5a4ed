// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/result_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/common/value_text.h"
#include "text/cli_texts.h"
#include "text/cp932.h"
#include "text/utf8.h"

namespace tsc::cli {
namespace {

// Collects a result twice over, as rows of rounded text with their warnings and as an ordered JSON
// object, and returns one of the two as text. The Add methods fill both in one call, except
// AddTableRow, which leaves the JSON alone. Text first measures the rows and then pads them,
// counting terminal columns with DisplayColumns instead of bytes, so that ± or Japanese text stays
// aligned. The range tables below include both their ends.
struct CodeRange {
  char32_t first, last;
};

// Marks drawn over the character before them, and invisible controls.
constexpr CodeRange kZeroWidth[] = {
    {0x0000, 0x001F}, {0x007F, 0x009F}, {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF}};
// East Asian wide and full-width characters: hangul jamo, CJK punctuation,
// kana, kanji, hangul, full-width forms, pictographs. Signs of ambiguous
// width (±, ·, μ, °) take one column, as terminals outside a CJK legacy mode
// draw them.
constexpr CodeRange kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
    {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};

template <std::size_t N>
bool InRanges(char32_t c, const CodeRange (&ranges)[N]) {
  for (const CodeRange& range : ranges) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

std::size_t Columns(char32_t c) {
  // Zero width must be tested first: the combining kana marks 0x3099 and 0x309A also lie inside
  // the wide range 0x3041 to 0x33FF and would otherwise count two.
  if (InRanges(c, kZeroWidth)) return 0;
  return InRanges(c, kWide) ? 2 : 1;
}

// `width` must be at least the columns of `text`, as the difference is unsigned; Text ensures it
// by passing the column's maximum plus 2.
void Pad(std::string& out, const std::string& text, std::size_t width) {
  out += text;
  out.append(width - DisplayColumns(text), ' ');
}

// JSON has no NaN or infinity; null says the value is missing.
nlohmann::ordered_json JsonNumber(double value) {
  return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string Utf8Text(std::string_view bytes) {
  return text::IsUtf8(bytes) ? std::string(bytes) : text::Cp932ToUtf8(bytes);
}

std::string JsonText(const nlohmann::ordered_json& json) {
  return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::size_t DisplayColumns(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const text::Utf8Character character = text::DecodeUtf8(text, i);
    // A broken sequence shows as one replacement mark.
    width += character.wellFormed ? Columns(character.code) : 1;
    // Moves on by whole characters; the loop ends only because a broken sequence also has a length
    // of at least one byte.
    i += character.length;
  }
  return width;
}

std::string TableNumber(double value) { return analysis::SignificantText(value, 6); }

std::string TableErrorText(double error) { return analysis::SignificantText(error, 2); }

std::string TableValueErrorText(double value, std::optional<double> error) {
  std::string text = TableNumber(value);
  if (error) text += " ± " + TableErrorText(*error);
  return text;
}

void ResultReport::AddNumber(const std::string& key, double value, const std::string& unit,
                             const std::string& description) {
  rows_.push_back({key, TableNumber(value), unit, description});
  // A key added twice gives two rows in the table, but in the JSON the later value replaces the
  // earlier one.
  json_[key] = JsonNumber(value);
}

void ResultReport::AddWithError(const std::string& key, const std::string& errorKey, double value,
                                std::optional<double> error, const std::string& unit,
                                const std::string& description) {
  rows_.push_back({key, TableValueErrorText(value, error), unit, description});
  json_[key] = JsonNumber(value);
  // A missing error leaves its key out, while an error that is NaN or infinite writes the key with
  // null.
  if (error) json_[errorKey] = JsonNumber(*error);
}

void ResultReport::AddWord(const std::string& key, const std::string& jsonValue,
                           const std::string& tableText, const std::string& description) {
  rows_.push_back({key, tableText, "", description});
  json_[key] = jsonValue;
}

void ResultReport::AddTableRow(const std::string& label, const std::string& text,
                               const std::string& unit, const std::string& description) {
  rows_.push_back({label, text, unit, description});
}

void ResultReport::AddWarning(const std::string& warning) {
  warnings_.push_back(warning);
  // The first push_back turns the null that operator[] creates into an array.
  json_["warnings"].push_back(warning);
}

std::string ResultReport::Text(bool asJson) const {
  if (asJson) return JsonText(json_);
  std::size_t labelWidth = 0, textWidth = 0, unitWidth = 0;
  for (const Row& row : rows_) {
    labelWidth = std::max(labelWidth, DisplayColumns(row.label));
    textWidth = std::max(textWidth, DisplayColumns(row.text));
    unitWidth = std::max(unitWidth, DisplayColumns(row.unit));
  }
  std::string out;
  for (const Row& row : rows_) {
    // With labels "Tm" and "tau0" the width is 4 + 2, so "Tm" is followed by four spaces.
    Pad(out, row.label, labelWidth + 2);
    // Numbers right-aligned so their digits line up.
    out.append(textWidth - DisplayColumns(row.text), ' ');
    out += row.text;
    out += "  ";
    Pad(out, row.unit, unitWidth + 2);
    // A row without a description would end in padding, which is trimmed next; the trimming cannot
    // go past the line break of the row before.
    out += row.description;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += '\n';
  }
  for (const std::string& warning : warnings_) out += text::kCliWarningPrefix + warning + "\n";
  return out;
}

}  // namespace tsc::cli
