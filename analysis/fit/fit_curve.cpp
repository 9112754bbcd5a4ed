// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_curve.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <ctime>

#include "analysis/fit/fit_assembly.h"
#include "analysis/fit/fit_setup.h"
#include "analysis/fit/fit_solves.h"
#include "analysis/fit/count_search.h"
#include "text/fit_texts.h"

namespace tsc::analysis::fit {

using namespace detail;

// Carries one fit from description to result: prepare the setup, settle how many peaks the points
// and the memory bound allow, search for the best fit, assemble it and add warnings. The setup is
// shared and changed along the way, so the limits on the peak count come before the search and the
// background is read back after it. Refusals return early as results with a message. The check of
// fixed parameters prepares the description twice, without and with them, and reports a refusal
// only when the first passes.
std::optional<std::string> CheckFixedParameters(const FitDescription& description) {
  if (description.fixedParameters.empty()) return std::nullopt;
  // What the fit refuses for another reason it refuses itself, in its words.
  FitDescription without = description;
  without.fixedParameters.clear();
  Setup plain;
  if (Prepare(without, plain)) return std::nullopt;
  Setup setup;
  return Prepare(description, setup);
}
std::atomic<bool>& FitTimesRecorded() {
  static std::atomic<bool> recorded{true};
  return recorded;
}

FitResult FitCurve(const FitDescription& description) {
  const auto started = std::chrono::steady_clock::now();
  const std::clock_t cpuStarted = std::clock();
  const auto stamp = [&](FitResult& result) {
    if (!FitTimesRecorded().load(std::memory_order_relaxed)) return;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // std::clock counts processor time of the whole process, so with several jobs this may exceed
    // `seconds`, and work on unrelated threads is included.
    result.cpuSeconds = static_cast<double>(std::clock() - cpuStarted) / CLOCKS_PER_SEC;
  };
  Setup setup;
  if (auto refusal = Prepare(description, setup)) return RefusedFit<FitResult>(*refusal);
  const std::vector<double>& handStarts = description.startPeakTemperaturesK;
  const bool exact = !description.exactStartPeaks.empty();
  // Start peaks given by hand or exactly settle the count themselves, so choosePeakCount then has
  // no effect.
  const bool choose = handStarts.empty() && !exact && description.choosePeakCount;
  const int pointCount = static_cast<int>(setup.data.size());
  if (choose) {
    // As many peaks as the points can carry, at least one.
    while (setup.peakCount > 1 && ParameterCount(setup) >= pointCount) --setup.peakCount;
  }
  // More points than parameters are required, not just as many; an automatic count can still fail
  // here at one peak.
  if (pointCount <= ParameterCount(setup)) {
    return RefusedFit<FitResult>(fmt::format(text::kFitTooFewPoints, std::to_string(pointCount),
                                             std::to_string(ParameterCount(setup))));
  }
  // Memory by the count of points and parameters, decided before the
  // solver allocates: the automatic count stays below the bound (saying
  // so), any other count beyond it is refused.
  const auto entries = [&] { return static_cast<double>(pointCount) * ParameterCount(setup); };
  bool cappedByMemory = false;
  if (choose) {
    // At four parameters a peak and no background, 1.2 million points with 15 peaks make 72e6
    // entries; the loop stops at 12 peaks with 57.6e6.
    while (setup.peakCount > 1 && entries() > kMaxFitEntries) {
      --setup.peakCount;
      cappedByMemory = true;
    }
  }
  const int mostPeaks = setup.peakCount;
  if (entries() > kMaxFitEntries) {
    return RefusedFit<FitResult>(fmt::format(
        text::kFitTooLarge, std::to_string(pointCount), std::to_string(ParameterCount(setup)),
        fmt::format("{:.0f}", entries()), fmt::format("{:.0f}", kMaxFitEntries)));
  }
  for (double tm : handStarts) {
    if (!std::isfinite(tm) || tm < setup.temperaturesK.front() || tm > setup.temperaturesK.back()) {
      return RefusedFit<FitResult>(fmt::format(text::kFitStartOutside, Num(tm),
                                               Num(setup.temperaturesK.front()),
                                               Num(setup.temperaturesK.back())));
    }
  }
  FitResult result;
  result.order = description.order;
  result.background = description.background;
  result.pointCount = pointCount;
  Solves solves(setup, description);
  const CountSearch search = SearchCountAndEscapes(
      description, setup, solves, result.peakCountTrials);
  // Replaces the requested kind set above with the one the setup holds after the search, which may
  // have turned broad terms into a background.
  result.background = setup.backgroundModel->kind;
  result.backgroundAutomatic = search.automaticBackground;
  AssembleResult(description, setup, solves, search.best, search.startsTried, result);
  if (!search.broadEnergiesEv.empty() && result.Usable()) {
    // fmt::runtime gives up the compile-time check, so placeholders that do not match these
    // arguments would throw here instead of failing the build.
    result.warnings.push_back(
        fmt::format(fmt::runtime(search.automaticBackground ? text::kFitAutomaticBackground
                                                            : text::kFitBroadTermsToBackground),
                    Num(kMinTrapReducedEnergy),
                    Num(search.broadEnergiesEv.front()), setup.backgroundModel->name));
  }
  if (!search.keptBroadEnergiesEv.empty() && result.Usable()) {
    result.warnings.push_back(fmt::format(fmt::runtime(text::kFitBroadTermsKept),
                                          Num(search.keptBroadEnergiesEv.front()),
                                          Num(kMinTrapReducedEnergy)));
  }
  if (cappedByMemory) {
    result.warnings.push_back(fmt::format(text::kFitCountCappedByPoints, std::to_string(mostPeaks),
                                          std::to_string(pointCount)));
  }
  // Stamped last so that search and assembly are both timed; the early refusals above return
  // without times.
  stamp(result);
  return result;
}

}  // namespace tsc::analysis::fit
