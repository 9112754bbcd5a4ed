// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli fit FILE: deconvolution of a measured curve into kinetic peaks.
#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/fit/background_models.h"
#include "analysis/fit/components_csv.h"
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/fixed_parameters.h"
#include "analysis/fit/monte_carlo.h"
#include "analysis/fit/peak_models.h"
#include "analysis/message_fill.h"
#include "analysis/value_text.h"
#include "core/errors.h"
#include "core/replace_file.h"
#include "core/units.h"
#include "text/cli_texts.h"
#include "text/fit_option_texts.h"
#include "text/fit_texts.h"
#include "tools/cli/common_options.h"
#include "tools/cli/fit_peak_methods.h"
#include "tools/cli/fit_global.h"
#include "tools/cli/fit_report.h"
#include "tools/cli/option_values.h"
#include "tools/cli/result_report.h"
#include "tools/cli/subcommands.h"
#include "tools/cli/usage_errors.h"

namespace tsc::cli {
namespace {

using analysis::fit::BackgroundKind;
using analysis::fit::FitResult;
using analysis::ReportValueErrorText;
using analysis::fit::PeakOrder;

struct FitCommandOptions {
  std::vector<std::string> files;
  bool global = false;
  std::string uncertainty;
  std::string file;
  std::string tm;
  std::string peaks;
  std::string order = "g";
  std::string background = "none";
  std::string beta;
  std::string range;
  int starts = 1;
  std::string components;
  std::string unit;
  std::string area;
  std::vector<std::string> fix;
  std::string weights = "none";
  std::string loss = "linear";
  bool chen = false;
  bool initialRise = false;
  CommonOptions common;
};

using analysis::fit::LossKind;

// "huber", "cauchy:2.5" (the scale in noise standard deviations), "linear".
void ReadLoss(const std::string& text, analysis::fit::FitDescription& description) {
  const std::size_t colon = text.find(':');
  const std::string name = text.substr(0, colon);
  const auto refuse = [&] {
    return WordedUsageError(fmt::format(text::kFitBadLoss, analysis::QuotableText(text)));
  };
  if (name == "linear" && colon == std::string::npos) return;
  if (name == "huber") {
    description.loss = LossKind::kHuber;
  } else if (name == "cauchy") {
    description.loss = LossKind::kCauchy;
  } else {
    throw refuse();
  }
  if (colon == std::string::npos) return;
  try {
    description.lossScaleSigmas = PositiveNumber("--loss", text.substr(colon + 1));
  } catch (const Exception&) {
    throw refuse();
  }
  if (description.lossScaleSigmas > 1e6) throw refuse();
}

// "mc=N": the number of Monte Carlo replicas.
int McReplicas(const std::string& text) {
  const auto refuse = [&] {
    return WordedUsageError(fmt::format(text::kFitBadUncertainty, analysis::QuotableText(text),
                                        std::to_string(analysis::fit::kMaxMonteCarloReplicas)));
  };
  if (text.rfind("mc=", 0) != 0) throw refuse();
  int replicas = 0;
  try {
    replicas = WholeNumber("--uncertainty", text.substr(3));
  } catch (const Exception&) {
    throw refuse();
  }
  if (replicas < analysis::fit::kMinMonteCarloReplicas ||
      replicas > analysis::fit::kMaxMonteCarloReplicas) {
    throw refuse();
  }
  return replicas;
}

nlohmann::json IntervalJson(const std::optional<analysis::fit::McInterval>& interval) {
  if (!interval) return nullptr;
  return {{"median", interval->median}, {"low", interval->low}, {"high", interval->high}};
}

// One line per parameter: the linear ±1.96σ beside the median and interval.
// Start values as `start_peaks` lists them (and SciPy's comparison reads them).
nlohmann::json StartPeaksJson(const std::vector<analysis::fit::PeakStartValues>& starts,
                              PeakOrder order) {
  nlohmann::json peaks = nlohmann::json::array();
  for (const auto& peak : starts) {
    nlohmann::json peakJson = {{"Tm", peak.tmK}, {"Im", peak.im}, {"E", peak.energyEv}};
    if (peak.modelParameter) {
      peakJson[analysis::fit::PeakModelFor(order).fourthKey] = *peak.modelParameter;
    } else {
      peakJson["b"] = peak.order;
    }
    peaks.push_back(peakJson);
  }
  return peaks;
}

std::string McTable(const FitResult& result, const analysis::fit::MonteCarloResult& mc) {
  std::string out = std::string(text::kFitMcColumns) + "\n";
  for (std::size_t k = 0; k < mc.peaks.size() && k < result.peaks.size(); ++k) {
    const auto& mcPeak = mc.peaks[k];
    const auto& peak = result.peaks[k];
    const auto line = [&](const char* name,
                          const std::optional<analysis::fit::McInterval>& interval,
                          const std::optional<double>& sigma) {
      if (!interval) return;
      // Offsets with two digits, as the errors: the interval may be far
      // narrower than the value's own digits.
      const auto two = [](double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2g", v);
        return std::string(buffer);
      };
      out += std::to_string(k + 1) + "  " + name + "  " +
             (sigma ? "±" + two(1.96 * *sigma) : std::string("-")) + "  " +
             TableNumber(interval->median) + " −" + two(interval->median - interval->low) + " +" +
             two(interval->high - interval->median) + "\n";
    };
    line("Tm", mcPeak.tmK, peak.tmSigmaK);
    line("Im", mcPeak.im, peak.imSigma);
    line("E", mcPeak.energyEv, peak.energySigmaEv);
    if (peak.modelParameter) {
      line(analysis::fit::PeakModelFor(result.order).fourthKey, mcPeak.order,
           peak.modelParameterSigma);
    } else {
      line("b", mcPeak.order, peak.orderSigma);
    }
    line("s", mcPeak.frequencyPerS, peak.frequencySigmaPerS);
  }
  return out;
}

std::string LossText(const analysis::fit::FitDescription& description) {
  const auto scale = [&](double fallback) {
    return TableNumber(description.lossScaleSigmas > 0.0 ? description.lossScaleSigmas : fallback);
  };
  switch (description.loss) {
    case LossKind::kHuber:
      return fmt::format(text::kFitLossHuber, scale(analysis::fit::kHuberScaleSigmas));
    case LossKind::kCauchy:
      return fmt::format(text::kFitLossCauchy, scale(analysis::fit::kCauchyScaleSigmas));
    case LossKind::kLinear:
      break;
  }
  return text::kFitLossLinear;
}

// --order's names, and the peak table's column for b or the model's own
// parameter (its JSON key is the model's, PeakModel::fourthKey).
struct OrderRow {
  const char* name;
  PeakOrder order;
  const char* column;
};
constexpr OrderRow kOrders[] = {
    {"1", PeakOrder::kFirst, "b"},
    {"2", PeakOrder::kSecond, "b"},
    {"g", PeakOrder::kGeneral, "b"},
    {"otor", PeakOrder::kOtor, "R"},
    {"mixed", PeakOrder::kMixedOrder, "α"},
    {"gauss", PeakOrder::kGaussianDepths, "σE [eV]"},
    {"expdist", PeakOrder::kExponentialDepths, "σE [eV]"},
};

const OrderRow& OrderOf(PeakOrder order) {
  for (const OrderRow& row : kOrders) {
    if (row.order == order) return row;
  }
  return kOrders[2];
}

int PeakCountOf(const std::string& text) {
  std::size_t used = 0;
  int count = 0;
  try {
    count = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || count < 1 || count > analysis::fit::kMaxPeaks) {
    throw Exception(fmt::format(text::kFitBadPeakCount, text));
  }
  return count;
}

PeakOrder OrderNamed(const std::string& name) {
  for (const OrderRow& row : kOrders) {
    if (name == row.name) return row.order;
  }
  return PeakOrder::kGeneral;
}

std::vector<std::string> OrderNames() {
  std::vector<std::string> names;
  for (const OrderRow& row : kOrders) names.push_back(row.name);
  return names;
}

BackgroundKind BackgroundNamed(const std::string& name) {
  if (name == "linear") return BackgroundKind::kLinear;
  if (name == "exp") return BackgroundKind::kExponential;
  return BackgroundKind::kNone;
}

nlohmann::json BackgroundJson(const FitResult& result, const std::vector<double>& temps) {
  nlohmann::json out;
  const std::vector<double>& background = result.backgroundParameters;
  const auto& sigma = result.backgroundSigmas;
  switch (result.background) {
    case BackgroundKind::kNone:
      out["kind"] = "none";
      break;
    case BackgroundKind::kLinear:  // a + slope·(T − T0)
      out = {{"kind", "linear"},       {"T0", temps.front()},
             {"a", background[0]},     {"a_sigma", Optional(sigma[0])},
             {"slope", background[1]}, {"slope_sigma", Optional(sigma[1])}};
      break;
    case BackgroundKind::kExponential:  // a + h·exp((T − Tend)/w)
      out = {{"kind", "exp"},      {"Tend", temps.back()},
             {"a", background[0]}, {"a_sigma", Optional(sigma[0])},
             {"h", background[1]}, {"h_sigma", Optional(sigma[1])},
             {"w", background[2]}, {"w_sigma", Optional(sigma[2])}};
      break;
  }
  return out;
}

std::string BackgroundText(const FitResult& result, const std::vector<double>& temps) {
  const auto& model = analysis::fit::BackgroundModelFor(result.background);
  const std::vector<double>& background = result.backgroundParameters;
  std::string text = model.name;
  switch (result.background) {
    case BackgroundKind::kNone:
      break;
    case BackgroundKind::kLinear:
      text += ": " + TableNumber(background[0]) + " + " + TableNumber(background[1]) + "·(T − " +
              TableNumber(temps.front()) + ")";
      break;
    case BackgroundKind::kExponential:
      text += ": " + TableNumber(background[0]) + " + " + TableNumber(background[1]) +
              "·exp((T − " + TableNumber(temps.back()) + ")/" + TableNumber(background[2]) + ")";
      break;
  }
  return text;
}

std::string PeakTable(const FitResult& result, const std::string& signalUnit) {
  const bool tsc = !result.peaks.empty() && result.peaks.front().chargeC.has_value();
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> header = {
      text::kFitColumnPeak,
      "Tm [K]",
      "Im" + (signalUnit.empty() ? "" : " [" + signalUnit + "]"),
      "E [eV]",
      "s [1/s]",
      OrderOf(result.order).column,
      signalUnit.empty() ? "area [K]" : "area [" + signalUnit + "·K]",
      text::kFitColumnShare};
  if (tsc) {
    header.push_back("charge [C]");
    header.push_back("Nt [cm-2]");
  }
  header.push_back(text::kFitColumnMarks);
  rows.push_back(header);
  for (std::size_t k = 0; k < result.peaks.size(); ++k) {
    const auto& peak = result.peaks[k];
    std::vector<std::string> row = {
        std::to_string(k + 1),
        ReportValueErrorText(peak.tmK, peak.tmSigmaK),
        ReportValueErrorText(peak.im, peak.imSigma),
        ReportValueErrorText(peak.energyEv, peak.energySigmaEv),
        peak.frequencyPerS ? ReportValueErrorText(*peak.frequencyPerS, peak.frequencySigmaPerS)
                           : "-",
        peak.modelParameter ? ReportValueErrorText(*peak.modelParameter, peak.modelParameterSigma)
        : peak.orderFree    ? ReportValueErrorText(peak.order, peak.orderSigma)
                            : TableNumber(peak.order),
        TableNumber(peak.area),
        TableNumber(100.0 * peak.share)};
    if (tsc) {
      row.push_back(peak.chargeC ? TableNumber(*peak.chargeC) : "-");
      row.push_back(peak.trapDensityPerCm2 ? TableNumber(*peak.trapDensityPerCm2) : "-");
    }
    std::string marks;
    if (!peak.atBound.empty()) marks += text::kFitMarkAtBound;
    if (peak.vanished) marks += (marks.empty() ? "" : " ") + std::string(text::kFitMarkVanished);
    if (!peak.fixedParameters.empty()) {
      std::string names;
      for (const std::string& name : peak.fixedParameters)
        names += (names.empty() ? "" : ",") + name;
      marks += (marks.empty() ? "" : " ") + std::string(text::kFitMarkFixed) + " " + names;
    }
    row.push_back(marks);
    rows.push_back(row);
  }
  std::vector<std::size_t> widths(header.size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      widths[c] = std::max(widths[c], DisplayColumns(row[c]));
    }
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // Numbers right-aligned so their digits line up; the marks last, as they come.
      if (c + 1 < row.size()) line.append(widths[c] - DisplayColumns(row[c]), ' ');
      line += row[c];
      line += "  ";
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string RunFit(const FitCommandOptions& options) {
  // Replacing the measured curve by the components would lose it.
  if (!options.components.empty() && IsSameFile(options.components, options.file)) {
    throw Exception(
        fmt::format(text::kCliOutputIsInput, analysis::QuotableText(options.components)));
  }
  const analysis::MeasuredCurve curve = options.common.ReadCurve(options.file);
  const analysis::PhysicalConstants constants = options.common.Constants();

  analysis::fit::FitDescription description;
  description.temperaturesK = curve.temperaturesK;
  description.intensities = curve.signal;
  description.boltzmannEvPerK = constants.BoltzmannEvPerK();
  description.elementaryChargeC = constants.elementaryChargeC;
  if (!options.range.empty()) {
    const analysis::TemperatureRange range = RangeK(options.range, options.common.celsius);
    description.rangeLowK = range.lowK;
    description.rangeHighK = range.highK;
  }
  if (!options.tm.empty()) {
    description.startPeakTemperaturesK = PeakTemperaturesK(options.tm, options.common.celsius);
  } else if (options.peaks == "auto") {
    description.choosePeakCount = true;
  } else if (!options.peaks.empty()) {
    description.peakCount = PeakCountOf(options.peaks);
  } else {
    description.peakCount = 1;
  }
  description.order = OrderNamed(options.order);
  description.background = BackgroundNamed(options.background);
  description.starts = options.starts;
  description.fixedParameters = FixedParameters(options.fix);
  if (options.weights == "poisson") description.weighting = analysis::fit::Weighting::kPoisson;
  ReadLoss(options.loss, description);
  description.heatingRateKPerS =
      options.beta.empty() ? curve.HeatingRateKPerS() : HeatingRateKPerS(options.beta);
  std::optional<UnitRow> unit = curve.currentUnit;
  if (!options.unit.empty()) unit = UnitNamed(options.unit);
  // What --chen asks of each fitted peak, as tsc-cli peak would.
  analysis::PeakOptions chenOptions;
  chenOptions.constants = constants;
  chenOptions.heatingRateKPerS = description.heatingRateKPerS;
  if (unit) chenOptions.currentUnitFactor = unit->factor;
  if (!options.area.empty()) {
    const double areaMm2 = PositiveNumber("--area", options.area);
    if (!unit) throw Exception(text::kCliAreaNeedsUnit);
    if (!description.heatingRateKPerS) throw Exception(text::kCliAreaNeedsRate);
    description.tscScale = analysis::fit::TscScale{1.0 / unit->factor, areaMm2 / 100.0};
    chenOptions.electrodeAreaMm2 = areaMm2;
  }

  if (auto refusal = analysis::fit::CheckFixedParameters(description))
    throw WordedUsageError(*refusal);
  const FitResult result = analysis::fit::FitCurve(description);
  if (!result.Usable()) throw Exception(result.message);
  if (!options.components.empty())
    ReplaceFile(options.components, analysis::fit::ComponentsCsv(result), &::write);

  std::optional<analysis::fit::MonteCarloResult> mc;
  if (!options.uncertainty.empty()) {
    analysis::fit::MonteCarloSettings settings;
    settings.replicas = McReplicas(options.uncertainty);
    mc = analysis::fit::MonteCarloErrors(description, result, settings);
  }

  const std::string signalUnit = unit ? UnitSymbol(*unit) : "";
  const std::vector<double>& temps = result.curves.temperaturesK;
  ResultReport report;
  AddFitStatus(report, result.status, result.message);
  report.AddNumber("fom", result.fomPercent, "%", text::kFitRowFom);
  report.AddNumber("r2", result.r2, "", text::kFitRowR2);
  report.AddNumber("reduced_chi2", result.reducedChi2, "", text::kFitRowReducedChi2);
  report.AddNumber("aic", result.aic, "", text::kFitRowAic);
  report.AddNumber("bic", result.bic, "", text::kFitRowBic);
  if (description.choosePeakCount) {
    std::string tried;
    nlohmann::json trials = nlohmann::json::array();
    for (const auto& trial : result.peakCountTrials) {
      nlohmann::json solveStarts = nlohmann::json::array();
      for (const auto& start : trial.solveStarts) solveStarts.push_back(StartPeaksJson(start, result.order));
      tried += (tried.empty() ? "" : ", ") + std::to_string(trial.peaks) + ": " + TableNumber(trial.bic) +
               (trial.resolved ? "" : text::kFitTrialUnresolved);
      trials.push_back({{"peaks", trial.peaks},
                        {"bic", trial.bic},
                        {"resolved", trial.resolved},
                        {"chosen", trial.chosen},
                        {"solve_starts", solveStarts}});
    }
    report.AddTableRow("peak_count", std::to_string(result.peaks.size()) + " (BIC " + tried + ")",
                       "", text::kFitRowPeakCount);
    report.json()["peak_count"] = result.peaks.size();
    report.json()["peak_count_trials"] = trials;
  }
  report.AddTableRow("evaluations",
                     std::to_string(result.residualEvaluations) + " (" +
                         std::to_string(result.jacobianEvaluations) + ")",
                     "", text::kFitRowEvaluations);
  report.json()["evaluations"] = result.residualEvaluations;
  report.json()["jacobian_evaluations"] = result.jacobianEvaluations;
  report.json()["iterations"] = result.iterations;
  report.json()["starts"] = result.startsTried;
  report.AddNumber("seconds", result.seconds, "s", text::kFitRowSeconds);
  report.json()["cpu_seconds"] = result.cpuSeconds;
  report.AddTableRow("order", analysis::fit::PeakModelFor(result.order).name, "",
                     text::kFitRowOrder);
  report.json()["order"] = options.order;
  report.AddTableRow("background", BackgroundText(result, temps), "", text::kFitRowBackground);
  report.json()["background"] = BackgroundJson(result, temps);
  report.AddTableRow("weights",
                     description.weighting == analysis::fit::Weighting::kPoisson
                         ? text::kFitWeightsPoisson
                         : text::kFitWeightsNone,
                     "", text::kFitRowWeights);
  report.json()["weights"] = options.weights;
  report.AddTableRow("loss", LossText(description), "", text::kFitRowLoss);
  {
    const std::string name = options.loss.substr(0, options.loss.find(':'));
    const double scale = description.loss == LossKind::kHuber    ? analysis::fit::kHuberScaleSigmas
                         : description.loss == LossKind::kCauchy ? analysis::fit::kCauchyScaleSigmas
                                                                 : 0.0;
    report.json()["loss"] = {
        {"kind", name},
        {"scale_sigmas", description.lossScaleSigmas > 0.0 ? description.lossScaleSigmas : scale}};
  }
  report.AddTableRow("range", TableNumber(temps.front()) + " - " + TableNumber(temps.back()), "K",
                     text::kFitRowRange);
  AddPointCount(report, result.pointCount, result.parameterCount);

  nlohmann::json peaks = nlohmann::json::array();
  for (const auto& peak : result.peaks) {
    nlohmann::json peakJson = {{"Tm", peak.tmK},
                               {"Tm_sigma", Optional(peak.tmSigmaK)},
                               {"Im", peak.im},
                               {"Im_sigma", Optional(peak.imSigma)},
                               {"E", peak.energyEv},
                               {"E_sigma", Optional(peak.energySigmaEv)},
                               {"s", Optional(peak.frequencyPerS)},
                               {"s_sigma", Optional(peak.frequencySigmaPerS)},
                               {"area", peak.area},
                               {"share", peak.share},
                               {"at_bound", peak.atBound},
                               {"vanished", peak.vanished},
                               {"fixed", peak.fixedParameters}};
    // The kinetic orders give b; the other models their own parameter.
    const std::string key = analysis::fit::PeakModelFor(result.order).fourthKey;
    if (peak.modelParameter) {
      peakJson[key] = *peak.modelParameter;
      peakJson[key + "_sigma"] = Optional(peak.modelParameterSigma);
    } else {
      peakJson["b"] = peak.order;
      peakJson["b_sigma"] = Optional(peak.orderSigma);
    }
    if (description.tscScale) {
      peakJson["charge"] = Optional(peak.chargeC);
      peakJson["Nt"] = Optional(peak.trapDensityPerCm2);
    }
    const std::size_t index = peaks.size();
    if (mc && index < mc->peaks.size()) {
      const auto& mcPeak = mc->peaks[index];
      peakJson["Tm_mc"] = IntervalJson(mcPeak.tmK);
      peakJson["Im_mc"] = IntervalJson(mcPeak.im);
      peakJson["E_mc"] = IntervalJson(mcPeak.energyEv);
      peakJson[(peak.modelParameter ? analysis::fit::PeakModelFor(result.order).fourthKey
                                    : std::string("b")) +
               "_mc"] = IntervalJson(mcPeak.order);
      peakJson["s_mc"] = IntervalJson(mcPeak.frequencyPerS);
      peakJson["mc_disagrees"] = mcPeak.disagreeing;
    }
    peaks.push_back(peakJson);
  }
  report.json()["peaks"] = peaks;
  const std::string chen =
      options.chen ? AddChenOfFittedPeaks(result, chenOptions, signalUnit, report.json()["peaks"])
                   : "";
  analysis::InitialRiseOptions riseOptions;
  riseOptions.constants = constants;
  const std::string rise =
      options.initialRise ? AddInitialRiseOfFittedPeaks(result, riseOptions, report.json()["peaks"])
                          : "";
  report.json()["start_peaks"] = StartPeaksJson(result.startPeaks, result.order);
  std::vector<std::string> warnings = result.warnings;
  if (!description.heatingRateKPerS) warnings.push_back(text::kFitNeedsRate);
  if (mc) {
    report.json()["monte_carlo"] = {{"replicas", mc->requested},
                                    {"tried", mc->tried},
                                    {"usable", mc->usable},
                                    {"work_limit", mc->workLimit}};
    warnings.insert(warnings.end(), mc->warnings.begin(), mc->warnings.end());
  }
  report.json()["warnings"] = warnings;

  if (options.common.json) return report.Text(true);
  std::string out = report.Text(false) + "\n" + PeakTable(result, signalUnit);
  if (mc) {
    out += "\n" + std::string(text::kFitRowMonteCarlo) + ": " + std::to_string(mc->usable) +
           " / " + std::to_string(mc->requested) + "\n";
    if (!mc->peaks.empty()) out += McTable(result, *mc);
  }
  if (!chen.empty()) out += "\n" + chen;
  if (!rise.empty()) out += "\n" + rise;
  for (const std::string& warning : warnings)
    out += std::string(text::kFitWarningPrefix) + warning + "\n";
  return out;
}

}  // namespace

void AddFitCommand(CLI::App& app, std::string& output) {
  auto options = std::make_shared<FitCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "fit", "Deconvolution: fit the curve with several kinetic peaks (and a background)");
  command->footer(
      "Each peak is first order (Randall-Wilkins), second order or general order\n"
      "(May-Partridge, b in [1, 2.5]), OTOR (R = An/Am in (0, 1), Lambert W), Chen's mixed\n"
      "order (alpha = n0/(n0 + M) in (0, 1)), or first-order traps whose depths spread as a\n"
      "Gaussian (centre E, width sigmaE) or an exponential (from E deeper, width sigmaE),\n"
      "each with the exact temperature integral, fitted by\n"
      "Ceres' bounded Levenberg-Marquardt with exact derivatives. Peaks start at --tm,\n"
      "else at the N highest maxima and shoulders of the smoothed curve, then more where\n"
      "the residual is largest until there are N; energies start from each peak's\n"
      "half-widths. --peaks auto chooses the count by BIC (at most 15). Each fit reports\n"
      "AIC and BIC. FOM = sum|y - fit| / sum(fit) in per cent (GLOCANIN).\n"
      "Standard errors come from the covariance scaled by the residual variance. s needs\n"
      "the heating rate (for b != 1 it is the effective s' = s''*n0^(b-1), for mixed order\n"
      "s'*(n0 + M)); charge and Nt need --area, the current unit and the heating rate.\n"
      "Areas are whole peaks (from 0 K on). Fewer points than parameters, a flat or\n"
      "negative curve: refused (exit 1).");
  command->add_option("FILE", options->files,
                      "The curve: a result file, CSV or two columns (several with --global)")
      ->required();
  CLI::Option* tm = command->add_option(
      "--tm", options->tm, "T1,T2,...  start peaks at these temperatures (K, or C with --celsius)");
  CLI::Option* peaks = command->add_option(
      "--peaks", options->peaks,
      "N or auto  find N peaks in the curve (default 1); auto: the count with the lowest BIC");
  tm->excludes(peaks);
  command
      ->add_option("--order", options->order,
                   "1, 2, g (general order, b fitted), otor (R fitted), mixed (alpha fitted),\n"
                   "gauss or expdist (first order, spread of E, sigmaE fitted)")
      ->check(CLI::IsMember(OrderNames()))
      ->capture_default_str();
  command->add_option("--background", options->background, "none, linear or exp")
      ->check(CLI::IsMember({"none", "linear", "exp"}))
      ->capture_default_str();
  command->add_option("--beta", options->beta,
                      "Heating rate: K/min, or with its unit (2K/min, 1K/s); default: the file's");
  command->add_option("--range", options->range, "Ta:Tb  fit only the points from Ta to Tb");
  command->add_option("--starts", options->starts, "K  try K starts (the first and K-1 nearby), keep the best")
      ->check(CLI::Range(1, 100))
      ->capture_default_str();
  command->add_option("--components", options->components,
                      "OUT.csv  write T, data, fit, each peak, background and residual");
  command
      ->add_option("--unit", options->unit,
                   "Unit of the file's current: A, mA, uA, nA or pA; default: the file's")
      ->check(CLI::IsMember(UnitNames()));
  command->add_option("--area", options->area, "Electrode area S in mm2: adds charge and Nt");
  command->add_option("--fix", options->fix,
                      "NAME=V or NAME@PEAK=V, comma-separated or repeated: hold Tm, Im, E or b\n"
                      "at V for peak PEAK (1-based by Tm) or, without @, for every peak");
  command->add_option("--weights", options->weights,
                      "none or poisson (residual / sqrt(max(y, 0.001*top)))")
      ->check(CLI::IsMember({"none", "poisson"}))
      ->capture_default_str();
  command->add_option("--loss", options->loss,
                      "linear, huber or cauchy, optionally :K with the scale in noise sigmas\n"
                      "(default 1.345 huber, 2.385 cauchy)")
      ->capture_default_str();
  CLI::Option* uncertainty = command->add_option(
      "--uncertainty", options->uncertainty,
      "mc=N  also Monte Carlo errors: refit N noisy replicas of the fit (10 to 10000,\n"
      "seeded): median and 95 % interval per parameter");
  CLI::Option* global = command->add_flag(
      "--global", options->global,
      "Fit all FILEs at once: each peak's E, s (and b, R or alpha) shared, Im per file, Tm from each\n"
      "file's heating rate (its header, or --beta R1,R2,... one per file in order)");
  for (const char* other : {"--fix", "--weights", "--loss", "--background", "--components",
                            "--area", "--starts", "--range"}) {
    global->excludes(other);
  }
  global->excludes(uncertainty);
  command->add_flag("--chen", options->chen,
                    "Also Chen's method on each fitted peak: the data less the other peaks\n"
                    "and the background, with the rows of tsc-cli peak")
      ->excludes(global);
  command->add_flag("--initial-rise", options->initialRise,
                    "Also the initial-rise method on each fitted peak, as --chen, with the rows\n"
                    "of tsc-cli initial-rise")
      ->excludes(global);
  AddCurveOptions(*command, options->common);
  command->callback([&output, options] {
    if (options->global) {
      GlobalFitOptions global{options->files, {}, 1, OrderNamed(options->order), options->beta,
                              options->common};
      if (!options->tm.empty()) {
        global.startTemperaturesK = PeakTemperaturesK(options->tm, options->common.celsius);
      } else if (!options->peaks.empty()) {
        global.peakCount = PeakCountOf(options->peaks);  // "auto" is refused here
      }
      output = RunGlobalFit(global);
      return;
    }
    if (options->files.size() != 1) {
      throw WordedUsageError(
          fmt::format(text::kFitOneFileOnly, std::to_string(options->files.size())));
    }
    options->file = options->files.front();
    output = RunFit(*options);
  });
}

}  // namespace tsc::cli
