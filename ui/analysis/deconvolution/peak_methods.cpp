// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/deconvolution/peak_methods.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "analysis/fit/fit_doubts.h"
#include "analysis/methods/chen_method.h"
#include "analysis/common/constants.h"
#include "analysis/methods/initial_rise.h"
#include "analysis/methods/peak_characteristics.h"
#include "analysis/common/value_text.h"
#include "text/analysis_ui_texts.h"
#include "text/analysis_window_texts.h"
#include "text/fit_texts.h"
#include "ui/analysis/window_text.h"

namespace tsc::ui::analysis {

using tsc::analysis::ValueErrorText;
using tsc::analysis::ValueText;

namespace {

using tsc::analysis::fit::FitResult;

// Turns the results of the peak shape method, the initial rise method and a fit into text lines
// ready for display. Each builder runs its analysis or takes a finished result, puts a heading or
// status first, adds the numbers that are available and puts warnings last. A failed analysis
// still yields lines, with its status message in place of the numbers. No state is kept between
// calls; the decimal separator is passed down to each number.
QString ValueString(double value, char sep, int digits = 4) {
  return QString::fromStdString(ValueText(value, sep, digits));
}

}  // namespace

// Works in two stages: AnalysePeak measures the shape, then ChenMethod derives the energies from
// it. A failure in the first stage ends the list after the heading, with "-" for the temperature,
// and the reason; the second stage is then not run.
QStringList ChenLines(const PeakCurve& peak, int peakNumber,
                      std::optional<double> heatingRateKPerS, char sep,
                      const tsc::analysis::PhysicalConstants& constants) {
  namespace methods = tsc::analysis;
  methods::PeakOptions options;
  options.constants = constants;
  const methods::PeakCharacteristics shape =
      methods::AnalysePeak(peak.temperaturesK, peak.signal, options);
  QStringList lines;
  const QString number = QString::number(peakNumber);
  if (!shape.status.ok) {
    lines << Fill(text::kChenHeading, {number, QStringLiteral("-")})
          << QString::fromStdString(shape.status.message);
    return lines;
  }
  lines << Fill(text::kChenHeading, {number, ValueString(shape.peakTemperatureK, sep, 5)});
  const methods::ChenResult chen = methods::ChenMethod(shape, heatingRateKPerS, options.constants);
  // A status that is not ok does not by itself end the list. Only when the tau and delta energies
  // are both exactly 0 is there nothing to show; with one of them nonzero the values are listed
  // and the message follows below.
  if (!chen.status.ok && chen.energyTauEv == 0 && chen.energyDeltaEv == 0) {
    lines << QString::fromStdString(chen.status.message);
    return lines;
  }
  lines << Fill(text::kChenEnergies,
                {ValueString(chen.energyTauEv, sep), ValueString(chen.energyDeltaEv, sep),
                 ValueString(chen.energyOmegaEv, sep)})
        << Fill(text::kChenShape, {ValueString(shape.geometricFactor, sep, 3),
                                   QString::fromUtf8(methods::OrderSuggestionText(shape.order))});
  // Without a frequency factor the hint about the heating rate appears only if the rate is what is
  // missing. With a rate given and still no factor, neither line is added.
  if (chen.frequencyFactorPerS)
    lines << Fill(text::kFrequencyLine, {ValueString(*chen.frequencyFactorPerS, sep, 3)});
  else if (!heatingRateKPerS)
    lines << QString::fromUtf8(text::kNeedRateForS);
  // Reached with a failed status only for a partial result, since the check above has already
  // returned for an empty one.
  if (!chen.status.ok) lines << QString::fromStdString(chen.status.message);
  for (const std::string& warning : shape.warnings)
    lines << QString::fromUtf8(text::kFitWarningPrefix) + QString::fromStdString(warning);
  return lines;
}

InitialRiseOutcome InitialRiseLines(const PeakCurve& curve,
                                    std::optional<tsc::analysis::TemperatureRange> rangeK,
                                    char sep, int peakNumber,
                                    const tsc::analysis::PhysicalConstants& constants) {
  namespace methods = tsc::analysis;
  methods::InitialRiseOptions options;
  options.rangeK = rangeK;
  options.constants = constants;
  const methods::InitialRiseResult rise =
      methods::InitialRise(curve.temperaturesK, curve.signal, options);
  // The heading goes in before the status is checked, so a failure also says which curve it
  // concerns. The two limits start empty and are filled only on success.
  InitialRiseOutcome out{{peakNumber > 0
                              ? Fill(text::kRiseHeading, {QString::number(peakNumber)})
                              : QString::fromUtf8(text::kRiseHeadingData)},
                         std::nullopt, std::nullopt};
  if (!rise.status.ok) {
    out.lines << QString::fromStdString(rise.status.message);
    return out;
  }
  out.lines << Fill(text::kRiseEnergy,
                    {QString::fromStdString(
                         ValueErrorText(rise.activationEnergyEv, rise.standardErrorEv, sep)),
                     QString::number(rise.pointCount), ValueString(rise.lowTemperatureK, sep, 5),
                     ValueString(rise.highTemperatureK, sep, 5)});
  for (const std::string& warning : rise.warnings)
    out.lines << QString::fromUtf8(text::kFitWarningPrefix) + QString::fromStdString(warning);
  // The limits reported by the method, not the requested rangeK, so the caller learns which part
  // of the curve was used even when no range was given.
  out.lowK = rise.lowTemperatureK;
  out.highK = rise.highTemperatureK;
  return out;
}

// The status line comes first and the warnings last whether or not the fit is usable; the figures
// of merit between them appear only for a usable fit.
QStringList FitSummaryLines(const FitResult& fit, char sep) {
  QStringList lines{QString::fromStdString(
      tsc::analysis::fit::StatusWithDoubts(fit.message, tsc::analysis::fit::FitDoubts(fit)))};
  if (fit.Usable()) {
    lines << Fill(text::kResultFom, {ValueString(fit.fomPercent, sep, 3)})
          << Fill(text::kResultR2, {ValueString(fit.r2, sep, 6)})
          << Fill(text::kResultChi2, {ValueString(fit.reducedChi2, sep, 4)})
          << Fill(text::kResultInformation,
                  {ValueString(fit.aic, sep, 6), ValueString(fit.bic, sep, 6),
                   QString::number(fit.pointCount), QString::number(fit.parameterCount)})
          << Fill(text::kResultTime,
                  {QString::number(fit.residualEvaluations), ValueString(fit.seconds, sep, 3)});
  }
  // Marked as tsc-cli marks them.
  for (const std::string& warning : fit.warnings)
    lines << QString::fromUtf8(text::kFitWarningPrefix) + QString::fromStdString(warning);
  return lines;
}

}  // namespace tsc::ui::analysis
