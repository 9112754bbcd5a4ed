// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/fit_orders.h"

#include "analysis/fit/peak_models.h"

namespace tsc::cli {

// Reads the accepted names and the order each stands for from one table of models, so a model
// added there needs no change here.
analysis::PeakOrder OrderNamed(const std::string& name) {
  return analysis::fit::PeakOrderOfCliName(name).value_or(analysis::PeakOrder::kGeneral);
}

std::vector<std::string> OrderNames() {
  std::vector<std::string> names;
  for (const analysis::fit::PeakModel& model : analysis::fit::PeakModels())
    names.push_back(model.cliName);
  return names;
}

}  // namespace tsc::cli
