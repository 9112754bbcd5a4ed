// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/tsdc/polarization_header.h"

#include <charconv>
#include <cmath>

namespace tsc::analysis::tsdc {
namespace {

// Finds a polarization temperature in the comment lines of a curve file's text.
// PolarizationTemperature cuts the text into lines and passes those starting with % or # to
// TpOnLine, which tries each "Tp" in turn; the first number accepted ends the search.
std::optional<double> TpOnLine(std::string_view line) {
  for (std::size_t at = line.find("Tp"); at != std::string_view::npos;
       at = line.find("Tp", at + 2)) {
    std::size_t i = at + 2;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || (line[i] != '=' && line[i] != ':')) continue;
    ++i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // std::from_chars takes a minus sign but no leading plus, so the plus is skipped here.
    if (i < line.size() && line[i] == '+') ++i;
    double value = 0;
    const auto [end, error] = std::from_chars(line.data() + i, line.data() + line.size(), value);
    // from_chars also reads "inf" and "nan", which the finite test rejects. Text after the number,
    // such as a unit, is ignored.
    if (error == std::errc() && end != line.data() + i && std::isfinite(value)) return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> PolarizationTemperature(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || (line.front() != '%' && line.front() != '#')) continue;
    if (auto tp = TpOnLine(line)) return tp;
  }
  return std::nullopt;
}

}  // namespace tsc::analysis::tsdc
