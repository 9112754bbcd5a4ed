// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/fit_chen.h"

#include <fmt/format.h>

#include "analysis/peak_curve.h"
#include "text/fit_option_texts.h"
#include "tools/cli/peak_report.h"
#include "tools/cli/result_report.h"

namespace tsc::cli {

// Runs AddPeakRows on the separate curve of each fitted peak, returning the text report and
// storing the same rows in the JSON. Both go by the index k, so `peaks` must be in the order of
// fit.peaks. A refused peak gets its reason in place of the rows, and the loop goes on to the
// next.
std::string AddChenOfFittedPeaks(const analysis::fit::FitResult& fit,
                                 const analysis::PeakOptions& options,
                                 const std::string& signalUnit, nlohmann::ordered_json& peaks) {
  std::string out;
  for (std::size_t k = 0; k < fit.peaks.size(); ++k) {
    const analysis::PeakCurve curve = analysis::FittedPeakCurve(fit.curves, k);
    ResultReport rows;
    const auto refusal =
        AddPeakRows(curve.temperaturesK, curve.signal, options, signalUnit, rows);
    if (!out.empty()) out += '\n';
    out += fmt::format(text::kFitChenHeading, std::to_string(k + 1));
    out += '\n';
    out += refusal ? *refusal + "\n" : rows.Text(false);
    // A peak with no JSON entry keeps its text. Without this check nlohmann's operator[] would
    // grow the array with nulls.
    if (k >= peaks.size()) continue;
    if (refusal) {
      peaks[k]["chen"] = nullptr;
      peaks[k]["chen_refused"] = *refusal;
    } else {
      peaks[k]["chen"] = rows.json();
    }
  }
  return out;
}

}  // namespace tsc::cli
