// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/fit_report.h"

#include "analysis/fit/fit_doubts.h"
#include "text/fit_texts.h"

namespace tsc::cli {

// Writes the rows that the fit reports share, with a readable cell for the table and separate
// values in report.json() for scripts.
void AddFitStatus(ResultReport& report, analysis::fit::FitStatus status,
                  const std::string& message, const std::vector<std::string>& doubts) {
  report.AddWord("status",
                 status == analysis::fit::FitStatus::kConverged ? "converged" : "not_converged",
                 analysis::fit::ShortStatusWithDoubts(message, doubts), text::kFitRowStatus);
  report.json()["doubts"] = doubts;
}

// The table joins both counts, 120 / 8 for 120 points and 8 parameters; the JSON keeps two
// integers.
void AddPointCount(ResultReport& report, int points, int parameters) {
  report.AddTableRow("points", std::to_string(points) + " / " + std::to_string(parameters), "",
                     text::kFitRowPoints);
  report.json()["points"] = points;
  report.json()["parameters"] = parameters;
}

// Tests for presence, not size: an error of 0 stays 0.
nlohmann::json Optional(const std::optional<double>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace tsc::cli
