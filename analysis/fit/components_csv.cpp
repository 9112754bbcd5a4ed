// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/components_csv.h"

#include <vector>

#include "analysis/value_text.h"

namespace tsc::analysis::fit {

std::string ComponentsCsv(const FitResult& fit) {
  const FitCurves& c = fit.curves;
  const bool withBackground = fit.background != BackgroundKind::kNone;
  std::string csv = "T_K,data,fit";
  for (std::size_t p = 0; p < c.peaks.size(); ++p) csv += ",peak" + std::to_string(p + 1);
  if (withBackground) csv += ",background";
  csv += ",residual\n";
  const auto cell = [](const std::vector<double>& column, std::size_t i) {
    return i < column.size() ? ExactText(column[i]) : std::string();
  };
  for (std::size_t i = 0; i < c.temperaturesK.size(); ++i) {
    csv += ExactText(c.temperaturesK[i]) + "," + cell(c.data, i) + "," + cell(c.fit, i);
    for (const auto& peak : c.peaks) csv += "," + cell(peak, i);
    if (withBackground) csv += "," + cell(c.background, i);
    csv += "," + cell(c.residual, i) + "\n";
  }
  return csv;
}

}  // namespace tsc::analysis::fit
