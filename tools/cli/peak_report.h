// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of tsc-cli peak: one peak's characteristics, Chen's energies and
// the order its shape suggests. `peak` shows them for a curve, `fit --chen`
// for each fitted peak as the data show it.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "analysis/methods/peak_characteristics.h"
#include "tools/cli/result_report.h"

namespace tsc::cli {

// Analyses the points with `options` and adds Tm, Im, T1, T2, the widths,
// μg, the order, Chen's energies, s (with the rate), the area, the charge
// and Nt (with an electrode area), the range and points used and the
// warnings. The Japanese reason, and no rows, when the peak or Chen's
// method is refused.
std::optional<std::string> AddPeakRows(std::span<const double> temperaturesK,
                                       std::span<const double> signal,
                                       const analysis::PeakOptions& options,
                                       const std::string& signalUnit, ResultReport& report);

}  // namespace tsc::cli
