// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli initial-rise FILE: the activation energy from the rising edge.
#include <fmt/format.h>

#include <memory>
#include <string>

#include "analysis/common/message_fill.h"
#include "text/cli_texts.h"
#include "tools/cli/usage_errors.h"

#include "analysis/methods/initial_rise.h"
#include "core/errors.h"
#include "tools/cli/common_options.h"
#include "tools/cli/initial_rise_report.h"
#include "tools/cli/option_values.h"
#include "tools/cli/result_report.h"
#include "tools/cli/subcommands.h"

namespace tsc::cli {
namespace {

struct InitialRiseCommandOptions {
  std::string file;
  std::string fraction;
  std::string range;
  CommonOptions common;
};

std::string RunInitialRise(const InitialRiseCommandOptions& options) {
  analysis::InitialRiseOptions riseOptions;
  riseOptions.constants = options.common.Constants();
  if (!options.fraction.empty()) {
    riseOptions.fractionOfPeak = FiniteNumber("--fraction", options.fraction);
    // Outside (0, 1] the option itself is wrong (exit code 2), whatever the curve.
    if (!(riseOptions.fractionOfPeak > 0 && riseOptions.fractionOfPeak <= 1))
      throw OptionValueError(
          fmt::format(text::kCliBadFraction, analysis::QuotableText(options.fraction)));
  }
  if (!options.range.empty()) riseOptions.rangeK = RangeK(options.range, options.common.celsius);
  // The options first: a wrong one is a usage error even beside a bad file.
  const analysis::MeasuredCurve curve = options.common.ReadCurve(options.file);

  ResultReport report;
  if (const auto refusal = AddInitialRiseRows(curve.temperaturesK, curve.signal, riseOptions, report)) {
    throw Exception(*refusal);
  }
  return report.Text(options.common.json);
}

}  // namespace

void AddInitialRiseCommand(CLI::App& app, std::string& output) {
  auto options = std::make_shared<InitialRiseCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "initial-rise", "Activation energy from the rising edge: ln I against 1/T (E +- sigma)");
  command->footer(
      "By default the fit takes the points from the first one above the noise up to\n"
      "the fraction F of the peak, on the rising side; --range takes exactly the points\n"
      "from Ta to Tb. At least 4 points with a positive signal are needed.");
  command->add_option("FILE", options->file, "The curve: a result file, CSV or two columns")
      ->required()
      ->type_name("");
  auto* fraction = command->add_option(
      "--fraction", options->fraction, "Highest signal used, as a fraction of Im (default 0.1)");
  fraction->type_name("F");
  auto* range = command->add_option("--range", options->range, "Fit the points from Ta to Tb");
  range->type_name("Ta:Tb");
  fraction->excludes(range);
  range->excludes(fraction);
  AddCurveOptions(*command, options->common);
  command->callback([&output, options] { output = RunInitialRise(*options); });
}

}  // namespace tsc::cli
