// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli fit --chen and --initial-rise: a peak method on each fitted peak
// as the data show it (data − fit + the peak, analysis::FittedPeakCurve),
// so that a peak's neighbours and the background do not bend its shape.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "analysis/fit/fit_result.h"
#include "analysis/methods/initial_rise.h"
#include "analysis/methods/peak_characteristics.h"

namespace tsc::cli {

// Gives each of the JSON's `peaks` (one per fitted peak, in order) "chen":
// the keys of tsc-cli peak --json, or null and "chen_refused" with the
// reason when the peak cannot be analysed. Returns the table's part: under
// a heading per peak its rows (as tsc-cli peak shows them) or the reason.
std::string AddChenOfFittedPeaks(const analysis::fit::FitResult& fit,
                                 const analysis::PeakOptions& options,
                                 const std::string& signalUnit, nlohmann::ordered_json& peaks);

// The same with the initial-rise method: "initial_rise" with the keys of
// tsc-cli initial-rise --json, or null and "initial_rise_refused".
std::string AddInitialRiseOfFittedPeaks(const analysis::fit::FitResult& fit,
                                        const analysis::InitialRiseOptions& options,
                                        nlohmann::ordered_json& peaks);

}  // namespace tsc::cli
