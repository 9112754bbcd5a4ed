// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of tsc-cli initial-rise, for a curve of its own or a fitted peak.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "analysis/methods/initial_rise.h"
#include "tools/cli/result_report.h"

namespace tsc::cli {

// Adds E ± σ, the range and the point count of the initial-rise fit to
// `report`; the method's reason instead when it cannot be fitted.
std::optional<std::string> AddInitialRiseRows(std::span<const double> temperaturesK,
                                              std::span<const double> signal,
                                              const analysis::InitialRiseOptions& options,
                                              ResultReport& report);

}  // namespace tsc::cli
