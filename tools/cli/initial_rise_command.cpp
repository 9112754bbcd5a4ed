// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli initial-rise FILE: the activation energy from the rising edge.
#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/common/message_fill.h"
#include "text/cli_texts.h"
#include "tools/cli/usage_errors.h"

#include "analysis/methods/initial_rise.h"
#include "core/errors.h"
#include "tools/cli/common_options.h"
#include "tools/cli/curve_table.h"
#include "tools/cli/initial_rise_report.h"
#include "tools/cli/option_values.h"
#include "tools/cli/result_report.h"
#include "tools/cli/subcommands.h"

namespace tsc::cli {
namespace {

// Fits the activation energy to the rising edge of one or more curves. RunInitialRise checks the
// option values first, then reads a single curve into a full report or hands several to
// RunCurveTable, which takes one JSON result per curve. Both paths build their result with
// InitialRiseReport, so a curve is treated alike in either. A bad option and a refused curve are
// thrown as different exceptions.
struct InitialRiseCommandOptions {
  std::vector<std::string> files;
  std::string table;
  std::string fraction;
  std::string range;
  CommonOptions common;
};

// --fraction read: outside (0, 1] the option itself is wrong (exit code 2),
// whatever the curve.
double FractionOf(const std::string& text) {
  const double fraction = FiniteNumber("--fraction", text);
  // The range test is negated so that a NaN would fail it too. 1 passes; 0 and 1.5 do not.
  if (!(fraction > 0 && fraction <= 1))
    throw OptionValueError(fmt::format(text::kCliBadFraction, analysis::QuotableText(text)));
  return fraction;
}

// One curve's report; throws tsc::Exception when it is refused.
ResultReport InitialRiseReport(const InitialRiseCommandOptions& options,
                               const analysis::MeasuredCurve& curve) {
  analysis::InitialRiseOptions riseOptions;
  riseOptions.constants = options.common.Constants();
  // An empty string means that the option was not given, and the default in InitialRiseOptions
  // then stays.
  if (!options.fraction.empty()) riseOptions.fractionOfPeak = FractionOf(options.fraction);
  if (!options.range.empty()) riseOptions.rangeK = RangeK(options.range, options.common.celsius);

  ResultReport report;
  // The returned value is the reason for a refusal; without one, the rows have been written into
  // `report`.
  if (const auto refusal = AddInitialRiseRows(curve.temperaturesK, curve.signal, riseOptions, report)) {
    throw Exception(*refusal);
  }
  return report;
}

std::string RunInitialRise(const InitialRiseCommandOptions& options) {
  // Values refused here, once, rather than in every row.
  if (!options.fraction.empty()) FractionOf(options.fraction);
  // The result is dropped: the call is made for its check, and InitialRiseReport reads the text
  // again for each curve.
  if (!options.range.empty()) RangeK(options.range, options.common.celsius);
  const std::vector<CurveSource> sources = options.common.Sources(options.files);
  // A single curve still goes to the table when --table is given.
  if (sources.size() == 1 && options.table.empty()) {
    const SourcedCurve read = options.common.ReadCurve(sources.front());
    ResultReport report = InitialRiseReport(options, read.curve);
    // Notes from reading the file are added after the analysis, so they follow its own warnings.
    for (const std::string& note : read.notes) report.AddWarning(NoteOfSource(sources.front(), note));
    return report.Text(options.common.json);
  }
  // The lambda refers to `options`, which stays alive for the whole of this call.
  return RunCurveTable(options.common, sources,
                       [&options](const SourcedCurve& read) {
                         return InitialRiseReport(options, read.curve).json();
                       },
                       {{}, options.table});
}

}  // namespace

void AddInitialRiseCommand(CLI::App& app, std::string& output) {
  // Shared with the callback, which runs after this function has returned and needs the parsed
  // values.
  auto options = std::make_shared<InitialRiseCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "initial-rise", "Activation energy from the rising edge: ln I against 1/T (E +- sigma)");
  command->footer(
      "By default the fit takes the points from the first one above the noise up to\n"
      "the fraction F of the peak, on the rising side; --range takes exactly the points\n"
      "from Ta to Tb. At least 4 points with a positive signal are needed.");
  command
      ->add_option("FILE", options->files,
                   "The curve: a result file, CSV, two columns or an instrument file (several:\n"
                   "one table, a row per curve)")
      ->required()
      ->type_name("");
  auto* fraction = command->add_option(
      "--fraction", options->fraction, "Highest signal used, as a fraction of Im (default 0.1)");
  fraction->type_name("F");
  auto* range = command->add_option("--range", options->range, "Fit the points from Ta to Tb");
  range->type_name("Ta:Tb");
  // Giving both options is a usage error, so at most one of them reaches InitialRiseReport.
  fraction->excludes(range);
  range->excludes(fraction);
  AddTableOption(*command, options->table);
  AddCurveOptions(*command, options->common);
  command->callback([&output, options] { output = RunInitialRise(*options); });
}

}  // namespace tsc::cli
