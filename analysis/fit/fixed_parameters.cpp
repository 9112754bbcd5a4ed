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
  std::string name;  // the key of --json
  int index;         // in the peak's parameter block
};

// Tm, Im and E of every model, and its own fourth parameter (b, R, α or σE)
// under its key in the table of models.
std::vector<FixableParameter> Fixable(PeakOrder order) {
  std::vector<FixableParameter> names = {{"Tm", kTm}, {"Im", kIm}, {"E", kEnergy}};
  const PeakModel& model = PeakModelFor(order);
  if (!model.fixedOrder) names.push_back({model.fourthKey, kOrder});
  return names;
}

}  // namespace

std::optional<int> FixableIndex(std::string_view name, PeakOrder order) {
  for (const FixableParameter& parameter : Fixable(order)) {
    if (name == parameter.name) return parameter.index;
  }
  return std::nullopt;
}

std::string FixableNames(PeakOrder order) {
  std::string names;
  for (const FixableParameter& parameter : Fixable(order))
    names += (names.empty() ? "" : ", ") + parameter.name;
  return names;
}

std::string FixableName(int index, PeakOrder order) {
  for (const FixableParameter& parameter : Fixable(order)) {
    if (parameter.index == index) return parameter.name;
  }
  return std::to_string(index);
}

}  // namespace tsc::analysis::fit
