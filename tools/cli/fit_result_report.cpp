// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/fit_result_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "analysis/fit/background_models.h"
#include "analysis/fit/fit_doubts.h"
#include "analysis/fit/peak_models.h"
#include "analysis/common/value_text.h"
#include "text/fit_option_texts.h"
#include "text/fit_texts.h"
#include "tools/cli/fit_report.h"

namespace tsc::cli {
namespace {

using analysis::fit::BackgroundKind;
using analysis::fit::FitResult;
using analysis::fit::LossKind;
using analysis::fit::PeakOrder;

// Turns one curve's fit result into summary rows, a peak table and JSON. FitReport fills a
// ResultReport, whose JSON then holds one object per peak; FitReportText renders that report and
// appends the peak table, the Monte Carlo lines, the caller's methods text and the warnings. Both
// must be given the same input, because the text part reads the peaks and warnings from it again
// and not from the report. FitReportInput only refers to the description, the result and the Monte
// Carlo run, so these must outlive both calls. Peaks and their Monte Carlo intervals are matched
// by position alone.
nlohmann::json IntervalJson(const std::optional<analysis::fit::McInterval>& interval) {
  if (!interval) return nullptr;
  return {{"median", interval->median}, {"low", interval->low}, {"high", interval->high}};
}

// Start values as `start_peaks` lists them (and SciPy's comparison reads them).
nlohmann::json StartPeaksJson(const std::vector<analysis::fit::PeakStartValues>& starts,
                              PeakOrder order) {
  // Starting from array() keeps an empty list as [] in the JSON; a default json value would be
  // null.
  nlohmann::json peaks = nlohmann::json::array();
  for (const auto& peak : starts) {
    nlohmann::json peakJson = {{"Tm", peak.tmK}, {"Im", peak.im}, {"E", peak.energyEv}};
    // Each start decides its own key: a model parameter goes under the model's fourthKey,
    // otherwise the kinetic order goes under b.
    if (peak.modelParameter) {
      peakJson[analysis::fit::PeakModelFor(order).fourthKey] = *peak.modelParameter;
    } else {
      peakJson["b"] = peak.order;
    }
    peaks.push_back(peakJson);
  }
  return peaks;
}

// One line per parameter: the linear ±1.96σ beside the median and interval.
std::string McTable(const FitResult& result, const analysis::fit::MonteCarloResult& mc) {
  std::string out = std::string(text::kFitMcColumns) + "\n";
  // Stops at the shorter list, so a Monte Carlo run that holds fewer peaks than the fit, or more,
  // never indexes past either one.
  for (std::size_t k = 0; k < mc.peaks.size() && k < result.peaks.size(); ++k) {
    const auto& mcPeak = mc.peaks[k];
    const auto& peak = result.peaks[k];
    const auto line = [&](const char* name,
                          const std::optional<analysis::fit::McInterval>& interval,
                          const std::optional<double>& sigma) {
      // A parameter without an interval gets no line at all, while one with an interval but no
      // linear error shows a dash in the error's place.
      if (!interval) return;
      // Offsets with two digits, as the errors.
      const auto two = TableErrorText;
      // 1.96σ is the half width of a 95 % interval for a normal distribution. The interval is
      // written as offsets from the median: median 300, low 298 and high 303 give −2 and +3, so a
      // skewed interval shows at once beside the symmetric linear error.
      out += std::to_string(k + 1) + "  " + name + "  " +
             (sigma ? "±" + two(1.96 * *sigma) : std::string("-")) + "  " +
             TableNumber(interval->median) + " −" + two(interval->median - interval->low) + " +" +
             two(interval->high - interval->median) + "\n";
    };
    line("Tm", mcPeak.tmK, peak.tmSigmaK);
    line("Im", mcPeak.im, peak.imSigma);
    line("E", mcPeak.energyEv, peak.energySigmaEv);
    // mcPeak.order carries the interval of whichever fourth parameter the model has, so only the
    // label and the linear error differ between the two branches.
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

// The loss table holds a format pattern, which is filled here with the scale in use. A scale of 0
// or less in the description means that none was set, and the loss's own default is shown.
std::string LossText(const analysis::fit::FitDescription& description) {
  const auto scale = [&](double fallback) {
    return TableNumber(description.lossScaleSigmas > 0.0 ? description.lossScaleSigmas : fallback);
  };
  const analysis::fit::LossRow& loss = analysis::fit::LossFor(description.loss);
  // The linear loss needs no scale, so its description is returned as it stands, without going
  // through the formatter.
  if (description.loss == LossKind::kLinear) return loss.description;
  // The pattern is known only at run time, hence fmt::runtime. The compiler cannot check it, and a
  // pattern that does not fit its one text argument throws when it is formatted.
  return fmt::format(fmt::runtime(loss.description), scale(loss.defaultScaleSigmas));
}

}  // namespace

// The vectors are indexed without a check, so `background` and `sigma` must each hold as many
// entries as the kind reads: none for kNone, two for linear, three for the exponential and
// blackbody kinds. `temps` must not be empty for any kind but kNone.
nlohmann::json BackgroundJson(BackgroundKind kind, const std::vector<double>& background,
                              const std::vector<std::optional<double>>& sigma, bool automatic,
                              const std::vector<double>& temps) {
  nlohmann::json out;
  // The cases assign a whole object to `out` and so replace what it held. A key common to all
  // kinds, such as "automatic", therefore has to be set after the switch.
  switch (kind) {
    case BackgroundKind::kNone:
      out["kind"] = "none";
      break;
    // T0 is the curve's first temperature, so a is the background at the start of the curve and
    // not at 0 K. Without T0 in the JSON a reader could not evaluate the line.
    case BackgroundKind::kLinear:  // a + slope·(T − T0)
      out = {{"kind", "linear"},       {"T0", temps.front()},
             {"a", background[0]},     {"a_sigma", Optional(sigma[0])},
             {"slope", background[1]}, {"slope_sigma", Optional(sigma[1])}};
      break;
    // Tend is the last temperature. There the exponential equals 1 and the background is a + h;
    // one w below Tend the h term has fallen to about 0.37 h.
    case BackgroundKind::kExponential:  // a + h·exp((T − Tend)/w)
      out = {{"kind", "exp"},      {"Tend", temps.back()},
             {"a", background[0]}, {"a_sigma", Optional(sigma[0])},
             {"h", background[1]}, {"h_sigma", Optional(sigma[1])},
             {"w", background[2]}, {"w_sigma", Optional(sigma[2])}};
      break;
    // At Tend the exponent is 0 and the background is c + h. With a positive Eb the exponent is
    // negative below Tend, so the h term shrinks towards low temperatures.
    case BackgroundKind::kBlackbody:  // c + h·exp(Eb/k·(1/Tend − 1/T))
      out = {{"kind", "blackbody"},  {"Tend", temps.back()},
             {"c", background[0]},   {"c_sigma", Optional(sigma[0])},
             {"h", background[1]},   {"h_sigma", Optional(sigma[1])},
             {"Eb", background[2]},  {"Eb_sigma", Optional(sigma[2])}};
      break;
  }
  // Added by the fit in place of terms too broad to be traps.
  out["automatic"] = automatic;
  return out;
}

// Writes the formula of BackgroundJson with its numbers filled in, under the same demands on the
// vectors' lengths. Linear parameters 2 and 0.5 with a first temperature of 300 read 2 + 0.5·(T −
// 300) after the model's name. A change of formula has to be made in both functions.
std::string BackgroundText(BackgroundKind kind, const std::vector<double>& background,
                           bool automatic, const std::vector<double>& temps) {
  const auto& model = analysis::fit::BackgroundModelFor(kind);
  std::string text = model.name;
  switch (kind) {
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
    case BackgroundKind::kBlackbody:
      text += ": " + TableNumber(background[0]) + " + " + TableNumber(background[1]) + "·exp(" +
              TableNumber(background[2]) + " eV/k·(1/" + TableNumber(temps.back()) + " − 1/T))";
      break;
  }
  if (automatic) text += text::kFitBackgroundAutomatic;
  return text;
}

namespace {

std::string PeakTable(const FitResult& result, const std::string& signalUnit) {
  // The first peak decides for the whole table whether the charge and trap density columns exist.
  // A later peak without these values gets dashes, so that its row keeps as many cells as the
  // header.
  const bool tsc = !result.peaks.empty() && result.peaks.front().chargeC.has_value();
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> header = {
      text::kFitColumnPeak,
      "Tm [K]",
      "Im" + (signalUnit.empty() ? "" : " [" + signalUnit + "]"),
      "E [eV]",
      "s [1/s]",
      analysis::fit::PeakModelFor(result.order).column,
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
    // The cells must stay in the header's order. The fourth parameter is the model's own if there
    // is one, else the kinetic order: with its error when it was free in the fit, as a bare number
    // when it was not. The share is a fraction and is shown in percent, 0.25 as 25.
    std::vector<std::string> row = {
        std::to_string(k + 1),
        TableValueErrorText(peak.tmK, peak.tmSigmaK),
        TableValueErrorText(peak.im, peak.imSigma),
        TableValueErrorText(peak.energyEv, peak.energySigmaEv),
        peak.frequencyPerS ? TableValueErrorText(*peak.frequencyPerS, peak.frequencySigmaPerS)
                           : "-",
        peak.modelParameter ? TableValueErrorText(*peak.modelParameter, peak.modelParameterSigma)
        : peak.orderFree    ? TableValueErrorText(peak.order, peak.orderSigma)
                            : TableNumber(peak.order),
        TableNumber(peak.area),
        TableNumber(100.0 * peak.share)};
    if (tsc) {
      row.push_back(peak.chargeC ? TableNumber(*peak.chargeC) : "-");
      row.push_back(peak.trapDensityPerCm2 ? TableNumber(*peak.trapDensityPerCm2) : "-");
    }
    // One peak can carry several marks, which are joined by single spaces. The cell stays empty
    // when none applies.
    std::string marks;
    if (!peak.atBound.empty()) marks += text::kFitMarkAtBound;
    if (peak.vanished) marks += (marks.empty() ? "" : " ") + std::string(text::kFitMarkVanished);
    // The names of fixed parameters are joined by commas without spaces, a,b for two, so that the
    // list reads as one word after its mark.
    if (!peak.fixedParameters.empty()) {
      std::string names;
      for (const std::string& name : peak.fixedParameters)
        names += (names.empty() ? "" : ",") + name;
      marks += (marks.empty() ? "" : " ") + std::string(text::kFitMarkFixed) + " " + names;
    }
    row.push_back(marks);
    rows.push_back(row);
  }
  // Sized by the header, so no row may have more cells than it. Because the header is itself one
  // of the rows measured, each width is at least that of every cell in its column, and the padding
  // below cannot become negative.
  std::vector<std::size_t> widths(header.size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      // Display columns are compared rather than bytes: ± takes two bytes in UTF-8 but one place
      // on the screen, and counting bytes would shift the rows that contain it.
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

// One object per fitted peak, with the Monte Carlo intervals where there are.
nlohmann::json PeaksJson(const FitReportInput& input) {
  const FitResult& result = input.result;
  const analysis::fit::MonteCarloResult* mc = input.monteCarlo;
  nlohmann::json peaks = nlohmann::json::array();
  for (const auto& peak : result.peaks) {
    // Errors the fit could not give are written as null, so these keys are present for every peak
    // and a reader need not test for them.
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
    // The keys follow the description and not the values: with a TSC scale a peak without a charge
    // still gets "charge" and "Nt", as null.
    if (input.description.tscScale) {
      peakJson["charge"] = Optional(peak.chargeC);
      peakJson["Nt"] = Optional(peak.trapDensityPerCm2);
    }
    // The peak is not pushed yet, so the array's size is this peak's own position. It picks the
    // matching Monte Carlo entry; if there is none, the "_mc" keys are left out.
    const std::size_t index = peaks.size();
    if (mc && index < mc->peaks.size()) {
      const auto& mcPeak = mc->peaks[index];
      peakJson["Tm_mc"] = IntervalJson(mcPeak.tmK);
      peakJson["Im_mc"] = IntervalJson(mcPeak.im);
      peakJson["E_mc"] = IntervalJson(mcPeak.energyEv);
      // Chooses the key by the same test as the fitted value above, so that the interval stands
      // under the same name, "b_mc" beside "b".
      peakJson[(peak.modelParameter ? key : std::string("b")) + "_mc"] =
          IntervalJson(mcPeak.order);
      peakJson["s_mc"] = IntervalJson(mcPeak.frequencyPerS);
      peakJson["mc_disagrees"] = mcPeak.disagreeing;
    }
    peaks.push_back(peakJson);
  }
  return peaks;
}

// The automatic count: each count tried with its BIC, in the table one row.
void AddPeakCountTrials(ResultReport& report, const FitResult& result) {
  std::string tried;
  nlohmann::json trials = nlohmann::json::array();
  for (const auto& trial : result.peakCountTrials) {
    nlohmann::json solveStarts = nlohmann::json::array();
    for (const auto& start : trial.solveStarts) {
      solveStarts.push_back(StartPeaksJson(start, result.order));
    }
    // A count tried with another background than the first says which.
    std::string count = std::to_string(trial.peaks);
    // front() is reached only inside the loop, where at least one trial exists. The first trial's
    // background is the reference and is not named in the table; the JSON names it for every
    // trial.
    if (trial.background != result.peakCountTrials.front().background) {
      count += " + " + std::string(analysis::fit::BackgroundModelFor(trial.background).name) +
               (trial.backgroundAutomatic ? text::kFitBackgroundAutomatic : "");
    }
    tried += (tried.empty() ? "" : ", ") + count + ": " + TableNumber(trial.bic) +
             (trial.resolved ? "" : text::kFitTrialUnresolved);
    trials.push_back({{"peaks", trial.peaks},
                      {"bic", trial.bic},
                      {"resolved", trial.resolved},
                      {"chosen", trial.chosen},
                      {"background", analysis::fit::BackgroundModelFor(trial.background).cliName},
                      {"background_automatic", trial.backgroundAutomatic},
                      {"solve_starts", solveStarts}});
  }
  // Shows the number of fitted peaks followed by the trials in the order tried, for example 3 (BIC
  // 2: 151, 3: 148).
  report.AddTableRow("peak_count", std::to_string(result.peaks.size()) + " (BIC " + tried + ")",
                     "", text::kFitRowPeakCount);
  report.json()["peak_count"] = result.peaks.size();
  report.json()["peak_count_trials"] = trials;
}

void AddLoss(ResultReport& report, const FitReportInput& input) {
  const analysis::fit::FitDescription& description = input.description;
  report.AddTableRow("loss", LossText(description), "", text::kFitRowLoss);
  // Cuts a scale off the option as typed: name:2 gives name. Without a colon find() returns npos,
  // and substr then takes the whole string.
  const std::string name = input.lossName.substr(0, input.lossName.find(':'));
  const double scale = analysis::fit::LossFor(description.loss).defaultScaleSigmas;
  // Falls back to the default scale by the same test as LossText, so the table and the JSON state
  // the same number.
  report.json()["loss"] = {
      {"kind", name},
      {"scale_sigmas", description.lossScaleSigmas > 0.0 ? description.lossScaleSigmas : scale}};
}

// Builds the list anew on each call: the fit's own warnings, then the missing heating rate, then
// those of the Monte Carlo run. The JSON and the printed text both take it from here, which keeps
// them alike.
std::vector<std::string> Warnings(const FitReportInput& input) {
  std::vector<std::string> warnings = input.result.warnings;
  if (!input.description.heatingRateKPerS) warnings.push_back(text::kFitNeedsRate);
  if (input.monteCarlo) {
    warnings.insert(warnings.end(), input.monteCarlo->warnings.begin(),
                    input.monteCarlo->warnings.end());
  }
  return warnings;
}

}  // namespace

ResultReport FitReport(const FitReportInput& input) {
  const analysis::fit::FitDescription& description = input.description;
  const FitResult& result = input.result;
  // The range row reads the first and the last temperature unconditionally, so the result must
  // hold at least one point.
  const std::vector<double>& temps = result.curves.temperaturesK;
  ResultReport report;
  AddFitStatus(report, result.status, result.message, analysis::fit::FitDoubts(result));
  report.AddNumber("fom", result.fomPercent, "%", text::kFitRowFom);
  report.AddNumber("r2", result.r2, "", text::kFitRowR2);
  report.AddNumber("reduced_chi2", result.reducedChi2, "", text::kFitRowReducedChi2);
  report.AddNumber("aic", result.aic, "", text::kFitRowAic);
  report.AddNumber("bic", result.bic, "", text::kFitRowBic);
  if (description.choosePeakCount) AddPeakCountTrials(report, result);
  // The cell gives the residual evaluations with the Jacobian ones in brackets, 54 (9); the JSON
  // has a key for each.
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
  report.json()["order"] = input.orderName;
  report.AddTableRow("background",
                     BackgroundText(result.background, result.backgroundParameters,
                                    result.backgroundAutomatic, temps),
                     "", text::kFitRowBackground);
  report.json()["background"] =
      BackgroundJson(result.background, result.backgroundParameters, result.backgroundSigmas,
                     result.backgroundAutomatic, temps);
  report.AddTableRow("weights",
                     description.weighting == analysis::fit::Weighting::kPoisson
                         ? text::kFitWeightsPoisson
                         : text::kFitWeightsNone,
                     "", text::kFitRowWeights);
  report.json()["weights"] = input.weightsName;
  AddLoss(report, input);
  report.AddTableRow("range", TableNumber(temps.front()) + " - " + TableNumber(temps.back()), "K",
                     text::kFitRowRange);
  AddPointCount(report, result.pointCount, result.parameterCount);
  // The array keeps the order of result.peaks, and code that adds to these objects later relies on
  // that order to find the right peak.
  report.json()["peaks"] = PeaksJson(input);
  report.json()["start_peaks"] = StartPeaksJson(result.startPeaks, result.order);
  // Without a Monte Carlo run the key is absent rather than null.
  if (const analysis::fit::MonteCarloResult* mc = input.monteCarlo) {
    report.json()["monte_carlo"] = {{"replicas", mc->requested},
                                    {"tried", mc->tried},
                                    {"usable", mc->usable},
                                    {"work_limit", mc->workLimit}};
  }
  report.json()["warnings"] = Warnings(input);
  return report;
}

std::string FitReportText(const ResultReport& report, const FitReportInput& input,
                          const std::string& methods) {
  // Text(false) asks for the table and not the JSON, and the line break after it sets the peak
  // table apart.
  std::string out = report.Text(false) + "\n" + PeakTable(input.result, input.signalUnit);
  if (const analysis::fit::MonteCarloResult* mc = input.monteCarlo) {
    // Usable replicas against those requested, 95 / 100, which can differ from the number tried
    // that the JSON also gives.
    out += "\n" + std::string(text::kFitRowMonteCarlo) + ": " + std::to_string(mc->usable) +
           " / " + std::to_string(mc->requested) + "\n";
    // A run that yielded no peaks shows only its count, without the heading of an empty table.
    if (!mc->peaks.empty()) out += McTable(input.result, *mc);
  }
  out += methods;
  for (const std::string& warning : Warnings(input))
    out += std::string(text::kFitWarningPrefix) + warning + "\n";
  return out;
}

}  // namespace tsc::cli
