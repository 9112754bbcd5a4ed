// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/fit_global.h"

#include <fmt/format.h>

#include <cstdio>
#include <optional>

#include "analysis/fit/global_fit.h"
#include "analysis/fit/peak_models.h"
#include "analysis/common/value_text.h"
#include "core/errors.h"
#include "text/cli_texts.h"
#include "text/fit_option_texts.h"
#include "text/fit_texts.h"
#include "tools/cli/fit_report.h"
#include "tools/cli/option_values.h"
#include "tools/cli/result_report.h"
#include "tools/cli/usage_errors.h"

namespace tsc::cli {
namespace {

using analysis::ReportValueErrorText;

}  // namespace

std::string RunGlobalFit(const GlobalFitOptions& options) {
  if (options.files.size() < 2 ||
      options.files.size() > static_cast<std::size_t>(analysis::fit::kMaxGlobalCurves)) {
    throw OptionValueError(fmt::format(text::kFitGlobalNeedsFiles,
                                       std::to_string(analysis::fit::kMaxGlobalCurves),
                                       std::to_string(options.files.size())));
  }
  const std::vector<double> rates = HeatingRatesPerFile(options.betas, options.files.size());
  const analysis::PhysicalConstants constants = options.common.Constants();
  analysis::fit::GlobalFitDescription description;
  description.order = options.order;
  description.boltzmannEvPerK = constants.BoltzmannEvPerK();
  description.startPeakTemperaturesK = options.startTemperaturesK;
  description.peakCount = options.peakCount;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    const std::string& file = options.files[i];
    const analysis::MeasuredCurve curve = options.common.ReadCurve(file);
    const auto rate = rates.empty() ? curve.HeatingRateKPerS() : std::optional<double>(rates[i]);
    if (!rate) throw Exception(fmt::format(text::kCliNoHeatingRate, Utf8Text(file)));
    description.curves.push_back({curve.temperaturesK, curve.signal, *rate});
  }
  const analysis::fit::GlobalFitResult result = analysis::fit::GlobalFit(description);
  if (!result.Usable()) throw Exception(result.message);

  ResultReport report;
  AddFitStatus(report, result.status, result.message);
  report.AddNumber("aic", result.aic, "", text::kFitRowAic);
  report.AddNumber("bic", result.bic, "", text::kFitRowBic);
  report.AddTableRow("order", analysis::fit::PeakModelFor(description.order).name, "",
                     text::kFitRowOrder);
  report.json()["global"] = true;
  AddPointCount(report, result.pointCount, result.parameterCount);
  report.json()["iterations"] = result.iterations;

  // b for the kinetic orders; R or α, under the model's own key, in its place.
  const std::string fourthKey = analysis::fit::PeakModelFor(description.order).fourthKey;
  nlohmann::json peaks = nlohmann::json::array();
  std::string table =
      std::string(text::kFitColumnPeak) + "  E [eV]  s [1/s]  log10 s  " + fourthKey + "\n";
  for (std::size_t k = 0; k < result.peaks.size(); ++k) {
    const auto& sharedPeak = result.peaks[k];
    nlohmann::json peak = {{"E", sharedPeak.energyEv},
                           {"E_sigma", Optional(sharedPeak.energySigmaEv)},
                           {"s", sharedPeak.frequencyPerS},
                           {"s_sigma", Optional(sharedPeak.frequencySigmaPerS)},
                           {"log10_s", sharedPeak.log10Frequency},
                           {"log10_s_sigma", Optional(sharedPeak.log10FrequencySigma)}};
    std::string fourth;
    if (sharedPeak.modelParameter) {
      peak[fourthKey] = *sharedPeak.modelParameter;
      peak[fourthKey + "_sigma"] = Optional(sharedPeak.modelParameterSigma);
      fourth = ReportValueErrorText(*sharedPeak.modelParameter, sharedPeak.modelParameterSigma);
    } else {
      peak["b"] = sharedPeak.order;
      peak["b_sigma"] = Optional(sharedPeak.orderSigma);
      fourth = sharedPeak.orderFree ? ReportValueErrorText(sharedPeak.order, sharedPeak.orderSigma)
                                    : TableNumber(sharedPeak.order);
    }
    peaks.push_back(peak);
    table += std::to_string(k + 1) + "  " +
             ReportValueErrorText(sharedPeak.energyEv, sharedPeak.energySigmaEv) + "  " +
             ReportValueErrorText(sharedPeak.frequencyPerS, sharedPeak.frequencySigmaPerS) + "  " +
             ReportValueErrorText(sharedPeak.log10Frequency, sharedPeak.log10FrequencySigma) +
             "  " + fourth + "\n";
  }
  report.json()["peaks"] = peaks;

  nlohmann::json curves = nlohmann::json::array();
  table += "\n" + std::string(text::kFitColumnCurve) + "  " + text::kFitColumnRate +
           "  FOM [%]  R²  " + text::kFitColumnPeak + ": Tm [K], Im\n";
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
      cells += "  " + std::to_string(k + 1) + ": " +
               ReportValueErrorText(curvePeak.tmK, curvePeak.tmSigmaK) + ", " +
               ReportValueErrorText(curvePeak.im, curvePeak.imSigma);
    }
    curves.push_back({{"file", Utf8Text(options.files[c])},
                      {"beta", fit.heatingRateKPerS},
                      {"fom", fit.fomPercent},
                      {"r2", fit.r2},
                      {"peaks", curvePeaks}});
    table += Utf8Text(options.files[c]) + "  " + TableNumber(fit.heatingRateKPerS) + "  " +
             TableNumber(fit.fomPercent) + "  " + TableNumber(fit.r2) + cells + "\n";
  }
  report.json()["curves"] = curves;
  report.json()["warnings"] = result.warnings;
  if (options.common.json) return report.Text(true);
  std::string out = report.Text(false) + "\n" + table;
  for (const std::string& warning : result.warnings)
    out += std::string(text::kFitWarningPrefix) + warning + "\n";
  return out;
}

}  // namespace tsc::cli
