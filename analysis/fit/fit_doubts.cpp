// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_doubts.h"

#include <fmt/format.h>

#include <algorithm>

#include "analysis/common/value_text.h"
#include "text/fit_doubt_texts.h"

namespace tsc::analysis::fit {
namespace {

// Collects the reasons to doubt a usable fit and words them into a status text. FitDoubts and
// GlobalFitDoubts test a result against the same FOM limit, its bounds and its standard errors,
// and return finished sentences. StatusWithDoubts and ShortStatusWithDoubts then put those
// sentences behind the status. The short form shows only the first sentence, so the order of the
// checks decides what a reader sees first.
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// The default branch serves every order not named above it, so a new PeakOrder with a parameter of
// its own needs its own case here or it is labelled σE.
const char* ModelParameterName(PeakOrder order) {
  switch (order) {
    case PeakOrder::kOtor:
      return "R";
    case PeakOrder::kMixedOrder:
      return "α";
    default:
      return "σE";
  }
}

std::string FomText(double fomPercent) { return ValueText(fomPercent, '.', 3); }

}  // namespace

std::vector<std::string> UndeterminedParameters(const PeakFit& peak, PeakOrder order) {
  std::vector<std::string> names;
  if (Undetermined(peak.tmK, peak.tmSigmaK)) names.push_back("Tm");
  if (Undetermined(peak.im, peak.imSigma)) names.push_back("Im");
  if (Undetermined(peak.energyEv, peak.energySigmaEv)) names.push_back("E");
  // The order is tested only when the fit was free to move it.
  if (peak.orderFree && Undetermined(peak.order, peak.orderSigma)) names.push_back("b");
  if (peak.modelParameter && Undetermined(*peak.modelParameter, peak.modelParameterSigma))
    names.push_back(ModelParameterName(order));
  return names;
}

std::vector<std::string> FitDoubts(const FitResult& result) {
  std::vector<std::string> doubts;
  // A fit stopped at its iteration limit is usable too, so it passes here and gets doubts like a
  // converged one.
  if (!result.Usable()) return doubts;
  if (result.fomPercent > kPoorFomPercent)
    doubts.push_back(fmt::format(text::kDoubtPoorFom, FomText(result.fomPercent)));
  // One sentence however many peaks are on a bound, so the list stays short for a fit of many
  // peaks.
  const bool atBound = std::any_of(result.peaks.begin(), result.peaks.end(),
                                   [](const PeakFit& peak) { return !peak.atBound.empty(); });
  if (atBound) doubts.push_back(text::kDoubtAtBound);
  const bool vanished = std::any_of(result.peaks.begin(), result.peaks.end(),
                                    [](const PeakFit& peak) { return peak.vanished; });
  if (vanished) doubts.push_back(text::kDoubtVanished);
  // Each peak gets its own sentence, numbered from 1 in the order of result.peaks: E and b
  // undetermined in peaks[1] give peak 2 with "E, b".
  for (std::size_t i = 0; i < result.peaks.size(); ++i) {
    const std::vector<std::string> names = UndeterminedParameters(result.peaks[i], result.order);
    if (!names.empty())
      doubts.push_back(fmt::format(text::kDoubtUndetermined, i + 1, Joined(names)));
  }
  // The automatic count took a count whose peaks it could not tell apart.
  for (const PeakCountTrial& trial : result.peakCountTrials)
    if (trial.chosen && !trial.resolved) doubts.push_back(text::kDoubtUnresolved);
  return doubts;
}

std::vector<std::string> GlobalFitDoubts(const GlobalFitResult& result) {
  std::vector<std::string> doubts;
  if (!result.Usable()) return doubts;
  // Starting from 0 means a result without curves raises no FOM doubt; curves at 4, 12 and 7 % are
  // reported as 12 %.
  double worst = 0.0;
  for (const GlobalCurveFit& curve : result.curves) worst = std::max(worst, curve.fomPercent);
  if (worst > kPoorFomPercent) doubts.push_back(fmt::format(text::kDoubtPoorFom, FomText(worst)));
  const bool atBound = std::any_of(result.peaks.begin(), result.peaks.end(),
                                   [](const GlobalPeak& peak) { return !peak.atBound.empty(); });
  if (atBound) doubts.push_back(text::kDoubtAtBound);
  for (std::size_t i = 0; i < result.peaks.size(); ++i) {
    const GlobalPeak& peak = result.peaks[i];
    // The names are gathered here because UndeterminedParameters takes a PeakFit, and a global
    // peak carries log10 s to be tested as well.
    std::vector<std::string> names;
    if (Undetermined(peak.energyEv, peak.energySigmaEv)) names.push_back("E");
    if (Undetermined(peak.log10Frequency, peak.log10FrequencySigma)) names.push_back("log10 s");
    if (peak.orderFree && Undetermined(peak.order, peak.orderSigma)) names.push_back("b");
    if (!names.empty())
      doubts.push_back(fmt::format(text::kDoubtUndetermined, i + 1, Joined(names)));
  }
  return doubts;
}

std::string StatusWithDoubts(const std::string& status, const std::vector<std::string>& doubts) {
  if (doubts.empty()) return status;
  std::string reasons;
  for (const std::string& doubt : doubts)
    reasons += (reasons.empty() ? "" : text::kDoubtSeparator) + doubt;
  return fmt::format(text::kDoubtStatus, status, reasons);
}

std::string ShortStatusWithDoubts(const std::string& status,
                                  const std::vector<std::string>& doubts) {
  // With no doubt or one there is nothing to count, and front() below needs a non-empty list.
  // Three doubts give the first one and a count of 2.
  if (doubts.size() <= 1) return StatusWithDoubts(status, doubts);
  return fmt::format(text::kDoubtStatus, status,
                     fmt::format(text::kDoubtMore, doubts.front(), doubts.size() - 1));
}

}  // namespace tsc::analysis::fit
