// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/global_peak_count.h"

#include <algorithm>
#include <cmath>

#include "analysis/common/value_text.h"

namespace tsc::analysis::fit {

// Fits one peak count after another, judges whether each fit's peaks are resolved, and returns the
// candidate with the lowest BIC along with a record of the trials.
bool GlobalPeaksResolved(const GlobalFitResult& result) {
  for (const GlobalPeak& peak : result.peaks)
    if (!peak.atBound.empty() || Undetermined(peak.energyEv, peak.energySigmaEv)) return false;
  for (const GlobalCurveFit& curve : result.curves) {
    std::vector<double> tm;
    for (const GlobalCurvePeak& peak : curve.peaks) tm.push_back(peak.tmK);
    std::sort(tm.begin(), tm.end());
    // After sorting, checking neighbours is enough: with the upper Tm at 500 K the gap must exceed
    // 10 K, so peaks at 491 and 500 K fail.
    for (std::size_t i = 1; i < tm.size(); ++i)
      if (!(tm[i] - tm[i - 1] > 0.02 * tm[i])) return false;
  }
  return true;
}

GlobalCountChoice GlobalFitChoosingCount(GlobalFitDescription description, int mostPeaks) {
  GlobalCountChoice choice;
  mostPeaks = std::clamp(mostPeaks, 1, kMaxGlobalAutoPeaks);
  std::optional<std::size_t> best;
  std::vector<GlobalFitResult> results;
  for (int count = 1; count <= mostPeaks; ++count) {
    if (description.cancelRequested && description.cancelRequested->load()) break;
    description.peakCount = count;
    GlobalFitResult result = GlobalFit(description);
    if (!result.Usable()) {
      // Only a failure at count 1 is returned; a later one ends the loop and leaves the earlier
      // fits to choose from.
      if (results.empty()) choice.result = std::move(result);
      break;
    }
    GlobalCountTrial trial;
    trial.peaks = count;
    trial.bic = result.bic;
    trial.resolved = GlobalPeaksResolved(result);
    // One peak is always a candidate: there is nothing smaller to prefer.
    const bool candidate = trial.resolved || count == 1;
    // The index serves both trials and results, which must grow together; on equal BIC the strict
    // comparison keeps the smaller count.
    if (candidate && (!best || trial.bic < choice.trials[*best].bic)) best = choice.trials.size();
    choice.trials.push_back(trial);
    results.push_back(std::move(result));
  }
  if (best) {
    choice.trials[*best].chosen = true;
    choice.result = std::move(results[*best]);
  }
  return choice;
}

}  // namespace tsc::analysis::fit
