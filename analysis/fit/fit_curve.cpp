// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_curve.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <ctime>

#include "analysis/fit/fit_assembly.h"
#include "analysis/fit/fit_setup.h"
#include "analysis/fit/fit_solves.h"
#include "analysis/fit/peak_search.h"
#include "text/fit_texts.h"

namespace tsc::analysis::fit {

using namespace detail;

// Runs a fit from description to result, and can check the fixed parameters alone. The check
// prepares the description twice, first without them, and reports a refusal only when they cause
// it. A fit is prepared, tested for enough points and valid starts, searched and then assembled.
// Setup and Solves are shared by the last two steps, so the search must finish before assembly
// reads its counters.
std::optional<std::string> CheckFixedParameters(const FitDescription& d) {
  if (d.fixedParameters.empty()) return std::nullopt;
  // What the fit refuses for another reason it refuses itself, in its words.
  FitDescription without = d;
  without.fixedParameters.clear();
  Setup plain;
  if (Prepare(without, plain)) return std::nullopt;
  Setup s;
  return Prepare(d, s);
}
FitResult FitCurve(const FitDescription& d) {
  const auto started = std::chrono::steady_clock::now();
  const std::clock_t cpuStarted = std::clock();
  const auto stamp = [&](FitResult& r) {
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Processor time covers the whole process, so several threads can push it above the elapsed
    // time.
    r.cpuSeconds = static_cast<double>(std::clock() - cpuStarted) / CLOCKS_PER_SEC;
  };
  Setup s;
  if (auto refusal = Prepare(d, s)) return RefusedFit<FitResult>(*refusal);
  const std::vector<double>& handStarts = d.startPeakTemperaturesK;
  const bool exact = !d.exactStartPeaks.empty();
  // Starts given by the caller settle the number of peaks, so it is chosen only without them.
  const bool choose = handStarts.empty() && !exact && d.choosePeakCount;
  const int pointCount = static_cast<int>(s.data.size());
  if (choose) {
    // As many peaks as the points can carry, at least one.
    while (s.peakCount > 1 && ParameterCount(s) >= pointCount) --s.peakCount;
  }
  // Equality is refused too: the residual variance needs at least one degree of freedom.
  if (pointCount <= ParameterCount(s)) {
    return RefusedFit<FitResult>(fmt::format(text::kFitTooFewPoints, std::to_string(pointCount),
                                             std::to_string(ParameterCount(s))));
  }
  for (double tm : handStarts) {
    // NaN would pass both range comparisons, hence the separate test.
    if (!std::isfinite(tm) || tm < s.temperaturesK.front() || tm > s.temperaturesK.back()) {
      return RefusedFit<FitResult>(fmt::format(text::kFitStartOutside, Num(tm),
                                               Num(s.temperaturesK.front()),
                                               Num(s.temperaturesK.back())));
    }
  }
  FitResult r;
  r.order = d.order;
  r.background = d.background;
  r.pointCount = pointCount;
  Solves solves(s, d);
  // Fills the count trials, which assembly then marks and shifts.
  const Search search = SearchPeaks(d, s, solves, r.peakCountTrials);
  AssembleResult(d, s, solves, search.best, search.startsTried, r);
  stamp(r);
  return r;
}

}  // namespace tsc::analysis::fit
