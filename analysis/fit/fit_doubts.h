// SPDX-License-Identifier: GPL-3.0-or-later
// Why a fit that converged should still not be believed as it stands: a
// poor figure of merit, a parameter on its bound, a peak that vanished, a
// parameter whose error is as large as itself, peaks not resolved. The
// window shows them beside 収束しました, so a converged one-peak fit of a
// two-peak curve never reads as a result to trust.
//
//   const std::vector<std::string> doubts = FitDoubts(result);
//   status = StatusWithDoubts(result.message, doubts);
#pragma once

#include <string>
#include <vector>

#include "analysis/fit/fit_result.h"
#include "analysis/fit/global_fit.h"

namespace tsc::analysis::fit {

// Above this FOM a fit leaves a tenth of the signal unexplained: no noise of
// a usable measurement does that (GLOCANIN calls below 2.5 % good).
inline constexpr double kPoorFomPercent = 10.0;

// Japanese, one a reason, in a fixed order; empty for a fit without a
// doubt, and for one that is not usable (its status says enough).
std::vector<std::string> FitDoubts(const FitResult& result);
// The same for a global fit: the worst curve's FOM, its shared parameters.
std::vector<std::string> GlobalFitDoubts(const GlobalFitResult& result);

// "収束しました" alone, or "収束しました（要注意：…、…）".
std::string StatusWithDoubts(const std::string& status, const std::vector<std::string>& doubts);
// The same with the first reason only and the count of the others, for a
// status line: "収束しました（要注意：一致が悪い（FOM 37 %） ほか 2 件）".
std::string ShortStatusWithDoubts(const std::string& status,
                                  const std::vector<std::string>& doubts);

// A peak of the fit whose Tm, Im, E, b (when free) or model parameter is
// undetermined (value_text.h's Undetermined): its names, as the table heads
// them ("E", "σE").
std::vector<std::string> UndeterminedParameters(const PeakFit& peak, PeakOrder order);

}  // namespace tsc::analysis::fit
