// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fixed_parameters.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "analysis/fit/peak_models.h"
#include "analysis/message_fill.h"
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

bool Applies(const FixableParameter& p, PeakOrder order) {
  if (p.orders.empty()) return true;
  for (PeakOrder o : p.orders) {
    if (o == order) return true;
  }
  return false;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

template <typename Number>
bool ReadWhole(std::string_view s, Number& value) {
  s = Trimmed(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  return error == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::optional<int> FixableIndex(std::string_view name, PeakOrder order) {
  for (const FixableParameter& p : Fixable()) {
    if (name == p.name && Applies(p, order)) return p.index;
  }
  return std::nullopt;
}

std::string FixableNames(PeakOrder order) {
  std::string names;
  for (const FixableParameter& p : Fixable()) {
    if (!Applies(p, order)) continue;
    names += (names.empty() ? "" : ", ") + std::string(p.name);
  }
  return names;
}

std::string FixableName(int index, PeakOrder order) {
  for (const FixableParameter& p : Fixable()) {
    if (p.index == index && Applies(p, order)) return p.name;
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
