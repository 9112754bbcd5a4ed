// SPDX-License-Identifier: GPL-3.0-or-later
// Deconvolution: fits a sum of kinetic peaks (and a background) to a measured
// curve with Ceres' bounded Levenberg–Marquardt and automatic derivatives.
//
//   FitDescription d;
//   d.temperaturesK = ...; d.intensities = ...;
//   d.peakCount = 5;                      // or d.startPeakTemperaturesK = {417, 457, ...}
//   d.order = PeakOrder::kGeneral;
//   d.heatingRateKPerS = 1.0;
//   FitResult r = FitCurve(d);
//   if (!r.Usable()) show(r.message);     // refusals and failures are statuses, not throws
//
// Never throws for bad input; all numbers in a usable result are finite.
#pragma once

#include "analysis/fit/fit_description.h"
#include "analysis/fit/fit_result.h"

namespace tsc::analysis::fit {

FitResult FitCurve(const FitDescription& description);

}  // namespace tsc::analysis::fit
