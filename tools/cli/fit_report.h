// SPDX-License-Identifier: GPL-3.0-or-later
// What the reports of tsc-cli fit, one curve and --global, write alike.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/fit/fit_result.h"
#include "tools/cli/result_report.h"

namespace tsc::cli {

// "status": converged or not_converged, and the fit's own message in the table.
void AddFitStatus(ResultReport& report, analysis::fit::FitStatus status,
                  const std::string& message);

// "points": the points fitted and the parameters fitted to them, both also
// in the JSON ("points", "parameters").
void AddPointCount(ResultReport& report, int points, int parameters);

// The value, or null for one the fit could not give (a standard error).
nlohmann::json Optional(const std::optional<double>& value);

}  // namespace tsc::cli
