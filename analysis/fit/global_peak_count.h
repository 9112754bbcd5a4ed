// SPDX-License-Identifier: GPL-3.0-or-later
// The global fit with its peak count chosen, as a single curve's fit chooses
// it (FitDescription::choosePeakCount): each count from 1 up is fitted and
// the lowest BIC taken among the counts whose peaks are resolved, so a
// count that only splits one peak in two is never chosen for its BIC.
//
//   GlobalCountChoice choice = GlobalFitChoosingCount(description, 4);
//   choice.result.peaks.size();  // the count chosen
#pragma once

#include <vector>

#include "analysis/fit/global_fit.h"

namespace tsc::analysis::fit {

inline constexpr int kMaxGlobalAutoPeaks = 4;

struct GlobalCountTrial {
  int peaks = 0;
  double bic = 0.0;
  // False when a shared parameter sat on its bound, an E was undetermined
  // or two peaks' Tm lay within 2 % of each other in some curve.
  bool resolved = true;
  bool chosen = false;
};

struct GlobalCountChoice {
  GlobalFitResult result;  // of the count chosen; the last failure when none was usable
  std::vector<GlobalCountTrial> trials;  // in the order tried
};

// description.peakCount is ignored; counts 1 to mostPeaks (at most
// kMaxGlobalAutoPeaks) are tried in turn, one after another, so the choice
// is the same on any machine. A count that cannot be fitted ends the trials.
GlobalCountChoice GlobalFitChoosingCount(GlobalFitDescription description, int mostPeaks);

// Whether the peaks of a global fit are resolved, as the choice judges it.
bool GlobalPeaksResolved(const GlobalFitResult& result);

}  // namespace tsc::analysis::fit
