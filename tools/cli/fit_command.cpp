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
#include "analysis/common/message_fill.h"
#include "core/errors.h"
#include "core/replace_file.h"
#include "core/units.h"
#include "text/cli_texts.h"
#include "text/fit_option_texts.h"
#include "text/fit_texts.h"
#include "text/many_curves_texts.h"
#include "tools/cli/common_options.h"
#include "tools/cli/curve_table.h"
#include "tools/cli/fit_peak_methods.h"
#include "tools/cli/fit_global.h"
#include "tools/cli/fit_orders.h"
#include "tools/cli/fit_report.h"
#include "tools/cli/fit_result_report.h"
#include "tools/cli/option_values.h"
#include "tools/cli/result_report.h"
#include "tools/cli/subcommands.h"
#include "tools/cli/usage_errors.h"

namespace tsc::cli {
namespace {

using analysis::fit::BackgroundKind;
using analysis::fit::FitResult;
using analysis::fit::PeakOrder;

// Turns the command line of a fit into its report: AddFitCommand binds the options to one shared
// FitCommandOptions, and its callback runs either RunGlobalFit or RunFit. RunFit checks the option
// values, resolves the sources, then calls FitOneCurve directly for one curve or through
// RunCurveTable for a table. FitOneCurve has DescribeFit build the description, fits it, and adds
// Monte Carlo errors and the per-peak methods to one report. Options are kept as the text typed
// and parsed later; where a text has no default, empty means the option was not given.
struct FitCommandOptions {
  std::vector<std::string> files;
  bool global = false;
  std::string uncertainty;
  std::string table;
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
  // "cauchy:2.5" gives the name "cauchy" and, below, the scale "2.5". Without a colon find returns
  // npos, and substr(0, npos) is the whole text.
  const std::size_t colon = text.find(':');
  const std::string name = text.substr(0, colon);
  // Every refusal quotes the whole value as typed, whichever part of it was wrong.
  const auto refuse = [&] {
    return WordedUsageError(fmt::format(text::kFitBadLoss, analysis::QuotableText(text)));
  };
  const std::optional<LossKind> kind = analysis::fit::LossOfCliName(name);
  // Least squares has no scale to give.
  if (!kind || (*kind == LossKind::kLinear && colon != std::string::npos)) throw refuse();
  description.loss = *kind;
  // With no scale given, lossScaleSigmas keeps the value the description came with.
  if (colon == std::string::npos) return;
  try {
    // The number reader's own message is swapped for refuse(), so the user reads about the form of
    // --loss and not about a bare number.
    description.lossScaleSigmas = PositiveNumber("--loss", text.substr(colon + 1));
  } catch (const Exception&) {
    throw refuse();
  }
  // The bound itself passes: "huber:1000000" is taken, "huber:2000000" is refused.
  if (description.lossScaleSigmas > 1e6) throw refuse();
}

// "mc=N": the number of Monte Carlo replicas.
int McReplicas(const std::string& text) {
  // The message names the largest count allowed, so it serves for a wrong form and for a number
  // out of range.
  const auto refuse = [&] {
    return WordedUsageError(fmt::format(text::kFitBadUncertainty, analysis::QuotableText(text),
                                        std::to_string(analysis::fit::kMaxMonteCarloReplicas)));
  };
  // rfind with position 0 can match only at the start, so this is a prefix test: "mc=500" goes on
  // with "500", "xmc=500" is refused.
  if (text.rfind("mc=", 0) != 0) throw refuse();
  int replicas = 0;
  try {
    replicas = WholeNumber("--uncertainty", text.substr(3));
  } catch (const Exception&) {
    throw refuse();
  }
  // Both limits are themselves accepted.
  if (replicas < analysis::fit::kMinMonteCarloReplicas ||
      replicas > analysis::fit::kMaxMonteCarloReplicas) {
    throw refuse();
  }
  return replicas;
}


// Reads the N of --peaks, a whole number from 1 to kMaxPeaks, or throws OptionValueError. "auto"
// is refused here like any other word, so callers must handle it first.
int PeakCountOf(const std::string& text) {
  std::size_t used = 0;
  int count = 0;
  try {
    // stoi stops at the first character that is no digit and reports in `used` how far it got. It
    // throws when there is no number at all or the number overflows an int.
    count = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // "3x" reads as 3 with used = 1, but the text has 2 characters, so it is refused. An empty text
  // passes the length test with used = 0 and is caught by count still being 0.
  if (used != text.size() || count < 1 || count > analysis::fit::kMaxPeaks) {
    throw OptionValueError(fmt::format(text::kFitBadPeakCount, text));
  }
  return count;
}

// None for a name not listed (CLI11 refuses those first).
BackgroundKind BackgroundNamed(const std::string& name) {
  return analysis::fit::BackgroundKindOfCliName(name).value_or(BackgroundKind::kNone);
}

// The list comes from the models themselves, so the names the option accepts follow that table
// without a change here.
std::vector<std::string> BackgroundNames() {
  std::vector<std::string> names;
  for (const analysis::fit::BackgroundModel& model : analysis::fit::BackgroundModels())
    names.push_back(model.cliName);
  return names;
}
// The fit the options ask for, and what --chen asks of each fitted peak, as
// tsc-cli peak would.
struct FitRun {
  analysis::fit::FitDescription description;
  analysis::PeakOptions chenOptions;
  // Empty when neither the file nor --unit names one. The fit still runs then, but --area is
  // refused and Chen's options get no current factor.
  std::optional<UnitRow> unit;
};

// Translates the options and one curve into what FitCurve and Chen's method need. It throws when a
// value cannot be read or --area lacks the unit or the rate. Whether the fixed parameters suit the
// description is left to the caller, since that needs the finished description.
FitRun DescribeFit(const FitCommandOptions& options, const analysis::MeasuredCurve& curve,
                   const analysis::PhysicalConstants& constants) {
  FitRun run;
  analysis::fit::FitDescription& description = run.description;
  description.temperaturesK = curve.temperaturesK;
  description.intensities = curve.signal;
  description.boltzmannEvPerK = constants.BoltzmannEvPerK();
  description.elementaryChargeC = constants.elementaryChargeC;
  // Without --range the description's own limits stand. With --celsius the bounds are read as
  // Celsius, like the other temperatures typed by the user.
  if (!options.range.empty()) {
    const analysis::TemperatureRange range = RangeK(options.range, options.common.celsius);
    description.rangeLowK = range.lowK;
    description.rangeHighK = range.highK;
  }
  // Exactly one branch applies: given temperatures, an automatic count, a given count, or a single
  // peak by default. With --tm the peak count is left as the description has it.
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
  description.jobs = options.common.Jobs();
  description.fixedParameters = FixedParameters(options.fix);
  // "none" needs no branch, because the description's default weighting stays.
  if (options.weights == "poisson") description.weighting = analysis::fit::Weighting::kPoisson;
  ReadLoss(options.loss, description);
  // --beta wins over the file's own rate. The rate may still be missing after this; that alone
  // does not stop the fit, only --area insists on it.
  description.heatingRateKPerS =
      options.beta.empty() ? curve.HeatingRateKPerS() : HeatingRateKPerS(options.beta);
  // The file's unit is the fallback, and --unit replaces it even when the file names one.
  run.unit = curve.currentUnit;
  if (!options.unit.empty()) run.unit = UnitNamed(options.unit);
  run.chenOptions.constants = constants;
  run.chenOptions.heatingRateKPerS = description.heatingRateKPerS;
  if (run.unit) run.chenOptions.currentUnitFactor = run.unit->factor;
  if (!options.area.empty()) {
    // The area is parsed before the unit and rate are looked at, so a malformed number is reported
    // first.
    const double areaMm2 = PositiveNumber("--area", options.area);
    if (!run.unit) throw Exception(text::kCliAreaNeedsUnit);
    if (!description.heatingRateKPerS) throw Exception(text::kCliAreaNeedsRate);
    // The area is divided by 100, from mm2 to cm2: 50 mm2 goes in as 0.5, while Chen's options
    // below take the 50 unchanged. The unit also goes in differently: the scale takes the
    // reciprocal of its factor, Chen's options the factor itself.
    description.tscScale = analysis::fit::TscScale{1.0 / run.unit->factor, areaMm2 / 100.0};
    run.chenOptions.electrodeAreaMm2 = areaMm2;
  }
  return run;
}

// One curve's fit: the report's text, or with `json` its JSON object there
// (and "" returned). `notes` go among the warnings. Throws tsc::Exception
// when the fit is refused.
std::string FitOneCurve(const FitCommandOptions& options, const analysis::MeasuredCurve& curve,
                        const std::vector<std::string>& notes, nlohmann::ordered_json* json) {
  const analysis::PhysicalConstants constants = options.common.Constants();
  const FitRun run = DescribeFit(options, curve, constants);
  const analysis::fit::FitDescription& description = run.description;

  // Tested before the fit, so that a --fix which does not suit the description is reported as a
  // usage error and costs no fitting time.
  if (auto refusal = analysis::fit::CheckFixedParameters(description))
    throw WordedUsageError(*refusal);
  FitResult result = analysis::fit::FitCurve(description);
  // An unusable fit ends here, before the components are written, so a refused fit leaves an
  // existing OUT.csv as it was.
  if (!result.Usable()) throw Exception(result.message);
  // Written before the Monte Carlo run and the report, so the file is already replaced if one of
  // those throws.
  if (!options.components.empty())
    ReplaceFile(options.components, analysis::fit::ComponentsCsv(result), &::write);

  // Declared outside the block because the report input below holds a pointer to its value; when
  // it stays empty that pointer is null.
  std::optional<analysis::fit::MonteCarloResult> mc;
  if (!options.uncertainty.empty()) {
    analysis::fit::MonteCarloSettings settings;
    settings.replicas = McReplicas(options.uncertainty);
    mc = analysis::fit::MonteCarloErrors(description, result, settings);
  }
  // The fit's own warnings come first, then the reading notes. This has to happen before
  // FitReport, which builds the report from `result`.
  result.warnings.insert(result.warnings.end(), notes.begin(), notes.end());

  const FitReportInput input{description,
                             result,
                             mc ? &*mc : nullptr,
                             run.unit ? UnitSymbol(*run.unit) : "",
                             options.order,
                             options.weights,
                             options.loss};
  ResultReport report = FitReport(input);
  // A reference into the report's own JSON: what the two methods below add to `peaks` is in the
  // report when it is printed.
  nlohmann::ordered_json& peaks = report.json()["peaks"];
  // The returned text serves only the plain report; the JSON has received the same rows through
  // `peaks`.
  const std::string chen =
      options.chen ? AddChenOfFittedPeaks(result, run.chenOptions, input.signalUnit, peaks) : "";
  analysis::InitialRiseOptions riseOptions;
  riseOptions.constants = constants;
  const std::string rise =
      options.initialRise ? AddInitialRiseOfFittedPeaks(result, riseOptions, peaks) : "";
  // The table needs the object and no text, whether or not --json was given.
  if (json) {
    *json = report.json();
    return "";
  }
  // `chen` and `rise` are not appended here, as their rows are already inside the JSON.
  if (options.common.json) return report.Text(true);
  // Each method's block is set off by an empty line, and a method not asked for adds nothing, not
  // even the line break.
  return FitReportText(report, input,
                       (chen.empty() ? "" : "\n" + chen) + (rise.empty() ? "" : "\n" + rise));
}

// The option values read once before any curve, so that a value refused
// is refused for the run (as for one curve), not in every row.
void CheckFitValues(const FitCommandOptions& options) {
  // The results of these calls are dropped; they are made for the exceptions they throw.
  // DescribeFit parses the same texts again for each curve, so an option parsed there should be
  // tried here too.
  if (!options.range.empty()) RangeK(options.range, options.common.celsius);
  if (!options.tm.empty()) PeakTemperaturesK(options.tm, options.common.celsius);
  // "auto" is passed over because PeakCountOf would refuse it.
  if (!options.peaks.empty() && options.peaks != "auto") PeakCountOf(options.peaks);
  FixedParameters(options.fix);
  // A scratch description, there only to receive the loss that ReadLoss writes.
  analysis::fit::FitDescription description;
  ReadLoss(options.loss, description);
  if (!options.beta.empty()) HeatingRateKPerS(options.beta);
  if (!options.area.empty()) PositiveNumber("--area", options.area);
  if (!options.uncertainty.empty()) McReplicas(options.uncertainty);
}

// Checks the values before looking at the files, then chooses between the full report of one curve
// and the table. One curve alone gives the report; several curves, or --table, give the table.
std::string RunFit(const FitCommandOptions& options) {
  CheckFitValues(options);
  const std::vector<CurveSource> sources = options.common.Sources(options.files);
  // Replacing the measured curve by the components would lose it.
  if (!options.components.empty() && IsSameFile(options.components, options.files.front())) {
    // Thrown before a curve is read. Comparing the first file is enough, as --components with
    // several sources is refused further down.
    throw Exception(
        fmt::format(text::kCliOutputIsInput, analysis::QuotableText(options.components)));
  }
  // A single curve with --table takes the other path and becomes a table of one row.
  if (sources.size() == 1 && options.table.empty()) {
    const SourcedCurve read = options.common.ReadCurve(sources.front());
    std::vector<std::string> notes;
    for (const std::string& note : read.notes) notes.push_back(NoteOfSource(sources.front(), note));
    return FitOneCurve(options, read.curve, notes, nullptr);
  }
  // Each curve's fit would replace the same OUT.csv, leaving the components of just one. A single
  // curve with --table is stopped here as well.
  if (!options.components.empty()) {
    throw WordedUsageError(fmt::format(text::kManyCurvesOneOnly, "--components", sources.size()));
  }
  // The fit's own timings differ from run to run; the table stays the same bytes.
  return RunCurveTable(options.common, sources,
                       [&options](const SourcedCurve& read) {
                         // `options` is captured by reference, which holds because RunCurveTable
                         // returns its finished text before RunFit ends. The curves may be
                         // analysed on several threads, so this function must only read the
                         // options.
                         nlohmann::ordered_json json;
                         // With `json` given the returned text is empty and is dropped. No notes
                         // are passed: warnings have no column in the table.
                         FitOneCurve(options, read.curve, {}, &json);
                         return json;
                       },
                       {{"seconds", "cpu_seconds"}, options.table});
}

}  // namespace

void AddFitCommand(CLI::App& app, std::string& output) {
  // Shared ownership is needed because this function returns before the command line is parsed,
  // while CLI11 keeps references to these fields. The callback's copy of the pointer keeps them
  // alive. `output` is held by reference, so the caller's string must outlive the parsing.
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
                      "The curve: a result file, CSV, two columns or an instrument file\n"
                      "(several: one table, a row per curve; or one fit of all with --global)")
      ->required();
  CLI::Option* tm = command->add_option(
      "--tm", options->tm, "T1,T2,...  start peaks at these temperatures (K, or C with --celsius)");
  CLI::Option* peaks = command->add_option(
      "--peaks", options->peaks,
      "N or auto  find N peaks in the curve (default 1); auto: the count with the lowest BIC");
  // The exclusion works both ways in CLI11, so DescribeFit, which looks at --tm first, never
  // passes over a --peaks the user gave.
  tm->excludes(peaks);
  command
      ->add_option("--order", options->order,
                   "1, 2, g (general order, b fitted), otor (R fitted), mixed (alpha fitted),\n"
                   "gauss or expdist (first order, spread of E, sigmaE fitted)")
      ->check(CLI::IsMember(OrderNames()))
      ->capture_default_str();
  command
      ->add_option("--background", options->background,
                   "none, linear, exp or blackbody (c + a*exp(-Eb/kT), Eb in 0.5-4 eV: the\n"
                   "heater's and sample's thermal radiation)")
      ->check(CLI::IsMember(BackgroundNames()))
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
  // There is no IsMember check here, since a scale may follow the name; ReadLoss does the
  // checking.
  command->add_option("--loss", options->loss,
                      "linear, huber, cauchy or absolute (a smooth L1: minimises sum|y - fit|,\n"
                      "the FOM's numerator), optionally :K with the scale in noise sigmas\n"
                      "(default 1.345 huber, 2.385 cauchy, 0.1 absolute)")
      ->capture_default_str();
  CLI::Option* uncertainty = command->add_option(
      "--uncertainty", options->uncertainty,
      "mc=N  also Monte Carlo errors: refit N noisy replicas of the fit (10 to 10000,\n"
      "seeded): median and 95 % interval per parameter");
  CLI::Option* global = command->add_flag(
      "--global", options->global,
      "Fit all FILEs at once: each peak's E, s (and b, R or alpha) shared, Im per file, Tm from each\n"
      "file's heating rate (its header, or --beta R1,R2,... one per file in order)");
  // GlobalFitOptions has no field for these, so taken together with --global they would be ignored
  // without a word. excludes looks an option up by its name, so this loop must come after the
  // options are added.
  for (const char* other : {"--fix", "--weights", "--loss", "--components",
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
  AddTableOption(*command, options->table)->excludes(global);
  AddCurveOptions(*command, options->common);
  // Runs once the command line has been parsed, when the fields hold their final values.
  // Exceptions thrown in it pass on to whoever started the parsing.
  command->callback([&output, options] {
    if (options->global) {
      // The values follow the order of the struct's fields: no start temperatures and one peak,
      // both replaced below when --tm or --peaks is given. Here --beta may list one rate per file,
      // where RunFit reads it as a single rate.
      GlobalFitOptions global{options->files,
                              {},
                              1,
                              OrderNamed(options->order),
                              BackgroundNamed(options->background),
                              options->beta,
                              options->common};
      if (!options->tm.empty()) {
        global.startTemperaturesK = PeakTemperaturesK(options->tm, options->common.celsius);
      } else if (!options->peaks.empty()) {
        // PeakCountOf would refuse "auto" too, but as a bad number; this message says that the
        // global fit does not offer it.
        if (options->peaks == "auto") throw OptionValueError(text::kFitGlobalNoAutoPeaks);
        global.peakCount = PeakCountOf(options->peaks);
      }
      output = RunGlobalFit(global);
      return;
    }
    output = RunFit(*options);
  });
}

}  // namespace tsc::cli
