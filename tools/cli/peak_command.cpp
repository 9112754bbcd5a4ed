// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli peak FILE: the peak's characteristics, Chen's energies and the
// order its shape suggests.
#include <memory>
#include <optional>
#include <string>

#include "analysis/methods/peak_characteristics.h"
#include "core/errors.h"
#include "text/cli_texts.h"
#include "tools/cli/common_options.h"
#include "tools/cli/option_values.h"
#include "tools/cli/peak_report.h"
#include "tools/cli/result_report.h"
#include "tools/cli/subcommands.h"

namespace tsc::cli {
namespace {

// Computes the report of one peak from a measured curve and the values typed beside it. The parser
// fills this struct, which AddPeakCommand shares with the subcommand's callback, and the callback
// passes it to RunPeak. RunPeak checks the typed values, reads the curve, merges both into
// analysis::PeakOptions and lets AddPeakRows do the analysis and fill a ResultReport. An empty
// string here means the option was not given. Refusals leave as exceptions, so `output` is
// assigned only after a complete run.
struct PeakCommandOptions {
  std::string file;
  std::string range;
  bool background = false;
  std::string beta;
  std::string unit;
  std::string area;
  CommonOptions common;
};

std::string RunPeak(const PeakCommandOptions& options) {
  // The options' values before the curve: a wrong one is a usage error even
  // beside a file that cannot be read.
  if (!options.range.empty()) RangeK(options.range, options.common.celsius);
  // The returned rate is dropped: this call is here for its exception, and the value is read again
  // below once the curve is known.
  if (!options.beta.empty()) HeatingRateKPerS(options.beta);
  if (!options.area.empty()) PositiveNumber("--area", options.area);
  const analysis::MeasuredCurve curve = options.common.ReadCurve(options.file);
  const analysis::PhysicalConstants constants = options.common.Constants();

  analysis::PeakOptions peakOptions;
  peakOptions.constants = constants;
  peakOptions.subtractLinearBackground = options.background;
  if (!options.range.empty()) peakOptions.rangeK = RangeK(options.range, options.common.celsius);
  // A typed rate wins over the file's: "--beta 2" gives 2/60 K/s whatever the header says. Without
  // either the rate stays empty, and the peak is still analysed unless --area asks for it.
  peakOptions.heatingRateKPerS =
      options.beta.empty() ? curve.HeatingRateKPerS() : HeatingRateKPerS(options.beta);
  std::optional<UnitRow> unit = curve.currentUnit;
  // The parser has already limited --unit to the names in UnitNames, so UnitNamed gets a name from
  // that list.
  if (!options.unit.empty()) unit = UnitNamed(options.unit);
  if (!options.area.empty()) {
    peakOptions.electrodeAreaMm2 = PositiveNumber("--area", options.area);
    // Charge is area/beta in amperes, so --area needs a unit to scale the signal and a rate to
    // divide by. Both tests must follow the merging above, since either value may come from the
    // file instead of an option.
    if (!unit) throw Exception(text::kCliAreaNeedsUnit);
    if (!peakOptions.heatingRateKPerS) throw Exception(text::kCliAreaNeedsRate);
  }
  if (unit) peakOptions.currentUnitFactor = unit->factor;

  ResultReport report;
  // A refusal becomes an exception here, so no partly filled report is printed. Without a unit the
  // signal's rows get an empty unit text.
  if (auto refusal = AddPeakRows(curve.temperaturesK, curve.signal, peakOptions,
                                 unit ? UnitSymbol(*unit) : "", report)) {
    throw Exception(*refusal);
  }
  return report.Text(options.common.json);
}

}  // namespace

void AddPeakCommand(CLI::App& app, std::string& output) {
  // The callback runs while the command line is parsed, after this function has returned. It
  // therefore holds its own copy of the shared pointer, which keeps the strings the options are
  // bound to alive.
  auto options = std::make_shared<PeakCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "peak", "Peak characteristics of a measured curve, Chen's energies and the order");
  command->footer(
      "Tm and Im come from a local fit around the highest point, T1 and T2 (half maximum)\n"
      "by interpolation. Chen's energies use the coefficients for the curve's mu_g; s needs\n"
      "the heating rate. The charge Q = area/beta and Nt = Q/(qS) need --area, the current\n"
      "unit and the heating rate. A result file of the calculator gives its heating rate\n"
      "and current unit itself. A peak needs two samples above half maximum on each side\n"
      "of its top (a lone spike, an alternating signal or noise is refused); a signal that\n"
      "rises above half maximum again outside T1..T2 gives a warning.");
  command->add_option("FILE", options->file, "The curve: a result file, CSV or two columns")
      ->required()
      ->type_name("");
  command
      ->add_option("--range", options->range,
                   "Use only the points from Ta to Tb (one peak of several)")
      ->type_name("Ta:Tb");
  command->add_flag("--background", options->background,
                    "Subtract the straight line through the first and last point used");
  command
      ->add_option("--beta", options->beta,
                   "Heating rate: K/min, or with its unit (2K/min, 1K/s); default: the file's")
      ->type_name("R");
  command
      ->add_option("--unit", options->unit,
                   "Unit of the file's current: A, mA, uA, nA or pA; default: the file's")
      ->type_name("U")
      ->check(CLI::IsMember(UnitNames()));
  command->add_option("--area", options->area, "Electrode area in mm2: adds charge and Nt")
      ->type_name("S");
  AddCurveOptions(*command, options->common);
  // `output` is captured by reference, so the caller's string must outlive the parsing.
  command->callback([&output, options] { output = RunPeak(*options); });
}

}  // namespace tsc::cli
