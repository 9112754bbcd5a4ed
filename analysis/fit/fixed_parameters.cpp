// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fixed_parameters.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "analysis/fit/peak_models.h"
#include "analysis/common/message_fill.h"
#include "text/fit_option_texts.h"

namespace tsc::analysis::fit {
namespace {

struct FixableParameter {
  const char* name;  // the key of --json
  int index;         // in the peak's parameter block
  std::vector<PeakOrder> orders;  // the models that have it; empty: all
};

// One line per name: a model with a parameter of its own adds it here.
const std::vector<FixableParameter>& Fixable() {
  static const std::vector<FixableParameter> table = {
      {"Tm", kTm, {}},
      {"Im", kIm, {}},
      {"E", kEnergy, {}},
      {"b", kOrder, {PeakOrder::kGeneral}},
      {"R", kOrder, {PeakOrder::kOtor}},
      {"alpha", kOrder, {PeakOrder::kMixedOrder}},
      {"E_width", kOrder, {PeakOrder::kGaussianDepths, PeakOrder::kExponentialDepths}},
  };
  return table;
}

bool Applies(const FixableParameter& parameter, PeakOrder order) {
  if (parameter.orders.empty()) return true;
  for (PeakOrder listed : parameter.orders) {
    if (listed == order) return true;
  }
  return false;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

template <typename Number>
bool ReadWhole(std::string_view text, Number& value) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<int> FixableIndex(std::string_view name, PeakOrder order) {
  for (const FixableParameter& parameter : Fixable()) {
    if (name == parameter.name && Applies(parameter, order)) return parameter.index;
  }
  return std::nullopt;
}

std::string FixableNames(PeakOrder order) {
  std::string names;
  for (const FixableParameter& parameter : Fixable()) {
    if (!Applies(parameter, order)) continue;
    names += (names.empty() ? "" : ", ") + std::string(parameter.name);
  }
  return names;
}

std::string FixableName(int index, PeakOrder order) {
  for (const FixableParameter& parameter : Fixable()) {
    if (parameter.index == index && Applies(parameter, order)) return parameter.name;
  }
  return std::to_string(index);
}

std::optional<std::string> ReadFixedParameters(std::string_view text,
                                               std::vector<FixedParameter>& out) {
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const auto refuse = [&] { return fmt::format(text::kFitFixBadItem, QuotableText(item)); };
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) return refuse();
    std::string_view name = Trimmed(item.substr(0, equals));
    FixedParameter fixed;
    if (const std::size_t at = name.find('@'); at != std::string_view::npos) {
      if (!ReadWhole(name.substr(at + 1), fixed.peak) || fixed.peak < 1) return refuse();
      name = Trimmed(name.substr(0, at));
    }
    if (name.empty() || !ReadWhole(item.substr(equals + 1), fixed.value) ||
        !std::isfinite(fixed.value)) {
      return refuse();
    }
    fixed.name = std::string(name);
    out.push_back(fixed);
    if (comma == std::string_view::npos) return std::nullopt;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace tsc::analysis::fit
