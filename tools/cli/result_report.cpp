#include "tools/cli/result_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tsc::cli {
namespace {

// Terminal columns of a code point: kana, kanji and full-width forms take
// two.
std::size_t Columns(char32_t c) {
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                    (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6);
  return wide ? 2 : 1;
}

// Columns of a UTF-8 text, for the table's alignment ("μ", "·", "1次").
std::size_t Width(const std::string& text) {
  std::size_t width = 0;
  char32_t code = 0;
  int pending = 0;
  for (const char byte : text) {
    const auto b = static_cast<unsigned char>(byte);
    if ((b & 0xC0) == 0x80 && pending > 0) {
      code = (code << 6) | (b & 0x3F);
      if (--pending == 0) width += Columns(code);
      continue;
    }
    pending = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    code = b & (b >= 0xF0 ? 0x07 : b >= 0xE0 ? 0x0F : b >= 0xC0 ? 0x1F : 0x7F);
    if (pending == 0) width += Columns(code);
  }
  return width;
}

void Pad(std::string& out, const std::string& text, std::size_t width) {
  out += text;
  out.append(width - Width(text), ' ');
}

// JSON has no NaN or infinity; null says the value is missing.
nlohmann::ordered_json JsonNumber(double value) {
  return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string TableNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

void ResultReport::AddNumber(const std::string& key, double value, const std::string& unit,
                             const std::string& description) {
  rows_.push_back({key, TableNumber(value), unit, description});
  json_[key] = JsonNumber(value);
}

void ResultReport::AddWithError(const std::string& key, const std::string& errorKey, double value,
                                std::optional<double> error, const std::string& unit,
                                const std::string& description) {
  std::string text = TableNumber(value);
  if (error) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2g", *error);
    text += " ± ";
    text += buffer;
  }
  rows_.push_back({key, text, unit, description});
  json_[key] = JsonNumber(value);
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

std::string ResultReport::Text(bool asJson) const {
  if (asJson) return json_.dump(2) + "\n";
  std::size_t labelWidth = 0, textWidth = 0, unitWidth = 0;
  for (const Row& row : rows_) {
    labelWidth = std::max(labelWidth, Width(row.label));
    textWidth = std::max(textWidth, Width(row.text));
    unitWidth = std::max(unitWidth, Width(row.unit));
  }
  std::string out;
  for (const Row& row : rows_) {
    Pad(out, row.label, labelWidth + 2);
    // Numbers right-aligned so their digits line up.
    out.append(textWidth - Width(row.text), ' ');
    out += row.text;
    out += "  ";
    Pad(out, row.unit, unitWidth + 2);
    out += row.description;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += '\n';
  }
  return out;
}

}  // namespace tsc::cli
