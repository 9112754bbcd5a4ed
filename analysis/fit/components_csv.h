// SPDX-License-Identifier: GPL-3.0-or-later
// A fit's curves as CSV for other programs: T_K, data, fit, one column per
// peak, the background only when one was fitted, and the residual; each
// number the shortest text that reads back as the same double.
#pragma once

#include <string>

#include "analysis/fit/fit_result.h"

namespace tsc::analysis::fit {

// "T_K,data,fit,peak1,...,[background,]residual\n" and one line per point;
// a column shorter than the temperatures leaves its cell empty.
std::string ComponentsCsv(const FitResult& fit);

}  // namespace tsc::analysis::fit
