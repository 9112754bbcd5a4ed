// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli tsdc FILE...: relaxation times of depolarization currents by the
// Bucci–Fieschi method, Arrhenius and Eyring parameters, the released charge
// and, for a thermal-windowing series, the compensation law.
#include <fmt/format.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/fit/background_models.h"
#include "analysis/common/message_fill.h"
#include "analysis/common/parallel_for.h"
#include "analysis/common/value_text.h"
#include "analysis/files/curve_file.h"
#include "analysis/tsdc/bucci_fieschi.h"
#include "analysis/tsdc/compensation.h"
#include "analysis/tsdc/debye_fit.h"
#include "analysis/tsdc/polarization_header.h"
#include "core/errors.h"
#include "core/replace_file.h"
#include "core/units.h"
#include "text/cli_texts.h"
#include "text/many_curves_texts.h"
#include "text/tsdc_texts.h"
#include "tools/cli/common_options.h"
#include "tools/cli/option_values.h"
#include "tools/cli/result_report.h"
#include "tools/cli/usage_errors.h"
#include "tools/cli/subcommands.h"

namespace tsc::cli {
namespace {

using analysis::fit::BackgroundKind;
namespace tsdc = analysis::tsdc;

// Analyses depolarization curves and returns the whole report as one string, a table or JSON.
// AddTsdcCommand binds the options to a shared struct, and its callback hands them to RunTsdc,
// which checks them, runs AnalyseCurve on the files in parallel, optionally writes the tau table,
// and fits the compensation law when there are enough curves. Each curve's results travel in a
// CurveOutcome, which the CSV, the table rows and the JSON all read. The worker threads share the
// options read-only and write separate outcomes, and a failure in one curve ends the run before
// anything is written.
struct TsdcCommandOptions {
  std::vector<std::string> files;
  // This and the other values are kept as typed and turned into numbers when the command runs; an
  // empty string means the option was not given.
  std::string beta;
  std::string range;
  std::string area;
  std::string field;
  std::string voltage;
  std::string thickness;
  std::string tp;
  std::string tauTable;
  std::string background = "none";
  std::string unit;
  std::string tail = "line";
  bool distribution = false;
  CommonOptions common;
};

// What one curve gave.
struct CurveOutcome {
  std::string error;  // Japanese, with the file's name; empty when analysed
  // In kelvin; empty when neither --tp nor the file gives a polarization temperature, which is not
  // an error.
  std::optional<double> tpK;
  double rateKPerS = 0;
  // True when neither the file nor --unit names the current's unit, so the signal was taken as
  // amperes.
  bool unitAssumed = false;
  // Computed from the signal after any background was subtracted, whereas the two fits below work
  // on the signal as read.
  tsdc::BucciResult bucci;
  tsdc::DebyeFit debye;
  // Present only with --distribution; a fit that was tried and failed is present with `usable`
  // false.
  std::optional<tsdc::DebyeFit> spread;
};

std::optional<double> TpFromFile(const std::string& path, bool celsius) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  // Reads at most this many bytes in one go into a buffer of the full size.
  text.resize(analysis::kMaxCurveFileBytes);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Cuts the buffer to what was really read. A file that cannot be opened gives a count of zero
  // and so an empty text.
  text.resize(static_cast<std::size_t>(in.gcount()));
  const auto tp = tsdc::PolarizationTemperature(text);
  if (!tp) return std::nullopt;
  // The number in the file is taken to be on the same scale as its temperatures: under --celsius,
  // 127 becomes 127 + kZeroCelsiusK.
  return celsius ? *tp + kZeroCelsiusK : *tp;
}

// None for a name not listed (CLI11 refuses those first).
BackgroundKind BackgroundNamed(const std::string& name) {
  return analysis::fit::BackgroundKindOfCliName(name).value_or(BackgroundKind::kNone);
}

// Runs on several threads at once, so it only reads `options` and builds its own result. Anything
// that makes the curve unusable is thrown as an Exception, which RunTsdc stores beside the curve's
// index.
CurveOutcome AnalyseCurve(const TsdcCommandOptions& options, const std::string& file,
                          std::optional<double> rateKPerS, std::optional<double> tpK) {
  CurveOutcome out;
  // One curve a file: a curve file, or the one record --record names.
  const std::vector<CurveSource> sources = options.common.Sources({file});
  if (sources.size() != 1)
    throw Exception(fmt::format(text::kTsdcOneCurveAFile, file, sources.size()));
  const analysis::MeasuredCurve curve = options.common.ReadCurve(sources.front()).curve;
  // A rate from --beta wins over the one the file states; a curve with neither is refused, as both
  // the fits and the Bucci method need it.
  const auto rate = rateKPerS ? rateKPerS : curve.HeatingRateKPerS();
  if (!rate) throw Exception(fmt::format(text::kCliNoHeatingRate, file));
  out.rateKPerS = *rate;
  // A value from --tp is already in kelvin here; the file is searched only without one.
  out.tpK = tpK ? tpK : TpFromFile(file, options.common.celsius);
  std::optional<UnitRow> unit = curve.currentUnit;
  // --unit overrides the unit found in the file.
  if (!options.unit.empty()) unit = UnitNamed(options.unit);
  out.unitAssumed = !unit;
  // `factor` counts units per ampere, so a factor of 1e9 gives 1e-9 A per unit.
  const double amperePerUnit = unit ? 1.0 / unit->factor : 1.0;
  const analysis::PhysicalConstants constants = options.common.Constants();
  std::optional<analysis::TemperatureRange> range;
  if (!options.range.empty()) range = RangeK(options.range, options.common.celsius);

  tsdc::DebyeFitOptions fitOptions;
  fitOptions.heatingRateKPerS = *rate;
  // The same limits go to the fits here and to the Bucci line further down; without --range both
  // keep the defaults of their option structs.
  if (range) {
    fitOptions.rangeLowK = range->lowK;
    fitOptions.rangeHighK = range->highK;
  }
  fitOptions.background = BackgroundNamed(options.background);
  fitOptions.constants = constants;
  // Runs even when no background is asked for, as its E and tau0 are reported beside the Bucci
  // values. A failure is then only a note; it ends the analysis only when the background is
  // needed.
  out.debye = tsdc::FitDebye(curve.temperaturesK, curve.signal, fitOptions);
  // A copy, because the fit with a spread of energies below still needs the signal with its
  // background.
  std::vector<double> signal = curve.signal;
  if (fitOptions.background != BackgroundKind::kNone) {
    // The background comes from the fit; without it there is none to take off.
    if (!out.debye.usable) {
      throw Exception(fmt::format(text::kCliFileMessage, file,
                                  fmt::format(text::kCliTsdcFitFailed, out.debye.message)));
    }
    // The fit's background is read by the same index as the signal, so it has to hold a value for
    // each point of the curve.
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] -= out.debye.background[i];
  }
  if (options.distribution) {
    // Copies the single-Debye options, background kind included, and changes only the model. This
    // fit gets the original signal and handles its background itself, so nothing is subtracted
    // twice.
    tsdc::DebyeFitOptions spreadOptions = fitOptions;
    spreadOptions.kind = tsdc::DebyeFitKind::kGaussianSpread;
    out.spread = tsdc::FitDebye(curve.temperaturesK, curve.signal, spreadOptions);
  }

  tsdc::BucciOptions bucciOptions;
  bucciOptions.heatingRateKPerS = *rate;
  if (range) {
    bucciOptions.rangeLowK = range->lowK;
    bucciOptions.rangeHighK = range->highK;
  }
  // The unit cancels in tau = Q/I, but the released charge in coulombs, and with it P0 and
  // delta-epsilon, depends on it.
  bucciOptions.amperePerUnit = amperePerUnit;
  // Every value but "none" means the line; the option's check admits only "line" and "none".
  bucciOptions.tail = options.tail == "none" ? tsdc::TailKind::kNeglected : tsdc::TailKind::kFromLine;
  bucciOptions.constants = constants;
  out.bucci = tsdc::BucciFieschi(curve.temperaturesK, signal, bucciOptions);
  // Unlike a failed fit, a failed Bucci analysis refuses the curve, since the main rows, the tau
  // table and the compensation law all come from it.
  if (!out.bucci.status.ok) {
    throw Exception(fmt::format(text::kCliFileMessage, file, out.bucci.status.message));
  }
  return out;
}

// The polarizing field in V/m, when given.
std::optional<double> FieldVPerM(const TsdcCommandOptions& options) {
  if (!options.field.empty()) return PositiveNumber("--field", options.field);
  if (!options.voltage.empty()) {
    // 1000 V over 1e-4 m gives 1e7 V/m. The thickness is present whenever the voltage is, because
    // AddTsdcCommand makes each option need the other.
    return PositiveNumber("--voltage", options.voltage) /
           PositiveNumber("--thickness", options.thickness);
  }
  return std::nullopt;
}

// `spread` selects the key names: E and E_sigma for the single relaxation, E0 and E0_sigma plus
// the width sigma_E for the Gaussian one.
nlohmann::ordered_json FitJson(const tsdc::DebyeFit& fit, bool spread) {
  // A failed fit becomes an object with only "error", so a script can test for that key before
  // reading numbers.
  if (!fit.usable) return {{"error", fit.message}};
  nlohmann::ordered_json json;
  json[spread ? "E0" : "E"] = fit.energyEv;
  // The errors are optional: a key that is absent means the fit gave no error, not an error of
  // zero.
  if (fit.energySigmaEv) json[spread ? "E0_sigma" : "E_sigma"] = *fit.energySigmaEv;
  if (spread && fit.widthEv) json["sigma_E"] = *fit.widthEv;
  if (spread && fit.widthSigmaEv) json["sigma_E_sigma"] = *fit.widthSigmaEv;
  json["tau0"] = fit.tau0S;
  json["log10_tau0"] = fit.log10Tau0;
  if (fit.log10Tau0Sigma) json["log10_tau0_sigma"] = *fit.log10Tau0Sigma;
  json["Tm"] = fit.tmK;
  return json;
}

// Notes of one curve: the library's, the fits' failures, the assumed unit.
std::vector<std::string> NotesOf(const CurveOutcome& c) {
  // Both the table and the JSON take their notes from here, so the two forms of output carry the
  // same ones.
  std::vector<std::string> notes = c.bucci.notes;
  if (c.unitAssumed) notes.push_back(text::kTsdcNoUnitNote);
  if (!c.debye.usable) notes.push_back(fmt::format(text::kCliTsdcFitFailed, c.debye.message));
  if (c.spread && !c.spread->usable) {
    notes.push_back(fmt::format(text::kCliTsdcDistFailed, c.spread->message));
  }
  if (c.spread && c.spread->usable && c.spread->widthEv) {
    const double width = *c.spread->widthEv;
    // Without an error the first test below only asks for a width above zero, and the 1 % limit
    // decides.
    const double sigma = c.spread->widthSigmaEv.value_or(0);
    // A width well above its error and above 1 % of E: the peak is broader
    // than one relaxation.
    if (width > 3 * sigma && width > 0.01 * c.spread->energyEv) {
      notes.push_back(fmt::format(text::kCliTsdcDistBroadNote, TableNumber(width)));
    }
  }
  return notes;
}

// One row per point, curve after curve in the order of the command line. The order of the cells
// has to match the header line.
std::string TauTableCsv(const std::vector<CurveOutcome>& curves) {
  std::string csv = "curve,T_K,signal,Q_C,tau_s,ln_tau,in_range\n";
  for (std::size_t i = 0; i < curves.size(); ++i) {
    // Points outside the line's range are written too and marked 0 in the last column, so the
    // whole Bucci plot can be redrawn from the file.
    for (const tsdc::RelaxationPoint& p : curves[i].bucci.table) {
      csv += std::to_string(i + 1) + "," + analysis::ExactText(p.temperatureK) + "," +
             analysis::ExactText(p.signal) + "," + analysis::ExactText(p.remainingChargeC) + "," +
             analysis::ExactText(p.tauS) + "," + analysis::ExactText(std::log(p.tauS)) + "," +
             (p.inRange ? "1" : "0") + "\n";
    }
  }
  return csv;
}

// Fills the report printed for a single curve as a table. The JSON output does not come from this
// report but from CurveJson, so a quantity added here has to be added there as well.
void AddCurveRows(ResultReport& report, const CurveOutcome& c, std::optional<double> areaMm2,
                  std::optional<double> fieldVPerM, const analysis::PhysicalConstants& constants) {
  const tsdc::BucciResult& b = c.bucci;
  if (c.tpK) report.AddNumber("Tp", *c.tpK, "K", text::kCliTsdcRowTp);
  report.AddNumber("Tm", b.peakTemperatureK, "K", text::kCliTsdcRowPeak);
  report.AddWithError("E", "E_sigma", b.arrhenius.energyEv, b.arrhenius.energySigmaEv, "eV",
                      text::kCliTsdcRowEnergy);
  report.AddNumber("tau0", b.arrhenius.tau0S, "s", text::kCliTsdcRowTau0);
  report.AddWithError("log10_tau0", "log10_tau0_sigma", b.arrhenius.log10Tau0,
                      b.arrhenius.log10Tau0Sigma, "", text::kCliTsdcRowLogTau0);
  report.AddNumber("r2", b.arrhenius.line.r2, "", text::kCliTsdcRowR2);
  report.AddWithError("delta_H", "delta_H_sigma", b.eyring.enthalpyEv, b.eyring.enthalpySigmaEv,
                      "eV", text::kCliTsdcRowEnthalpy);
  report.AddWithError("delta_H_kJ_per_mol", "delta_H_kJ_per_mol_sigma", b.eyring.enthalpyKJPerMol,
                      b.eyring.enthalpySigmaKJPerMol, "kJ/mol", text::kCliTsdcRowEnthalpy);
  report.AddWithError("delta_S", "delta_S_sigma", b.eyring.entropyJPerMolK,
                      b.eyring.entropySigmaJPerMolK, "J/(mol K)", text::kCliTsdcRowEntropy);
  report.AddNumber("eyring_r2", b.eyring.line.r2, "", text::kCliTsdcRowEyringR2);
  // Written as "low:high", the form --range takes, but in kelvin even under --celsius.
  report.AddTableRow("range", TableNumber(b.rangeLowK) + ":" + TableNumber(b.rangeHighK), "K",
                     text::kCliTsdcRowRange);
  report.AddTableRow("points", std::to_string(b.pointCount), "", text::kCliTsdcRowPoints);
  report.AddNumber("charge", b.chargeC, "C", text::kCliTsdcRowCharge);
  if (areaMm2) {
    // mm2 to m2: 2e-9 C released from 100 mm2, which is 1e-4 m2, gives P0 = 2e-5 C/m2.
    const double p0 = b.chargeC / (*areaMm2 * 1e-6);
    report.AddNumber("P0", p0, "C/m2", text::kCliTsdcRowPolarization);
    // Nested under the area because it needs P0. With P0 = 2e-5 C/m2 and a field of 1e6 V/m the
    // result is about 2.26.
    if (fieldVPerM) {
      report.AddNumber("delta_epsilon", p0 / (constants.vacuumPermittivityFPerM * *fieldVPerM), "",
                       text::kCliTsdcRowPermittivity);
    }
  }
  // The rows of a failed fit are left out; the reason appears among the warnings added at the end.
  if (c.debye.usable) {
    report.AddWithError("fit_E", "fit_E_sigma", c.debye.energyEv, c.debye.energySigmaEv, "eV",
                        text::kCliTsdcRowFitEnergy);
    report.AddNumber("fit_tau0", c.debye.tau0S, "s", text::kCliTsdcRowFitTau0);
  }
  if (c.spread && c.spread->usable) {
    report.AddWithError("E0", "E0_sigma", c.spread->energyEv, c.spread->energySigmaEv, "eV",
                        text::kCliTsdcRowDistEnergy);
    if (c.spread->widthEv) {
      report.AddWithError("sigma_E", "sigma_E_sigma", *c.spread->widthEv, c.spread->widthSigmaEv,
                          "eV", text::kCliTsdcRowDistWidth);
    }
    report.AddNumber("dist_tau0", c.spread->tau0S, "s", text::kCliTsdcRowDistTau0);
  }
  for (const std::string& note : NotesOf(c)) report.AddWarning(note);
}

// Values go in unrounded. An optional quantity is treated in one of two ways: Tp is always there,
// null when unknown, while P0, delta_epsilon and distribution are left out when they do not apply.
nlohmann::ordered_json CurveJson(const std::string& file, const CurveOutcome& c,
                                 std::optional<double> areaMm2, std::optional<double> fieldVPerM,
                                 const analysis::PhysicalConstants& constants) {
  const tsdc::BucciResult& b = c.bucci;
  // A file name can be any bytes, but a JSON string has to be UTF-8.
  nlohmann::ordered_json json = {{"file", Utf8Text(file)}};
  json["Tp"] = c.tpK ? nlohmann::ordered_json(*c.tpK) : nlohmann::ordered_json(nullptr);
  json["beta_K_per_s"] = c.rateKPerS;
  json["Tm"] = b.peakTemperatureK;
  json["E"] = b.arrhenius.energyEv;
  json["E_sigma"] = b.arrhenius.energySigmaEv;
  json["tau0"] = b.arrhenius.tau0S;
  json["log10_tau0"] = b.arrhenius.log10Tau0;
  json["log10_tau0_sigma"] = b.arrhenius.log10Tau0Sigma;
  json["r2"] = b.arrhenius.line.r2;
  json["delta_H"] = b.eyring.enthalpyEv;
  json["delta_H_sigma"] = b.eyring.enthalpySigmaEv;
  json["delta_H_kJ_per_mol"] = b.eyring.enthalpyKJPerMol;
  json["delta_S"] = b.eyring.entropyJPerMolK;
  json["delta_S_sigma"] = b.eyring.entropySigmaJPerMolK;
  json["eyring_r2"] = b.eyring.line.r2;
  json["charge"] = b.chargeC;
  json["tail_charge"] = b.tailChargeC;
  json["tail_estimated"] = b.tailEstimated;
  if (areaMm2) {
    const double p0 = b.chargeC / (*areaMm2 * 1e-6);
    json["P0"] = p0;
    if (fieldVPerM) json["delta_epsilon"] = p0 / (constants.vacuumPermittivityFPerM * *fieldVPerM);
  }
  // Two numbers in braces make an array, [low, high]; a string in first place would risk being
  // read as a key.
  json["range"] = {b.rangeLowK, b.rangeHighK};
  json["range_chosen"] = b.rangeChosen;
  json["points"] = b.pointCount;
  // Always present, possibly as an error object, since this fit is run for every curve.
  json["debye_fit"] = FitJson(c.debye, false);
  if (c.spread) json["distribution"] = FitJson(*c.spread, true);
  // An empty array when there are no notes, so the key can be read without a test.
  json["notes"] = NotesOf(c);
  return json;
}

// Text too wide for its column is neither cut nor joined to the next cell: it gets one space and
// shifts the rest of its line. "σE [eV]" takes 7 columns, so a width of 13 adds 6 spaces, though
// its byte length is 8.
std::string Padded(const std::string& text, std::size_t width) {
  const std::size_t columns = DisplayColumns(text);
  return text + std::string(columns < width ? width - columns : 1, ' ');
}

std::string RunTsdc(const TsdcCommandOptions& options) {
  const std::size_t count = options.files.size();
  // Checked before any work, so that writing the table can never replace one of the curves being
  // analysed.
  if (!options.tauTable.empty()) {
    for (const std::string& file : options.files) {
      if (IsSameFile(options.tauTable, file)) {
        throw Exception(
            fmt::format(text::kCliOutputIsInput, analysis::QuotableText(options.tauTable)));
      }
    }
  }
  // One rate for every file, or one per file.
  std::vector<double> rates;
  if (!options.beta.empty()) {
    rates = HeatingRatesKPerS(options.beta);
    // With three files, a single rate is repeated three times and three rates are used as they
    // are; any other number goes to HeatingRatesPerFile together with the count.
    if (rates.size() == 1) rates.assign(count, rates.front());
    rates = rates.size() == count ? rates : HeatingRatesPerFile(options.beta, count);
  }
  std::vector<double> tps;
  if (!options.tp.empty()) {
    // Unlike --beta, one value is not spread over all the files: two values for three files are
    // refused below.
    for (std::string_view item : SplitAt(options.tp, ',')) {
      const double value = FiniteNumber("--tp", std::string(item));
      tps.push_back(options.common.celsius ? value + kZeroCelsiusK : value);
    }
    if (tps.size() != count) {
      throw OptionValueError(fmt::format(text::kCliTsdcTpCount, tps.size(), count));
    }
  }
  std::optional<double> areaMm2;
  if (!options.area.empty()) areaMm2 = PositiveNumber("--area", options.area);
  const std::optional<double> field = FieldVPerM(options);
  // The field serves only to turn P0 into delta-epsilon, and P0 needs the electrode area.
  if (field && !areaMm2) throw OptionValueError(text::kCliTsdcFieldNeedsArea);
  // The result is dropped, as AnalyseCurve parses the range again for each curve. Parsing it here
  // lets a malformed range be refused up front, outside the worker threads.
  if (!options.range.empty()) (void)RangeK(options.range, options.common.celsius);
  const analysis::PhysicalConstants constants = options.common.Constants();

  // Each curve alone; the first failure in file order is the one reported,
  // whatever the threads' order.
  std::vector<CurveOutcome> curves(count);
  analysis::ParallelFor(count, options.common.Jobs(), [&](std::size_t i) {
    try {
      curves[i] = AnalyseCurve(options, options.files[i],
                               rates.empty() ? std::nullopt : std::optional<double>(rates[i]),
                               tps.empty() ? std::nullopt : std::optional<double>(tps[i]));
    } catch (const Exception& error) {
      // Kept as text in the curve's own slot, so that the other curves can still finish and the
      // choice of error does not depend on timing.
      curves[i].error = error.Message();
    }
  });
  for (const CurveOutcome& c : curves) {
    if (!c.error.empty()) throw Exception(c.error);
  }

  // Written only after all the curves have succeeded. The compensation fit comes later, and its
  // failure does not hold the table back.
  if (!options.tauTable.empty()) ReplaceFile(options.tauTable, TauTableCsv(curves), &::write);

  // Stays empty with too few curves, in which case the output does not mention the law; a fit that
  // was tried and failed is reported instead.
  std::optional<tsdc::CompensationResult> compensation;
  if (count >= tsdc::kMinCompensationCurves) {
    std::vector<tsdc::CompensationPoint> points;
    for (const CurveOutcome& c : curves) {
      // One point per curve in file order, so an index in the fit's result is also the index of a
      // curve. The values are the Bucci line's, not those of the Debye fit.
      points.push_back({c.bucci.arrhenius.energyEv, c.bucci.arrhenius.log10Tau0});
    }
    compensation = tsdc::FitCompensation(points, constants);
  }

  if (options.common.json) {
    nlohmann::ordered_json json;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < count; ++i) {
      list.push_back(CurveJson(options.files[i], curves[i], areaMm2, field, constants));
    }
    // A list even for a single file, so scripts find the same structure whatever the number of
    // curves.
    json["curves"] = list;
    if (compensation) {
      const tsdc::CompensationResult& r = *compensation;
      // A failed compensation fit becomes an entry of its own instead of an exception, as the
      // curves' own results remain valid.
      if (!r.status.ok) {
        json["compensation"] = {{"error", r.status.message}};
      } else {
        nlohmann::ordered_json used = nlohmann::ordered_json::array();
        nlohmann::ordered_json residuals = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < r.follows.size(); ++i) {
          // Numbers start at 1 as in the table: flags true, false, true give [1, 3]. The residuals
          // are listed for all the curves, including those the fit left out.
          if (r.follows[i]) used.push_back(i + 1);
          residuals.push_back(r.residualDecades[i]);
        }
        json["compensation"] = {{"Tc", r.tcK},
                                {"Tc_sigma", r.tcSigmaK},
                                {"tau_c", r.tauCS},
                                {"log10_tau_c", r.log10TauC},
                                {"log10_tau_c_sigma", r.log10TauCSigma},
                                {"r2", r.r2},
                                {"curves_used", used},
                                {"residuals_log10_tau0", residuals},
                                {"warnings", r.warnings}};
      }
    }
    // Names the set of constants used, which affects values such as delta_epsilon.
    json["constants"] = constants.name;
    return JsonText(json);
  }

  // A single curve gets one quantity per line with its errors and descriptions; several curves get
  // the compact table below.
  if (count == 1) {
    ResultReport report;
    AddCurveRows(report, curves.front(), areaMm2, field, constants);
    return report.Text(false);
  }
  // One line per curve (temperatures in K whatever --celsius), then the
  // compensation.
  constexpr std::size_t kWidths[] = {6, 9, 9, 9, 13, 13, 11, 9, 16};
  // `cells` may hold at most as many entries as kWidths, nine. The file name comes last without
  // padding, as its length is open.
  const auto row = [&](const std::vector<std::string>& cells, const std::string& file) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += Padded(cells[i], kWidths[i]);
    return line + file + "\n";
  };
  std::string text = row({text::kCliTsdcColumnCurve, "Tp [K]", "Tm [K]", "E [eV]", "σE [eV]",
                          "τ0 [s]", "log10 τ0", "ΔH [eV]", "ΔS [J/(mol K)]"},
                         text::kCliTsdcColumnFile);
  for (std::size_t i = 0; i < count; ++i) {
    const CurveOutcome& c = curves[i];
    const tsdc::BucciResult& b = c.bucci;
    // The cells have to follow the order of the heading row above, since both are placed by
    // position only.
    text += row({std::to_string(i + 1), c.tpK ? TableNumber(*c.tpK) : "-",
                 TableNumber(b.peakTemperatureK), TableNumber(b.arrhenius.energyEv),
                 TableNumber(b.arrhenius.energySigmaEv), TableNumber(b.arrhenius.tau0S),
                 TableNumber(b.arrhenius.log10Tau0), TableNumber(b.eyring.enthalpyEv),
                 TableNumber(b.eyring.entropyJPerMolK)},
                options.files[i]);
  }
  std::vector<std::string> notes;
  for (std::size_t i = 0; i < count; ++i) {
    for (const std::string& note : NotesOf(curves[i])) {
      // Each note carries its file's name, because the notes of all the curves are printed
      // together at the very end.
      notes.push_back(fmt::format(text::kCliFileMessage, options.files[i], note));
    }
  }
  if (compensation) {
    text += "\n" + std::string(text::kCliTsdcCompensationTitle) + "\n";
    const tsdc::CompensationResult& r = *compensation;
    if (!r.status.ok) {
      text += r.status.message + "\n";
    } else {
      // A separate report, so its columns are sized to the compensation rows alone; its warnings
      // are printed directly under them.
      ResultReport report;
      report.AddWithError("Tc", "Tc_sigma", r.tcK, r.tcSigmaK, "K", text::kCliTsdcRowTc);
      report.AddNumber("tau_c", r.tauCS, "s", text::kCliTsdcRowTauC);
      report.AddWithError("log10_tau_c", "log10_tau_c_sigma", r.log10TauC, r.log10TauCSigma, "",
                          text::kCliTsdcRowLogTauC);
      report.AddNumber("r2", r.r2, "", text::kCliTsdcRowCompR2);
      std::string used;
      for (std::size_t i = 0; i < r.follows.size(); ++i) {
        // Joined with commas and counted from 1, so that "1,3" refers to the numbers in the first
        // column of the curve table.
        if (r.follows[i]) used += (used.empty() ? "" : ",") + std::to_string(i + 1);
      }
      report.AddTableRow("curves_used", used, "", text::kCliTsdcRowCurvesUsed);
      for (const std::string& warning : r.warnings) report.AddWarning(warning);
      text += report.Text(false);
    }
  }
  if (!notes.empty()) {
    text += "\n";
    for (const std::string& note : notes) text += note + "\n";
  }
  return text;
}

}  // namespace

void AddTsdcCommand(CLI::App& app, std::string& output) {
  // CLI11 keeps references to these fields and fills them during the parse, after this function
  // has returned. The callback's copy of the pointer keeps the struct alive until then.
  auto options = std::make_shared<TsdcCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "tsdc", "Depolarization currents: relaxation times (Bucci-Fieschi), E, tau0, dH, dS, charge");
  command->footer(
      "tau(T) = Q(T)/I(T), Q(T) the charge still to be released, integrated from the data\n"
      "(the part beyond the last point from the fitted line, or 0 with --tail none).\n"
      "A line of ln tau against 1/T gives E and tau0 (Arrhenius), one of ln(tau kT/h)\n"
      "gives dH and dS (Eyring); each point is weighted by the noise its I and Q carry.\n"
      "Without --range the straight part of the Bucci plot is chosen and the output says so.\n"
      "Beside it: the single-Debye fit (fit --order 1, tau0 = 1/s), and with --distribution\n"
      "the Gaussian spread of E (fit --order gauss). From three curves on (a thermal-\n"
      "windowing series): the compensation law ln tau0 = ln tauc - E/(k Tc), Tc and tauc\n"
      "with their errors and the curves that follow it (residuals).\n"
      "e.g. tsc-cli model --dipole 1.2,1e-15,1e-9 --t0 250 --te 420 --interval 0.5 -o d.txt\n"
      "     tsc-cli tsdc d.txt --area 100 --field 1e6");
  // At least one file, with no upper limit.
  command->add_option("FILE", options->files, "The curves: result files, CSV or two columns")
      ->required()
      ->expected(1, -1)
      ->type_name("");
  command
      ->add_option("--beta", options->beta,
                   "Heating rate: K/min, or with its unit (2K/min, 1K/s); one for every file\n"
                   "or one per file (R1,R2,...); default: each file's own")
      ->type_name("R");
  command->add_option("--range", options->range,
                      "Ta:Tb  the Bucci line over these temperatures only; the curve ends at Tb\n"
                      "(a conduction rise above is left out, the charge beyond Tb from the line)");
  command->add_option("--area", options->area, "Electrode area S in mm2: adds P0 = Q0/S")
      ->type_name("MM2");
  CLI::Option* field =
      command->add_option("--field", options->field, "Polarizing field Ep in V/m: adds delta-epsilon")
          ->type_name("V/m");
  CLI::Option* voltage = command->add_option("--voltage", options->voltage,
                                             "Polarizing voltage in V (with --thickness)")
                             ->type_name("V");
  CLI::Option* thickness =
      command->add_option("--thickness", options->thickness, "Sample thickness in m (with --voltage)")
          ->type_name("M");
  // Set in both directions, so either one alone is refused by the parser before FieldVPerM divides
  // them.
  voltage->needs(thickness);
  thickness->needs(voltage);
  // The field can be given directly or as voltage over thickness, not both, so there is never a
  // conflict to settle later.
  field->excludes(voltage);
  field->excludes(thickness);
  command->add_option("--tp", options->tp,
                      "T1,T2,...  polarization temperature of each file (K, or C with --celsius);\n"
                      "default: a \"Tp = ...\" comment line of the file")
      ->type_name("T1,T2,...");
  command->add_option("--tau-table", options->tauTable,
                      "OUT.csv  write T, signal, Q, tau, ln tau and in_range of every curve")
      ->type_name("OUT.csv");
  // The names admitted here are checked during the parse, so a misspelt one is refused instead of
  // falling back to no background in BackgroundNamed.
  command->add_option("--background", options->background,
                      "none, linear or exp: taken from the single-Debye fit and subtracted")
      ->check(CLI::IsMember({"none", "linear", "exp"}))
      ->capture_default_str();
  command
      ->add_option("--unit", options->unit,
                   "Unit of the files' current: A, mA, uA, nA or pA; default: the file's, else A")
      ->check(CLI::IsMember(UnitNames()));
  command->add_option("--tail", options->tail,
                      "line: the charge beyond the last point from the line; none: neglected")
      ->check(CLI::IsMember({"line", "none"}))
      ->capture_default_str();
  command->add_flag("--distribution", options->distribution,
                    "Also the Gaussian spread of E (E0, sigmaE, tau0) fitted to each curve");
  AddCurveOptions(*command, options->common);
  // The callback runs inside app.parse, so what RunTsdc throws reaches the handlers around that
  // call. `output` is held by reference and is assigned only when RunTsdc returns.
  command->callback([&output, options] { output = RunTsdc(*options); });
}

}  // namespace tsc::cli
