// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli fit's --order names and, for each model, the peak table's column
// for b or the model's own parameter (its JSON key is the model's,
// PeakModel::fourthKey).
#pragma once

#include <string>
#include <vector>

#include "analysis/kinetics/peak_order.h"

namespace tsc::cli {

struct OrderRow {
  const char* name;
  analysis::PeakOrder order;
  const char* column;
};

const OrderRow& OrderOf(analysis::PeakOrder order);
// General order for a name not listed (CLI11 refuses those first).
analysis::PeakOrder OrderNamed(const std::string& name);
std::vector<std::string> OrderNames();

}  // namespace tsc::cli
