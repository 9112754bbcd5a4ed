// SPDX-License-Identifier: GPL-3.0-or-later
// What tsc-cli fit prints of one curve's fit: the summary rows, the peak
// table and, in --json, every peak with its errors, the start values, the
// count trials and the warnings.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "analysis/fit/fit_description.h"
#include "analysis/fit/fit_result.h"
#include "analysis/fit/monte_carlo.h"
#include "tools/cli/result_report.h"

namespace tsc::cli {

struct FitReportInput {
  const analysis::fit::FitDescription& description;
  const analysis::fit::FitResult& result;
  const analysis::fit::MonteCarloResult* monteCarlo;  // null without --uncertainty
  std::string signalUnit;                             // "" for counts
  // The options as typed, which the JSON repeats.
  std::string orderName;
  std::string weightsName;
  std::string lossName;
};

// A background's JSON object ("kind", its parameters with "_sigma",
// "automatic") and its table text, for one curve of temperatures `temps`.
nlohmann::json BackgroundJson(analysis::fit::BackgroundKind kind,
                              const std::vector<double>& background,
                              const std::vector<std::optional<double>>& sigma, bool automatic,
                              const std::vector<double>& temps);
std::string BackgroundText(analysis::fit::BackgroundKind kind,
                           const std::vector<double>& background, bool automatic,
                           const std::vector<double>& temps);

// The report's rows and JSON, "peaks" included (one object per fitted peak,
// in order of Tm, for the peak methods to add to).
ResultReport FitReport(const FitReportInput& input);

// The table: the report's rows, the peak table, the Monte Carlo intervals,
// `methods` (the peak methods' part, may be empty) and the warnings.
std::string FitReportText(const ResultReport& report, const FitReportInput& input,
                          const std::string& methods);

}  // namespace tsc::cli
