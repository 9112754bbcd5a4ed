// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/peak_methods.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "analysis/chen_method.h"
#include "analysis/constants.h"
#include "analysis/initial_rise.h"
#include "analysis/peak_characteristics.h"
#include "analysis/value_text.h"
#include "text/analysis_ui_texts.h"
#include "text/fit_texts.h"

namespace tsc::ui::analysis {

using tsc::analysis::ValueErrorText;
using tsc::analysis::ValueText;

namespace {

using tsc::analysis::fit::FitResult;

// Fills each "%s" of a text in turn.
QString Fill(const char* format, const QStringList& args) {
  // Each search starts behind the text just put in, so a "%s" inside an argument is not taken for
  // a marker: "%s-%s" with {"a%s", "b"} gives "a%s-b". Arguments beyond the last marker are
  // dropped, and markers without an argument stay as they are.
  QString text = QString::fromUtf8(format);
  qsizetype from = 0;
  for (const QString& arg : args) {
    const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
    if (at < 0) break;
    text.replace(at, 2, arg);
    from = at + arg.size();
  }
  return text;
}

QString V(double value, char sep, int digits = 4) {
  return QString::fromStdString(ValueText(value, sep, digits));
}

// The peak's own span: around its maximum, where it is above 1 % of it.
std::pair<std::size_t, std::size_t> Span(const std::vector<double>& peak) {
  // An empty peak has no maximum to read, so it gets the empty span.
  if (peak.empty()) return {0, 0};
  const auto top = static_cast<std::size_t>(std::max_element(peak.begin(), peak.end()) -
                                            peak.begin());
  // Walks outwards from the maximum and stops at the first value below the floor on each side. For
  // {0.5, 2, 100, 40, 0.9, 3} the floor is 1 and the result is {1, 4}: the last 3 lies behind a
  // gap and stays out.
  const double floor = 0.01 * peak[top];
  std::size_t first = top, last = top;
  while (first > 0 && peak[first - 1] >= floor) --first;
  while (last + 1 < peak.size() && peak[last + 1] >= floor) ++last;
  // The end is one past the last value, as the loop in CurveOfPeak expects.
  return {first, last + 1};
}

}  // namespace

// Gives the points the Chen and initial rise methods work on. With a fit and a valid peak index it
// is that peak alone, and the limits are not used; otherwise it is the measured curve between the
// limits.
PeakCurve CurveOfPeak(const tsc::analysis::MeasuredCurve& curve, const FitResult* fit, int peak,
                      std::optional<double> lowK, std::optional<double> highK) {
  PeakCurve out;
  if (fit && peak >= 0 && static_cast<std::size_t>(peak) < fit->curves.peaks.size()) {
    const auto& c = fit->curves;
    const auto& own = c.peaks[static_cast<std::size_t>(peak)];
    const auto [first, last] = Span(own);
    for (std::size_t i = first; i < last && i < c.data.size() && i < c.fit.size(); ++i) {
      out.temperaturesK.push_back(c.temperaturesK[i]);
      // Takes the other components off the data but keeps the measured scatter. With data 10, fit
      // 9 and this peak 6, the others make up 3 and the point becomes 7.
      out.signal.push_back(c.data[i] - c.fit[i] + own[i]);
    }
    return out;
  }
  for (std::size_t i = 0; i < curve.temperaturesK.size(); ++i) {
    const double t = curve.temperaturesK[i];
    // Both limits are inclusive, and a missing one leaves its side open.
    if ((lowK && t < *lowK) || (highK && t > *highK)) continue;
    out.temperaturesK.push_back(t);
    out.signal.push_back(curve.signal[i]);
  }
  return out;
}

QStringList ChenLines(const PeakCurve& peak, int peakNumber,
                      std::optional<double> heatingRateKPerS, char sep) {
  namespace a = tsc::analysis;
  a::PeakOptions options;
  // The same options go to the peak analysis and supply the constants for ChenMethod below, so
  // both work with one set.
  const a::PeakCharacteristics shape = a::AnalysePeak(peak.temperaturesK, peak.signal, options);
  QStringList lines;
  const QString number = QString::number(peakNumber);
  if (!shape.status.ok) {
    lines << Fill(text::kChenHeading, {number, QStringLiteral("-")})
          << QString::fromStdString(shape.status.message);
    return lines;
  }
  lines << Fill(text::kChenHeading, {number, V(shape.peakTemperatureK, sep, 5)});
  const a::ChenResult chen = a::ChenMethod(shape, heatingRateKPerS, options.constants);
  // Gives up only when neither energy came out. A partly failed result still shows its energies,
  // and its message follows further down.
  if (!chen.status.ok && chen.energyTauEv == 0 && chen.energyDeltaEv == 0) {
    lines << QString::fromStdString(chen.status.message);
    return lines;
  }
  lines << Fill(text::kChenEnergies, {V(chen.energyTauEv, sep), V(chen.energyDeltaEv, sep),
                                      V(chen.energyOmegaEv, sep)})
        << Fill(text::kChenShape, {V(shape.geometricFactor, sep, 3),
                                   QString::fromUtf8(a::OrderSuggestionText(shape.order))});
  // The hint about the rate appears only when the rate is what is missing; with a rate but no
  // frequency factor neither line is written.
  if (chen.frequencyFactorPerS)
    lines << Fill(text::kFrequencyLine, {V(*chen.frequencyFactorPerS, sep, 3)});
  else if (!heatingRateKPerS)
    lines << QString::fromUtf8(text::kNeedRateForS);
  if (!chen.status.ok) lines << QString::fromStdString(chen.status.message);
  for (const std::string& warning : shape.warnings)
    lines << QString::fromUtf8(text::kFitWarningPrefix) + QString::fromStdString(warning);
  return lines;
}

InitialRiseOutcome InitialRiseLines(const PeakCurve& curve,
                                    std::optional<tsc::analysis::TemperatureRange> rangeK,
                                    char sep) {
  namespace a = tsc::analysis;
  a::InitialRiseOptions options;
  options.rangeK = rangeK;
  const a::InitialRiseResult rise = a::InitialRise(curve.temperaturesK, curve.signal, options);
  // The heading is there even on failure, while lowK and highK stay empty until the method has
  // succeeded.
  InitialRiseOutcome out{{QString::fromUtf8(text::kRiseHeadingData)}, std::nullopt, std::nullopt};
  if (!rise.status.ok) {
    out.lines << QString::fromStdString(rise.status.message);
    return out;
  }
  out.lines << Fill(text::kRiseEnergy,
                    {QString::fromStdString(
                         ValueErrorText(rise.activationEnergyEv, rise.standardErrorEv, sep)),
                     QString::number(rise.pointCount), V(rise.lowTemperatureK, sep, 5),
                     V(rise.highTemperatureK, sep, 5)});
  out.lowK = rise.lowTemperatureK;
  out.highK = rise.highTemperatureK;
  return out;
}

QStringList FitSummaryLines(const FitResult& fit, char sep) {
  QStringList lines{QString::fromStdString(fit.message)};
  // The figures of merit are shown only for a usable fit; the message and the warnings are shown
  // for every fit.
  if (fit.usable()) {
    lines << Fill(text::kResultFom, {V(fit.fomPercent, sep, 3)})
          << Fill(text::kResultR2, {V(fit.r2, sep, 6)})
          << Fill(text::kResultChi2, {V(fit.reducedChi2, sep, 4)})
          << Fill(text::kResultTime,
                  {QString::number(fit.residualEvaluations), V(fit.seconds, sep, 3)});
  }
  // Marked as tsc-cli marks them.
  for (const std::string& warning : fit.warnings)
    lines << QString::fromUtf8(text::kFitWarningPrefix) + QString::fromStdString(warning);
  return lines;
}

}  // namespace tsc::ui::analysis
