// SPDX-License-Identifier: GPL-3.0-or-later
// Deconvolution: fits a sum of kinetic peaks (and a background) to a measured
// curve with Ceres' bounded Levenberg–Marquardt and automatic derivatives.
//
//   FitDescription description;
//   description.temperaturesK = ...; description.intensities = ...;
//   description.peakCount = 5;            // or description.startPeakTemperaturesK = {417, ...}
//   description.order = PeakOrder::kGeneral;
//   description.heatingRateKPerS = 1.0;
//   FitResult result = FitCurve(description);
//   if (!result.Usable()) show(result.message);  // refusals and failures are statuses, not throws
//
// Never throws for bad input; all numbers in a usable result are finite.
#pragma once

#include <atomic>

#include "analysis/fit/fit_description.h"
#include "analysis/fit/fit_result.h"

namespace tsc::analysis::fit {

FitResult FitCurve(const FitDescription& description);

// Whether fits of this process time themselves (FitResult::seconds and
// cpuSeconds; 0 otherwise). A fuzz target turns it off: the times printed
// differ from run to run and would steer a fixed-seed run elsewhere.
std::atomic<bool>& FitTimesRecorded();

}  // namespace tsc::analysis::fit
