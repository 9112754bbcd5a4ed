// SPDX-License-Identifier: GPL-3.0-or-later
// What the reports of tsc-cli fit, one curve and --global, write alike.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/fit/fit_result.h"
#include "tools/cli/result_report.h"

namespace tsc::cli {

// "status": converged or not_converged, and the fit's own message in the
// table with why a converged fit should still not be believed as it stands
// (as the window's status line shows it: the first reason and how many
// more, so that the table's columns keep their width; the warnings below
// say each); every reason in "doubts" of the JSON.
void AddFitStatus(ResultReport& report, analysis::fit::FitStatus status,
                  const std::string& message, const std::vector<std::string>& doubts);

// "points": the points fitted and the parameters fitted to them, both also
// in the JSON ("points", "parameters").
void AddPointCount(ResultReport& report, int points, int parameters);

// The value, or null for one the fit could not give (a standard error).
nlohmann::json Optional(const std::optional<double>& value);

}  // namespace tsc::cli
