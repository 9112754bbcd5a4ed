// SPDX-License-Identifier: GPL-3.0-or-later
// The result of a fit in the curve's own units: each peak with its errors
// from the covariance at the best fit, the background, the curves, the
// figures of merit and the information criteria.
#pragma once

#include "analysis/fit/fit_description.h"
#include "analysis/fit/fit_result.h"
#include "analysis/fit/fit_setup.h"
#include "analysis/fit/fit_solves.h"

namespace tsc::analysis::fit::detail {


// Fills `result` (whose order, background, point count and count trials are set)
// from the best fit; a cancelled or unusable search gives a failure.
void AssembleResult(const FitDescription& description, Setup& setup, const Solves& solves,
                    const Fitted& best, int startsTried, FitResult& result);

}  // namespace tsc::analysis::fit::detail
