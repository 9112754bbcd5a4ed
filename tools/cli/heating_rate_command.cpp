// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli heating-rate FILE...: E and s from the shift of one trap's peak
// with the heating rate.
#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/methods/heating_rate_method.h"
#include "analysis/methods/peak_characteristics.h"
#include "core/errors.h"
#include "text/cli_texts.h"
#include "tools/cli/common_options.h"
#include "tools/cli/option_values.h"
#include "tools/cli/result_report.h"
#include "tools/cli/subcommands.h"

namespace tsc::cli {
namespace {

// Finds the peak temperature of each curve and passes the pairs of heating rate and temperature to
// HeatingRateMethod, which gives E and s. AddHeatingRateCommand registers the options and a
// callback, and the callback runs RunHeatingRate once the command line is parsed. The sources, the
// rates if given and the peaks share one index, so a curve that cannot be used ends the run with
// an exception; skipping it would pair later peaks with the wrong file.
struct HeatingRateCommandOptions {
  std::vector<std::string> files;
  std::string betas;
  CommonOptions common;
};

std::string RunHeatingRate(const HeatingRateCommandOptions& options) {
  const std::vector<CurveSource> sources = options.common.Sources(options.files);
  const std::vector<double> rates = HeatingRatesPerFile(options.betas, sources.size());
  const analysis::PhysicalConstants constants = options.common.Constants();
  std::vector<analysis::PeakAtRate> peaks;
  std::vector<std::string> warnings;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::string file = SourceLabel(sources[i]);
    const SourcedCurve read = options.common.ReadCurve(sources[i]);
    const analysis::MeasuredCurve& curve = read.curve;
    // An empty list means that --beta gave no rates and each curve's own is used. Otherwise
    // rates[i] belongs to sources[i] and takes precedence over the file's value.
    const auto rate = rates.empty() ? curve.HeatingRateKPerS() : std::optional<double>(rates[i]);
    if (!rate) throw Exception(fmt::format(text::kCliNoHeatingRate, file));
    analysis::PeakOptions peakOptions;
    // The same constants go into the peak analysis and the final method, so both steps rest on one
    // set of values.
    peakOptions.constants = constants;
    const analysis::PeakCharacteristics peak =
        analysis::AnalysePeak(curve.temperaturesK, curve.signal, peakOptions);
    if (!peak.status.ok)
      throw Exception(fmt::format(text::kCliFileMessage, file, peak.status.message));
    peaks.push_back({*rate, peak.peakTemperatureK});
    // Collected with the file's name in front, because the report comes later and one list holds
    // the messages of all the curves.
    for (const std::string& warning : peak.warnings) {
      warnings.push_back(fmt::format(text::kCliFileMessage, Utf8Text(file), warning));
    }
    for (const std::string& note : read.notes) {
      warnings.push_back(fmt::format(text::kCliFileMessage, Utf8Text(file), note));
    }
  }

  const analysis::HeatingRateResult result = analysis::HeatingRateMethod(peaks, constants);
  if (!result.status.ok) throw Exception(result.status.message);

  ResultReport report;
  report.AddWithError("E", "E_sigma", result.activationEnergyEv, result.activationEnergyErrorEv,
                      "eV", text::kCliRowEnergyRate);
  report.AddWithError("s", "s_sigma", result.frequencyFactorPerS, result.frequencyFactorErrorPerS,
                      "1/s", text::kCliRowFrequencyRate);
  nlohmann::ordered_json curves = nlohmann::ordered_json::array();
  // Safe to index `sources` by `peaks` only because the loop above pushed exactly one peak per
  // source, in order.
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    nlohmann::ordered_json entry = {{"file", Utf8Text(sources[i].file)}};
    // The record tells apart curves that come from one instrument file; for other files the key is
    // left out.
    if (sources[i].instrument) entry["record"] = sources[i].record;
    entry["beta_K_per_s"] = peaks[i].heatingRateKPerS;
    entry["Tm"] = peaks[i].peakTemperatureK;
    curves.push_back(std::move(entry));
    report.AddTableRow("Tm", TableNumber(peaks[i].peakTemperatureK), "K",
                       SourceLabel(sources[i]) + "  (β = " + TableNumber(peaks[i].heatingRateKPerS) +
                           " K/s)");
  }
  report.json()["curves"] = curves;
  for (const std::string& warning : warnings) report.AddWarning(warning);
  // E and s can be valid without standard errors; the reason is then passed on as a warning and
  // the run still succeeds.
  if (result.noErrorsReason) report.AddWarning(*result.noErrorsReason);
  return report.Text(options.common.json);
}

}  // namespace

void AddHeatingRateCommand(CLI::App& app, std::string& output) {
  // The callback runs after this function has returned, so it holds its own shared pointer to the
  // options. `output` is held by reference and must outlive the parsing.
  auto options = std::make_shared<HeatingRateCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "heating-rate", "E and s from one trap's curves at several heating rates (+- sigma)");
  command->footer(
      "Tm of each curve comes from its highest peak; a straight line through\n"
      "ln(Tm^2/beta) against 1/Tm gives E from its slope and s from its intercept.\n"
      "At least two curves; the standard errors need three distinct (beta, Tm) points,\n"
      "so a curve given twice counts once; without them a warning says so.");
  command
      ->add_option("FILE", options->files,
                   "The curves, one per heating rate (or records of an instrument file)")
      ->required()
      ->expected(1, -1)
      ->type_name("");
  command
      ->add_option("--beta", options->betas,
                   "One heating rate per file, in K/min or with its unit (2K/min, 1K/s);\n"
                   "default: each file's own")
      ->type_name("R1,R2,...");
  AddCurveOptions(*command, options->common);
  command->callback([&output, options] { output = RunHeatingRate(*options); });
}

}  // namespace tsc::cli
