// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/initial_rise_report.h"

#include "text/cli_texts.h"

namespace tsc::cli {

// Runs the initial-rise fit and turns its result into report rows, JSON fields and warnings. The
// status is tested before the report is touched, so a failed fit returns its message and leaves
// the report as it was. A return of nullopt means that everything was added.
std::optional<std::string> AddInitialRiseRows(std::span<const double> temperaturesK,
                                              std::span<const double> signal,
                                              const analysis::InitialRiseOptions& options,
                                              ResultReport& report) {
  const analysis::InitialRiseResult rise = analysis::InitialRise(temperaturesK, signal, options);
  if (!rise.status.ok) return rise.status.message;
  report.AddWithError("E", "E_sigma", rise.activationEnergyEv, rise.standardErrorEv, "eV",
                      text::kCliRowEnergyRise);
  report.AddTableRow("range",
                     TableNumber(rise.lowTemperatureK) + " - " + TableNumber(rise.highTemperatureK),
                     "K", text::kCliRowRange);
  report.AddTableRow("points", std::to_string(rise.pointCount), "", text::kCliRowPoints);
  // Two numbers in braces become a JSON array, low end first.
  report.json()["range_K"] = {rise.lowTemperatureK, rise.highTemperatureK};
  report.json()["points"] = rise.pointCount;
  for (const std::string& warning : rise.warnings) report.AddWarning(warning);
  return std::nullopt;
}

}  // namespace tsc::cli
