// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/fit_global.h"

#include <fmt/format.h>

#include <cstdio>
#include <optional>

#include "analysis/fit/fit_doubts.h"
#include "analysis/fit/global_fit.h"
#include "analysis/fit/peak_models.h"
#include "analysis/common/value_text.h"
#include "core/errors.h"
#include "text/cli_texts.h"
#include "text/fit_option_texts.h"
#include "text/fit_texts.h"
#include "tools/cli/fit_report.h"
#include "tools/cli/fit_result_report.h"
#include "tools/cli/option_values.h"
#include "tools/cli/result_report.h"
#include "tools/cli/usage_errors.h"

namespace tsc::cli {
namespace {

// The description of the fit: each file's curve at its rate (--beta's, one
// a file in order, or its header's); the files' reading notes go to notes.
analysis::fit::GlobalFitDescription DescriptionOf(const GlobalFitOptions& options,
                                                  const std::vector<CurveSource>& sources,
                                                  std::vector<std::string>& notes) {
  // Either empty, when the files' own rates are to be used, or one rate per source: rates[i] below
  // is read without a further check, so the length must match.
  const std::vector<double> rates = HeatingRatesPerFile(options.betas, sources.size());
  const analysis::PhysicalConstants constants = options.common.Constants();
  analysis::fit::GlobalFitDescription description;
  description.order = options.order;
  description.background = options.background;
  description.boltzmannEvPerK = constants.BoltzmannEvPerK();
  description.startPeakTemperaturesK = options.startTemperaturesK;
  description.peakCount = options.peakCount;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // The label goes into both the notes and the refusal, since with several curves a message
    // without its file would not tell which one is meant.
    const std::string file = SourceLabel(sources[i]);
    const SourcedCurve read = options.common.ReadCurve(sources[i]);
    const analysis::MeasuredCurve& curve = read.curve;
    for (const std::string& note : read.notes) {
      notes.push_back(fmt::format(text::kCliFileMessage, Utf8Text(file), note));
    }
    // The choice is made for the whole run: once --beta gives a list, the rates in the files are
    // not consulted.
    const auto rate = rates.empty() ? curve.HeatingRateKPerS() : std::optional<double>(rates[i]);
    // A curve without a rate ends the whole fit and is not skipped. Skipping it would also shift
    // the later curves against `sources`.
    if (!rate) throw Exception(fmt::format(text::kCliNoHeatingRate, Utf8Text(file)));
    // Added in the order of `sources`; AddCurves relies on this when it pairs result.curves[c]
    // with sources[c].
    description.curves.push_back({curve.temperaturesK, curve.signal, *rate});
  }
  return description;
}

// The shared peaks: "peaks" of the JSON and the first table. b for the
// kinetic orders; R or α, under the model's own key, in its place.
void AddSharedPeaks(const analysis::fit::GlobalFitResult& result, analysis::PeakOrder order,
                    ResultReport& report, std::string& table) {
  // The fourth column is headed by the model's own key, so the header and the cells below follow
  // the order chosen.
  const std::string fourthKey = analysis::fit::PeakModelFor(order).fourthKey;
  // Unlike the report's ordered JSON, plain nlohmann::json sorts an object's keys, so each peak's
  // keys come out alphabetically, not as written here.
  nlohmann::json peaks = nlohmann::json::array();
  table += std::string(text::kFitColumnPeak) + "  E [eV]  s [1/s]  log10 s  " + fourthKey + "\n";
  for (std::size_t k = 0; k < result.peaks.size(); ++k) {
    const auto& sharedPeak = result.peaks[k];
    nlohmann::json peak = {{"E", sharedPeak.energyEv},
                           {"E_sigma", Optional(sharedPeak.energySigmaEv)},
                           {"s", sharedPeak.frequencyPerS},
                           {"s_sigma", Optional(sharedPeak.frequencySigmaPerS)},
                           {"log10_s", sharedPeak.log10Frequency},
                           {"log10_s_sigma", Optional(sharedPeak.log10FrequencySigma)}};
    std::string fourth;
    // A model with a parameter of its own shows that in place of b, and its JSON then has no "b"
    // key.
    if (sharedPeak.modelParameter) {
      peak[fourthKey] = *sharedPeak.modelParameter;
      peak[fourthKey + "_sigma"] = Optional(sharedPeak.modelParameterSigma);
      fourth = TableValueErrorText(*sharedPeak.modelParameter, sharedPeak.modelParameterSigma);
    } else {
      peak["b"] = sharedPeak.order;
      peak["b_sigma"] = Optional(sharedPeak.orderSigma);
      // A fitted b is shown with its error, a fixed one as the bare number. The JSON carries "b"
      // and "b_sigma" in both cases.
      fourth = sharedPeak.orderFree ? TableValueErrorText(sharedPeak.order, sharedPeak.orderSigma)
                                    : TableNumber(sharedPeak.order);
    }
    peaks.push_back(peak);
    // Peaks are numbered from 1 in the table, while the JSON array goes by position from 0.
    table += std::to_string(k + 1) + "  " +
             TableValueErrorText(sharedPeak.energyEv, sharedPeak.energySigmaEv) + "  " +
             TableValueErrorText(sharedPeak.frequencyPerS, sharedPeak.frequencySigmaPerS) + "  " +
             TableValueErrorText(sharedPeak.log10Frequency, sharedPeak.log10FrequencySigma) +
             "  " + fourth + "\n";
  }
  report.json()["peaks"] = peaks;
}

// Each curve: its file, rate, figures of merit, its peaks' Tm and Im and
// its background, as "curves" of the JSON and the second table.
void AddCurves(const analysis::fit::GlobalFitResult& result,
               const std::vector<CurveSource>& sources, ResultReport& report, std::string& table) {
  nlohmann::json curves = nlohmann::json::array();
  table += "\n" + std::string(text::kFitColumnCurve) + "  " + text::kFitColumnRate +
           "  FOM [%]  R²  " + text::kFitColumnPeak + ": Tm [K], Im\n";
  // result.curves must have the length and order of `sources`, as the file names are taken from
  // there by the same index.
  for (std::size_t c = 0; c < result.curves.size(); ++c) {
    const auto& fit = result.curves[c];
    nlohmann::json curvePeaks = nlohmann::json::array();
    std::string cells;
    for (std::size_t k = 0; k < fit.peaks.size(); ++k) {
      const auto& curvePeak = fit.peaks[k];
      curvePeaks.push_back({{"Tm", curvePeak.tmK},
                            {"Tm_sigma", Optional(curvePeak.tmSigmaK)},
                            {"Im", curvePeak.im},
                            {"Im_sigma", Optional(curvePeak.imSigma)}});
      // Collected apart from the row, because the row's leading cells (file, rate, figures of
      // merit) are written only after the loop. Two peaks add "  1: Tm, Im  2: Tm, Im".
      cells += "  " + std::to_string(k + 1) + ": " +
               TableValueErrorText(curvePeak.tmK, curvePeak.tmSigmaK) + ", " +
               TableValueErrorText(curvePeak.im, curvePeak.imSigma);
    }
    nlohmann::json entry = {{"file", Utf8Text(sources[c].file)}};
    // Several records can come from one file, and the number tells their entries apart. Other
    // files get no such key.
    if (sources[c].instrument) entry["record"] = sources[c].record;
    entry["beta"] = fit.heatingRateKPerS;
    entry["fom"] = fit.fomPercent;
    entry["r2"] = fit.r2;
    entry["peaks"] = curvePeaks;
    entry["background"] = BackgroundJson(result.background, fit.backgroundParameters,
                                         fit.backgroundSigmas, false, fit.curves.temperaturesK);
    curves.push_back(std::move(entry));
    // Without a background the text row simply ends after the peaks; the JSON entry has its
    // "background" key in either case.
    if (result.background != analysis::fit::BackgroundKind::kNone) {
      cells += "  " + BackgroundText(result.background, fit.backgroundParameters, false,
                                     fit.curves.temperaturesK);
    }
    table += Utf8Text(SourceLabel(sources[c])) + "  " + TableNumber(fit.heatingRateKPerS) + "  " +
             TableNumber(fit.fomPercent) + "  " + TableNumber(fit.r2) + cells + "\n";
  }
  report.json()["curves"] = curves;
}

}  // namespace

// Resolves the sources, describes and runs the one fit, then fills the JSON and the text tables
// side by side, so both forms come from the same result. The order of the calls is the order of
// the keys in the printed JSON.
std::string RunGlobalFit(const GlobalFitOptions& options) {
  const std::vector<CurveSource> sources = options.common.Sources(options.files);
  // It is the sources that are counted, not the files typed, so the records of one file count
  // singly. The upper limit itself is allowed.
  if (sources.size() < 2 ||
      sources.size() > static_cast<std::size_t>(analysis::fit::kMaxGlobalCurves)) {
    throw OptionValueError(fmt::format(text::kFitGlobalNeedsFiles,
                                       std::to_string(analysis::fit::kMaxGlobalCurves),
                                       std::to_string(sources.size())));
  }
  std::vector<std::string> notes;
  const analysis::fit::GlobalFitDescription description = DescriptionOf(options, sources, notes);
  analysis::fit::GlobalFitResult result = analysis::fit::GlobalFit(description);
  if (!result.Usable()) throw Exception(result.message);
  // The notes gathered while reading follow the fit's own warnings, so both the JSON and the text
  // list them together.
  result.warnings.insert(result.warnings.end(), notes.begin(), notes.end());

  ResultReport report;
  AddFitStatus(report, result.status, result.message, analysis::fit::GlobalFitDoubts(result));
  report.AddNumber("aic", result.aic, "", text::kFitRowAic);
  report.AddNumber("bic", result.bic, "", text::kFitRowBic);
  report.AddTableRow("order", analysis::fit::PeakModelFor(description.order).name, "",
                     text::kFitRowOrder);
  report.json()["global"] = true;
  AddPointCount(report, result.pointCount, result.parameterCount);
  report.json()["iterations"] = result.iterations;
  std::string table;
  AddSharedPeaks(result, description.order, report, table);
  AddCurves(result, sources, report, table);
  report.json()["warnings"] = result.warnings;
  // The JSON is complete at this point; the table text built alongside it is simply not used.
  if (options.common.json) return report.Text(true);
  std::string out = report.Text(false) + "\n" + table;
  // In the text form the warnings come last, one to a line below both tables.
  for (const std::string& warning : result.warnings)
    out += std::string(text::kFitWarningPrefix) + warning + "\n";
  return out;
}

}  // namespace tsc::cli
