// SPDX-License-Identifier: GPL-3.0-or-later
// The search for the best fit, its peak count and its escapes: the first
// fit from the starts or the curve's peaks (with the automatic count),
// escapes from local minima, more seeded starts, and the refits with weights
// from the fitted curve.
#pragma once

#include "analysis/fit/fit_description.h"
#include "analysis/fit/fit_result.h"
#include "analysis/fit/fit_setup.h"
#include "analysis/fit/fit_solves.h"

#include <vector>

namespace tsc::analysis::fit::detail {

struct CountSearch {
  Fitted best;
  int startsTried = 0;
  // Energies of the terms taken for a background; the background is then
  // the automatic linear one when the description had none.
  std::vector<double> broadEnergiesEv;
  bool automaticBackground = false;
  // Energies of terms too broad for traps that the fit kept: in place of
  // them a background fitted far worse (too few peaks for the curve).
  std::vector<double> keptBroadEnergiesEv;
};

// Fills `trials` with each count the automatic count tried.
CountSearch SearchCountAndEscapes(const FitDescription& description, Setup& setup, Solves& solves,
                   std::vector<PeakCountTrial>& trials);

}  // namespace tsc::analysis::fit::detail
