// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/components_csv.h"

#include <vector>

#include "analysis/common/value_text.h"

namespace tsc::analysis::fit {

// Writes the header and the data rows in two passes that must agree on column order: two peaks
// without a background give T_K,data,fit,peak1,peak2,residual.
std::string ComponentsCsv(const FitResult& fit) {
  const FitCurves& curves = fit.curves;
  const bool withBackground = fit.background != BackgroundKind::kNone;
  std::string csv = "T_K,data,fit";
  for (std::size_t p = 0; p < curves.peaks.size(); ++p) csv += ",peak" + std::to_string(p + 1);
  if (withBackground) csv += ",background";
  csv += ",residual\n";
  // The length check lets a curve that was not filled keep its commas, so later columns stay under
  // their headings.
  const auto cell = [](const std::vector<double>& column, std::size_t i) {
    return i < column.size() ? ExactText(column[i]) : std::string();
  };
  for (std::size_t i = 0; i < curves.temperaturesK.size(); ++i) {
    csv +=
        ExactText(curves.temperaturesK[i]) + "," + cell(curves.data, i) + "," + cell(curves.fit, i);
    for (const auto& peak : curves.peaks) csv += "," + cell(peak, i);
    // Tests the same flag as the header, not whether the curve is empty, so both have equally many
    // columns.
    if (withBackground) csv += "," + cell(curves.background, i);
    csv += "," + cell(curves.residual, i) + "\n";
  }
  return csv;
}

}  // namespace tsc::analysis::fit
