// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/fit_peak_methods.h"

#include <fmt/format.h>

#include <optional>

#include "analysis/methods/peak_curve.h"
#include "text/fit_option_texts.h"
#include "tools/cli/initial_rise_report.h"
#include "tools/cli/peak_report.h"
#include "tools/cli/result_report.h"

namespace tsc::cli {
namespace {

// Runs `addRows` (the method's rows, or its reason) on each fitted peak's
// curve; the table gets a heading per peak, the JSON's peaks `key` (or null
// and `key`_refused).
template <typename AddRows>
std::string AddToFittedPeaks(const analysis::fit::FitResult& fit, fmt::format_string<std::string> heading,
                             const std::string& key, nlohmann::ordered_json& peaks,
                             const AddRows& addRows) {
  // Collects the text of all peaks, while the JSON is filled in place during the loop.
  std::string out;
  for (std::size_t k = 0; k < fit.peaks.size(); ++k) {
    const analysis::PeakCurve curve = analysis::FittedPeakCurve(fit.curves, k);
    ResultReport rows;
    // A returned reason means refusal: it is printed instead of `rows`, and whatever was put into
    // `rows` is not used.
    const std::optional<std::string> refusal = addRows(curve, rows);
    // An empty line goes between two peaks but not before the first.
    if (!out.empty()) out += '\n';
    out += fmt::format(heading, std::to_string(k + 1));
    out += '\n';
    out += refusal ? *refusal + "\n" : rows.Text(false);
    // The text is already written, so a peak without a JSON entry loses nothing there; the array
    // is never lengthened.
    if (k >= peaks.size()) continue;
    if (refusal) {
      // The null tells a refused method from one not asked for, whose key is absent. For "chen"
      // the reason goes under "chen_refused".
      peaks[k][key] = nullptr;
      peaks[k][key + "_refused"] = *refusal;
    } else {
      peaks[k][key] = rows.json();
    }
  }
  return out;
}

}  // namespace

// Supplies the Chen rows to the shared loop. The lambda may capture by reference, as it is called
// only before AddToFittedPeaks returns.
std::string AddChenOfFittedPeaks(const analysis::fit::FitResult& fit,
                                 const analysis::PeakOptions& options,
                                 const std::string& signalUnit, nlohmann::ordered_json& peaks) {
  return AddToFittedPeaks(fit, text::kFitChenHeading, "chen", peaks,
                          [&](const analysis::PeakCurve& curve, ResultReport& rows) {
                            return AddPeakRows(curve.temperaturesK, curve.signal, options,
                                               signalUnit, rows);
                          });
}

// The same loop with the initial-rise rows. It takes no signal unit, and its JSON keys are
// "initial_rise" and "initial_rise_refused", so both methods can add to the same `peaks`.
std::string AddInitialRiseOfFittedPeaks(const analysis::fit::FitResult& fit,
                                        const analysis::InitialRiseOptions& options,
                                        nlohmann::ordered_json& peaks) {
  return AddToFittedPeaks(fit, text::kFitRiseHeading, "initial_rise", peaks,
                          [&](const analysis::PeakCurve& curve, ResultReport& rows) {
                            return AddInitialRiseRows(curve.temperaturesK, curve.signal, options,
                                                      rows);
                          });
}

}  // namespace tsc::cli
