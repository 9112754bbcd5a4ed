// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fixed_parameters.h"

#include <fmt/format.h>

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

}  // namespace tsc::analysis::fit
