// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli fit's --order names, read from the table of models
// (analysis/fit/peak_models.h).
#pragma once

#include <string>
#include <vector>

#include "analysis/kinetics/peak_order.h"

namespace tsc::cli {

// General order for a name not listed (CLI11 refuses those first).
analysis::PeakOrder OrderNamed(const std::string& name);
std::vector<std::string> OrderNames();

}  // namespace tsc::cli
