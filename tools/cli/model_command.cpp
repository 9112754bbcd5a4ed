// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli model --trap ...: the curve of one or several traps, as the
// calculator's data listing, with each trap's own peak in comment lines.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/fit/peak_models.h"
#include "analysis/kinetics/kinetics_model.h"
#include "analysis/common/message_fill.h"
#include "analysis/kinetics/trap_models.h"
#include "analysis/tsdc/relaxation.h"
#include "core/default_parameters.h"
#include "core/errors.h"
#include "core/listed_temperatures.h"
#include "core/listing.h"
#include "core/number_text.h"
#include "core/result_file.h"
#include "core/units.h"
#include "text/cli_texts.h"
#include "text/core_texts.h"
#include "text/tsdc_texts.h"
#include "tools/cli/common_options.h"
#include "tools/cli/option_values.h"
#include "tools/cli/result_report.h"
#include "tools/cli/subcommands.h"
#include "tools/cli/usage_errors.h"

namespace tsc::cli {
namespace {


// Each trap's curve costs one exponential integral per temperature, so the
// work is bounded by their product, as the calculator bounds its
// integration passes; a trap's Tm search (about 40 us) counts as
// kTmSearchEvaluations temperatures. Measured: 2 000 traps over 900
// temperatures took 0.5 s (E = 3 eV) to 2.6 s (E = 0.1 eV), 0.3 to 1.4 us
// a value. 2 million keeps every run within a few seconds: 19 traps over
// the full 100 000 temperatures, or 2 000 over 900.
constexpr std::size_t kMaxModelEvaluations = 2000000;
// Added to the temperature count of each trap or relaxation before the limit is tested. 19 traps
// over 100 000 temperatures make 19 x 100 100 = 1 901 900 and pass; 20 make 2 002 000 and are
// refused.
constexpr std::size_t kTmSearchEvaluations = 100;

// The models beyond b, one row each: the fit's model it is (whose --order
// name and JSON key for the fourth --trap value it takes), that value's
// name in --help and listing label, an example for the refusal, and the
// listing's name for the model. A distribution's value is a quadrature over
// depths and costs `cost` general-order values (bench/trap_models_bench.cpp:
// 45 to 50 us a value against 0.36 us, 125 to 140 times; rounded up).
struct OwnModelRow {
  analysis::PeakOrder fitModel;
  // Copied into each ModelTrapLevel that ReadTraps builds from this row.
  analysis::TrapModel model;
  const char* helpName;  // as --help writes it in "Et,nu,Nt,R"
  const char* label;       // in the listing, before " = value"
  const char* unitSuffix;  // after the value
  const char* example;
  const char* name;
  // Divides kMaxModelEvaluations in RunModel, so it must be at least 1. 150 leaves 2 000 000 / 150
  // = 13 333 evaluations.
  std::size_t cost;
};
// A new row is picked up by the names --order admits, by ReadTraps and by the listing. The help
// texts in AddModelCommand name the models by hand and have to be changed with it.
constexpr OwnModelRow kOwnModels[] = {
    {analysis::PeakOrder::kOtor, analysis::TrapModel::kOtor, "R", "R", "", "0.5",
     text::kCliModelOtorName, 1},
    {analysis::PeakOrder::kMixedOrder, analysis::TrapModel::kMixedOrder, "alpha", "α", "", "0.5",
     text::kCliModelMixedName, 1},
    {analysis::PeakOrder::kGaussianDepths, analysis::TrapModel::kGaussianDepths, "sigmaE", "σE",
     " [ eV ]", "0.05", text::kCliModelGaussName, 150},
    {analysis::PeakOrder::kExponentialDepths, analysis::TrapModel::kExponentialDepths, "sigmaE",
     "σE", " [ eV ]", "0.05", text::kCliModelExpDistName, 150},
};

// The name is looked up in the fit's model table instead of being held in the row, so the two
// cannot drift apart.
const char* OrderName(const OwnModelRow& row) {
  return analysis::fit::PeakModelFor(row.fitModel).cliName;
}

// The pointer refers to the constant table and stays valid for the whole run. An unknown name
// would give null as well, and so be run as b; the membership check on --order keeps such names
// out.
const OwnModelRow* OwnModelNamed(const std::string& order) {
  for (const OwnModelRow& row : kOwnModels) {
    if (order == OrderName(row)) return &row;
  }
  return nullptr;  // "b": the classic orders
}

// "b" and the models' names, for --order.
std::vector<std::string> ModelOrderNames() {
  // "b" has no row in kOwnModels, so it is put in by hand, in front.
  std::vector<std::string> names = {"b"};
  for (const OwnModelRow& row : kOwnModels) names.push_back(OrderName(row));
  return names;
}

// Numbers are kept as text until the command runs. A default therefore shows in --help as the
// calculator writes it, and passes the same parsing and checks as a typed value.
struct ModelCommandOptions {
  std::vector<std::string> traps;
  std::string order = "b";
  // The calculator's default set (its parameter fields and interval).
  std::string t0 = kDefaultParameterTexts[3];
  // The indices follow the order of kDefaultParameterTexts: 0 to 2 are the default trap's three
  // values (see ReadTraps), 3 is T0, 4 Te, 5 the heating rate and 6 the area.
  std::string te = kDefaultParameterTexts[4];
  std::string interval = kDefaultTempStepText;
  std::string beta = kDefaultParameterTexts[5];
  std::string area = kDefaultParameterTexts[6];
  std::string unit = "A";
  // Empty means that the listing is printed.
  std::string outputFile;
  // Depolarization currents instead of traps: "E,tau0,Q0" or "dH,dS,Q0".
  std::vector<std::string> dipoles;
  // Held apart from `dipoles`, so the listing shows the --dipole relaxations first and the
  // --eyring ones after them, whatever their order on the command line.
  std::vector<std::string> eyringDipoles;
  // Empty means not given. RunDipoleModel writes it out; it does not enter the current.
  std::string tp;
  CommonOptions common;
};

// Fixes the point as decimal sign for the comment lines; the data lines pass '.' to DataLine for
// the same reason.
std::string NumberWithPoint(double value) { return NumberText(value, '.'); }

// One trap as the listing and JSON show it, whichever model made it.
struct TrapSummary {
  double energyEv, factorPerS, densityPerCm2;
  // The three texts are borrowed, not copied. RunModel fills them from string literals, the
  // kOwnModels rows and the fit's model table.
  const char* parameterKey;  // "b", "R", "alpha" or "E_width"
  const char* parameterLabel;
  const char* parameterUnit;
  double parameter;
};

// The listing written to -o FILE (nothing on standard output then), or as
// the text to print.
std::string ListingOutput(const std::string& outputFile, const Listings& listings) {
  if (!outputFile.empty()) {
    WriteResultFile(outputFile, listings.data);
    return {};
  }
  std::string text;
  // Each line, the last one too, ends in a plain newline here.
  for (const auto& line : listings.data) text += line + "\n";
  return text;
}

// The traps of --trap, checked; the calculator's default trap without any.
struct ModelTraps {
  // ReadTraps fills just one of the two lists, so Count() is the length of that one.
  std::vector<analysis::TrapLevel> traps;        // the kinetic orders
  std::vector<analysis::ModelTrapLevel> ownTraps;  // a model of kOwnModels
  std::size_t Count() const { return traps.size() + ownTraps.size(); }
};

// Reads all the texts first and checks the values afterwards, so a malformed later trap is
// reported before an earlier one whose value is out of range. A null `own` stands for the kinetic
// orders.
ModelTraps ReadTraps(const ModelCommandOptions& options, const OwnModelRow* own) {
  ModelTraps read;
  for (const std::string& text : options.traps) {
    const analysis::TrapLevel trap = TrapFromText(text);
    if (!own) {
      read.traps.push_back(trap);
      continue;
    }
    // TrapFromText reads the fourth value as b, 1 when left out; here it
    // is required, since 1 means something else for R.
    if (std::count(text.begin(), text.end(), ',') != 3) {
      // TrapFromText has let through three or four values, so a comma count other than three means
      // that the fourth is missing. With otor, "1.0,1e12,1e10" has two commas and is refused
      // instead of being run with R = 1.
      throw OptionValueError(
          fmt::format(text::kCliModelParameterMissing, OrderName(*own), own->helpName, own->example));
    }
    // kineticOrderB merely carries the fourth value here: with otor, a typed 0.5 becomes R = 0.5.
    // The peak order that TrapFromText derived from it is dropped.
    read.ownTraps.push_back({own->model, trap.activationEnergyEv, trap.frequencyFactorPerS,
                             trap.trapDensityPerCm2, trap.kineticOrderB});
  }
  // The default trap has three values and cannot supply the fourth one a model needs, so --order
  // otor without any --trap is refused.
  if (own && read.ownTraps.empty()) {
    throw OptionValueError(
        fmt::format(text::kCliModelParameterMissing, OrderName(*own), own->helpName, own->example));
  }
  if (read.traps.empty() && !own) {
    // The default texts are joined and sent through the same parser as a typed trap. With three
    // values b becomes 1, a first-order trap.
    read.traps.push_back(TrapFromText(std::string(kDefaultParameterTexts[0]) + "," +
                                      kDefaultParameterTexts[1] + "," + kDefaultParameterTexts[2]));
  }
  for (const auto& trap : read.traps) {
    if (auto message = analysis::CheckTrapLevel(trap)) throw OptionValueError(*message);
  }
  for (const auto& trap : read.ownTraps) {
    if (auto message = analysis::CheckModelTrapLevel(trap)) throw OptionValueError(*message);
  }
  return read;
}

// The heating, the temperatures and the units of the run, checked.
struct ModelRun {
  double t0, te, areaMm2;
  // Starts at the same t0 and holds the rate in K/s, whichever unit --beta was given in.
  analysis::HeatingProgramme heating;
  // Supplies both the factor applied to the currents and the caption of the column header, so the
  // two agree.
  UnitRow unit;
  std::vector<double> temperatures;
};

// Parses all the numbers before comparing them with each other. The result is built in one piece
// at the end, so a ModelRun that exists has passed the checks.
ModelRun ReadRun(const ModelCommandOptions& options) {
  const double t0 = FiniteNumber("--t0", options.t0);
  const double te = FiniteNumber("--te", options.te);
  const double interval = FiniteNumber("--interval", options.interval);
  const double rateKPerS = HeatingRateKPerS(options.beta);
  const double areaMm2 = PositiveNumber("--area", options.area);
  // --unit admits only the names UnitNamed knows.
  const UnitRow unit = UnitNamed(options.unit).value_or(UnitTable().front());
  const analysis::HeatingProgramme heating{t0, rateKPerS};
  if (auto message = analysis::CheckHeatingProgramme(heating)) throw OptionValueError(*message);
  // T0 equal to Te passes. This test and the next must come before the temperatures are made,
  // since the steps lead from t0 up to te and need a positive interval to get there.
  if (t0 > te) throw OptionValueError(text::kTemperatureOrder);
  if (!(interval > 0)) throw OptionValueError(text::kTempStepNotPositive);
  // T0 + i·ΔT: the calculator's own run adds the interval again and again
  // (its listing is defined so), which drifts off 400 K by 0.1 K steps.
  return {t0, te, areaMm2, heating, unit, SteppedTemperatures(t0, te, interval)};
}

// The listing's head: the traps, the run's settings and the column header.
void AddModelHead(const std::vector<TrapSummary>& summaries, const OwnModelRow* own,
                  const ModelRun& run, const analysis::PhysicalConstants& constants,
                  Listings& listings) {
  listings.AddCommentLine(text::kCliModelTitle);
  if (own) listings.AddCommentLine(fmt::format(text::kCliModelKindLine, own->name));
  // Traps are numbered from 1 here and in AddModelPeaks, so a trap's parameter line and its peak
  // line carry the same number.
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    const TrapSummary& trap = summaries[i];
    if (own) {
      // A model's own value needs its label and unit in the line, because the same template serves
      // R, alpha and sigmaE. The kinetic orders have a template for b alone.
      listings.AddCommentLine(fmt::format(
          text::kCliModelOwnTrapLine, std::to_string(i + 1), NumberWithPoint(trap.energyEv),
          NumberWithPoint(trap.factorPerS), NumberWithPoint(trap.densityPerCm2),
          trap.parameterLabel, NumberWithPoint(trap.parameter) + trap.parameterUnit));
    } else {
      listings.AddCommentLine(
          fmt::format(text::kCliModelTrapLine, std::to_string(i + 1),
                      NumberWithPoint(trap.energyEv), NumberWithPoint(trap.factorPerS),
                      NumberWithPoint(trap.densityPerCm2), NumberWithPoint(trap.parameter)));
    }
  }
  listings.AddCommentLine(std::string(text::kLabelTo) + " " + NumberWithPoint(run.t0) + " [ K ]");
  listings.AddCommentLine(std::string(text::kLabelTe) + " " + NumberWithPoint(run.te) + " [ K ]");
  // The run holds K/s, so the rate is turned back for the listing: --beta 1K/s appears as 60
  // K/min.
  listings.AddCommentLine(std::string(text::kLabelBeta) + " " +
                          NumberWithPoint(KPerMinFromKPerS(run.heating.heatingRateKPerS)) +
                          " [ K/min ]");
  listings.AddCommentLine(std::string(text::kLabelS) + " " + NumberWithPoint(run.areaMm2) +
                          " [ mm2 ]");
  listings.AddCommentLine(fmt::format(text::kCliModelConstantsLine, constants.name));
  // These two empty comment lines and the column header close the head. RunModel adds the data
  // lines straight after them, so nothing may be added below the header here.
  listings.AddCommentLine("");
  listings.AddCommentLine("");
  listings.AddCommentLine(std::string(text::kColumnHeader) + run.unit.caption);
}

// Each trap's peak (Tm, Im, the half-height temperatures) as a listing line
// and its JSON entry; a peak that could not be found says why.
nlohmann::ordered_json AddModelPeaks(const std::vector<TrapSummary>& summaries,
                                     const std::vector<analysis::ModelPeak>& peaks,
                                     const ModelRun& run,
                                     const analysis::PhysicalConstants& constants,
                                     Listings& listings) {
  // summaries[i] and peaks[i] describe the same trap, so both vectors must have the same length
  // and order.
  nlohmann::ordered_json trapsJson = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    const TrapSummary& trap = summaries[i];
    const analysis::ModelPeak& peak = peaks[i];
    // Made before the status is tested, so a trap without a peak still appears in the JSON with
    // its parameters.
    nlohmann::ordered_json entry = {{"E", trap.energyEv},
                                    {"s", trap.factorPerS},
                                    {"Nt", trap.densityPerCm2},
                                    {trap.parameterKey, trap.parameter}};
    // A peak that cannot be found does not stop the run: the reason goes into the listing and the
    // JSON, and the loop goes on to the next trap.
    if (!peak.status.ok) {
      listings.AddCommentLine(
          fmt::format(text::kCliModelPeakFailedLine, std::to_string(i + 1), peak.status.message));
      entry["peak_error"] = peak.status.message;
      trapsJson.push_back(entry);
      continue;
    }
    const double tm = peak.peakTemperatureK;
    const double t1 = peak.lowHalfTemperatureK;
    const double t2 = peak.highHalfTemperatureK;
    // The release rate holds for one square centimetre. The conversion brings in the area and the
    // constants and gives amperes, and the unit's factor then puts Im in the same unit as the data
    // column.
    const double im =
        analysis::TscCurrentFromReleaseA(peak.peakReleasePerCm2PerS, run.areaMm2, constants) *
        run.unit.factor;
    // The part of the width at half height that lies above the maximum. T1 = 380, Tm = 400 and T2
    // = 416 give 16 / 36 = 0.444. The division needs T2 to differ from T1.
    const double muG = (t2 - tm) / (t2 - t1);
    // Im comes from the model and is not one of the curve's samples, so the check of the curve in
    // RunModel does not cover it.
    if (auto message = analysis::CheckModelValues(std::vector<double>{im})) {
      throw Exception(*message);
    }
    listings.AddCommentLine(fmt::format(
        text::kCliModelPeakLine, std::to_string(i + 1), NumberWithPoint(tm), NumberWithPoint(im),
        run.unit.caption, NumberWithPoint(t1), NumberWithPoint(t2), NumberWithPoint(muG)));
    // With the same temperatures tau is 20, delta 16 and omega 36: the first two add up to the
    // third, and mu_g is delta / omega.
    entry.update({{"Tm", tm}, {"Im", im}, {"T1", t1}, {"T2", t2}, {"tau", tm - t1},
                  {"delta", t2 - tm}, {"omega", t2 - t1}, {"mu_g", muG}});
    trapsJson.push_back(entry);
  }
  return trapsJson;
}

// Reads and checks the options, bounds the work, and only then computes the curve and the peaks,
// so a bad option costs no calculation. The listing is built for --json as well, because
// AddModelPeaks makes the JSON entries together with its lines.
std::string RunModel(const ModelCommandOptions& options) {
  const analysis::PhysicalConstants constants = options.common.Constants();
  const OwnModelRow* own = OwnModelNamed(options.order);
  const ModelTraps read = ReadTraps(options, own);
  const ModelRun run = ReadRun(options);
  const std::vector<double>& temperatures = run.temperatures;
  // Neither factor can be large enough for the product to wrap: traps come
  // from the command line, temperatures are bounded above.
  // A distribution's values cost more, so fewer of them are allowed.
  const std::size_t trapCount = read.Count();
  // Whole-number division: for gauss the limit is 13 333, so one trap may have up to 13 233
  // temperatures, the other 100 being its Tm search.
  const std::size_t maxEvaluations = kMaxModelEvaluations / (own ? own->cost : 1);
  // Two traps from 300 to 480 K by 0.1 K have 1 801 temperatures each and count as 2 x 1 901 = 3
  // 802.
  const std::size_t evaluations = trapCount * (temperatures.size() + kTmSearchEvaluations);
  if (evaluations > maxEvaluations) {
    throw OptionValueError(fmt::format(
        text::kCliModelTooLarge, std::to_string(trapCount), std::to_string(temperatures.size()),
        std::to_string(kTmSearchEvaluations), std::to_string(maxEvaluations)));
  }
  // The choice must match the list that ReadTraps filled, and both depend on `own`. Either
  // function gives one current for each temperature.
  std::vector<double> current =
      own ? analysis::ModelTscCurrentCurveA(read.ownTraps, run.heating, run.areaMm2, temperatures,
                                            constants)
          : analysis::TscCurrentCurveA(read.traps, run.heating, run.areaMm2, temperatures,
                                       constants);
  // Scaled before the check, so that the values are tested in the unit in which they are listed.
  for (double& value : current) value *= run.unit.factor;
  if (auto message = analysis::CheckModelValues(current)) throw Exception(*message);

  // One of the two loops below has nothing to do. The other adds to both vectors in step, as
  // AddModelPeaks needs.
  std::vector<TrapSummary> summaries;
  std::vector<analysis::ModelPeak> peaks;
  for (const auto& trap : read.traps) {
    // A trap of order kFirst is listed with b = 1, any other with the b that was typed, such as
    // 1.5.
    summaries.push_back({trap.activationEnergyEv, trap.frequencyFactorPerS,
                         trap.trapDensityPerCm2, "b", "b", "",
                         trap.order == analysis::PeakOrder::kFirst ? 1.0 : trap.kineticOrderB});
    peaks.push_back(analysis::ModelPeakOf(trap, run.heating, constants));
  }
  for (const auto& trap : read.ownTraps) {
    // ownTraps has entries only when `own` is set, so `own` needs no test here.
    summaries.push_back({trap.activationEnergyEv, trap.frequencyFactorPerS,
                         trap.trapDensityPerCm2, analysis::fit::PeakModelFor(own->fitModel).fourthKey,
                         own->label, own->unitSuffix,
                         trap.modelParameter});
    peaks.push_back(analysis::ModelPeakOf(trap, run.heating, constants));
  }

  Listings listings;
  AddModelHead(summaries, own, run, constants, listings);
  for (std::size_t i = 0; i < temperatures.size(); ++i) {
    listings.AddDataLine(DataLine(temperatures[i], current[i], '.'));
  }
  listings.AddCommentLine("");
  // Called after the data lines because it appends the peak lines, which belong below them. The
  // returned entries are used for --json alone.
  const nlohmann::ordered_json trapsJson = AddModelPeaks(summaries, peaks, run, constants, listings);

  if (options.common.json) {
    nlohmann::ordered_json curve = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
      // Each point becomes an array of two numbers, temperature and current, the current in the
      // unit named beside the curve.
      curve.push_back({temperatures[i], current[i]});
    }
    const nlohmann::ordered_json object = {{"traps", trapsJson},
                                   {"unit", UnitSymbol(run.unit)},
                                   {"curve", curve}};
    // The listing is dropped here. No file is left unwritten by that, since -o and --json exclude
    // each other.
    return JsonText(object);
  }
  return ListingOutput(options.outputFile, listings);
}


// "a,b,c": three numbers, or the refusal naming the text.
std::array<double, 3> ThreeNumbers(const std::string& text) {
  // SplitAt keeps empty parts, so "0.5,,1e-9" has three and fails on the second, while "0.5,1e-12"
  // has two and is refused before a number is read.
  const std::vector<std::string_view> parts = SplitAt(text, ',');
  if (parts.size() != 3) {
    throw OptionValueError(fmt::format(text::kCliBadDipole, analysis::QuotableText(text)));
  }
  std::array<double, 3> values{};
  for (std::size_t i = 0; i < 3; ++i) {
    // The refusal of a single number is caught and replaced, so that the message quotes the whole
    // text and not just the part that failed.
    try {
      values[i] = FiniteNumber("--dipole", std::string(parts[i]));
    } catch (const Exception&) {
      throw OptionValueError(fmt::format(text::kCliBadDipole, analysis::QuotableText(text)));
    }
  }
  return values;
}

// tsc-cli model --dipole/--eyring: the depolarization current of each
// relaxation summed, listed as the trap curves are.
std::string RunDipoleModel(const ModelCommandOptions& options) {
  namespace tsdc = analysis::tsdc;
  // Goes through the same stages as RunModel, with relaxations in place of traps. Settings that
  // both list have to be changed in both functions.
  const analysis::PhysicalConstants constants = options.common.Constants();
  std::vector<tsdc::Relaxation> relaxations;
  for (const std::string& text : options.dipoles) {
    const auto v = ThreeNumbers(text);
    // The 0 fills the entropy, which belongs to the other law. "0.5,1e-12,1e-9" gives an energy of
    // 0.5 eV, tau0 = 1e-12 s and a charge of 1e-9 C.
    relaxations.push_back({tsdc::RelaxationLaw::kArrhenius, v[0], v[1], 0, v[2]});
  }
  for (const std::string& text : options.eyringDipoles) {
    const auto v = ThreeNumbers(text);
    // dH goes into the energy field and dS into the entropy; here tau0 is the one filled with 0.
    relaxations.push_back({tsdc::RelaxationLaw::kEyring, v[0], 0, v[1], v[2]});
  }
  for (const auto& r : relaxations) {
    if (auto message = tsdc::CheckRelaxation(r)) throw OptionValueError(*message);
  }
  const double t0 = FiniteNumber("--t0", options.t0);
  const double te = FiniteNumber("--te", options.te);
  const double interval = FiniteNumber("--interval", options.interval);
  const double rateKPerS = HeatingRateKPerS(options.beta);
  // Checked and listed, but no factor of the current: Q0 is already the released charge in
  // coulombs, not a charge per area.
  const double areaMm2 = PositiveNumber("--area", options.area);
  // Stays empty without --tp, and then both the comment line and the JSON key are left out.
  std::optional<double> tpK;
  if (!options.tp.empty()) tpK = FiniteNumber("--tp", options.tp);
  const UnitRow unit = UnitNamed(options.unit).value_or(UnitTable().front());
  const analysis::HeatingProgramme heating{t0, rateKPerS};
  if (auto message = analysis::CheckHeatingProgramme(heating)) throw OptionValueError(*message);
  if (t0 > te) throw OptionValueError(text::kTemperatureOrder);
  if (!(interval > 0)) throw OptionValueError(text::kTempStepNotPositive);
  const std::vector<double> temperatures = ListedTemperatures(t0, te, interval);
  // Relaxations have no cost factor and share the full limit: three over 1 801 temperatures count
  // as 3 x 1 901 = 5 703.
  const std::size_t evaluations =
      relaxations.size() * (temperatures.size() + kTmSearchEvaluations);
  if (evaluations > kMaxModelEvaluations) {
    throw OptionValueError(fmt::format(text::kCliModelTooLarge, std::to_string(relaxations.size()),
                                std::to_string(temperatures.size()),
                                std::to_string(kTmSearchEvaluations),
                                std::to_string(kMaxModelEvaluations)));
  }
  // The sum starts from zeros, one for each temperature. Adding by index works because each
  // relaxation is computed on this same list of temperatures.
  std::vector<double> current(temperatures.size(), 0.0);
  for (const auto& r : relaxations) {
    const std::vector<double> one =
        tsdc::DepolarizationCurrentA(r, t0, rateKPerS, temperatures, constants);
    for (std::size_t i = 0; i < current.size(); ++i) current[i] += one[i];
  }
  for (double& value : current) value *= unit.factor;
  if (auto message = analysis::CheckModelValues(current)) throw Exception(*message);

  Listings listings;
  listings.AddCommentLine(text::kCliModelTitle);
  for (std::size_t i = 0; i < relaxations.size(); ++i) {
    const tsdc::Relaxation& r = relaxations[i];
    // energyEv is E under the Arrhenius law and dH under Eyring's, so the law decides the wording
    // and which second value is shown.
    listings.AddCommentLine(
        r.law == tsdc::RelaxationLaw::kArrhenius
            ? fmt::format(text::kCliModelDipoleLine, i + 1, NumberWithPoint(r.energyEv),
                          NumberWithPoint(r.tau0S), NumberWithPoint(r.chargeC))
            : fmt::format(text::kCliModelEyringLine, i + 1, NumberWithPoint(r.energyEv),
                          NumberWithPoint(r.entropyJPerMolK), NumberWithPoint(r.chargeC)));
  }
  if (tpK) listings.AddCommentLine(fmt::format(text::kCliModelTpLine, NumberWithPoint(*tpK)));
  listings.AddCommentLine(std::string(text::kLabelTo) + " " + NumberWithPoint(t0) + " [ K ]");
  listings.AddCommentLine(std::string(text::kLabelTe) + " " + NumberWithPoint(te) + " [ K ]");
  listings.AddCommentLine(std::string(text::kLabelBeta) + " " +
                          NumberWithPoint(KPerMinFromKPerS(rateKPerS)) + " [ K/min ]");
  listings.AddCommentLine(std::string(text::kLabelS) + " " + NumberWithPoint(areaMm2) + " [ mm2 ]");
  listings.AddCommentLine(fmt::format(text::kCliModelConstantsLine, constants.name));
  listings.AddCommentLine("");
  listings.AddCommentLine("");
  listings.AddCommentLine(std::string(text::kColumnHeader) + unit.caption);
  for (std::size_t i = 0; i < temperatures.size(); ++i) {
    listings.AddDataLine(DataLine(temperatures[i], current[i], '.'));
  }
  listings.AddCommentLine("");
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // One loop makes both the peak lines and the JSON entries, after the data lines so that the
  // peaks stand below them.
  for (std::size_t i = 0; i < relaxations.size(); ++i) {
    const tsdc::Relaxation& r = relaxations[i];
    nlohmann::ordered_json entry;
    if (r.law == tsdc::RelaxationLaw::kArrhenius) {
      entry = {{"E", r.energyEv}, {"tau0", r.tau0S}};
    } else {
      entry = {{"delta_H", r.energyEv}, {"delta_S", r.entropyJPerMolK}};
    }
    entry["charge"] = r.chargeC;
    // A relaxation without a peak temperature stays in the JSON with its parameters but gets no
    // Tm, no Im and no peak line.
    const auto tm = tsdc::DepolarizationPeakK(r, rateKPerS, constants);
    if (tm) {
      // The current is computed at the single temperature Tm, so Im does not depend on --interval.
      // It is this relaxation's own maximum, not that of the sum.
      const double im =
          tsdc::DepolarizationCurrentA(r, t0, rateKPerS, std::vector<double>{*tm}, constants)[0] *
          unit.factor;
      listings.AddCommentLine(fmt::format(text::kCliModelDipolePeakLine, i + 1,
                                          NumberWithPoint(*tm), NumberWithPoint(im), unit.caption));
      entry["Tm"] = *tm;
      entry["Im"] = im;
    }
    list.push_back(entry);
  }
  if (options.common.json) {
    nlohmann::ordered_json curve = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
      curve.push_back({temperatures[i], current[i]});
    }
    // ordered_json keeps the order of insertion, so Tp, when given, stands before the long curve.
    nlohmann::ordered_json object = {{"relaxations", list}, {"unit", UnitSymbol(unit)}};
    if (tpK) object["Tp"] = *tpK;
    object["curve"] = curve;
    return JsonText(object);
  }
  return ListingOutput(options.outputFile, listings);
}

}  // namespace

// Registers the options and returns; the model runs in the callback during parsing. `output` is
// held by reference and must still exist then.
void AddModelCommand(CLI::App& app, std::string& output) {
  // CLI11 writes into these fields while parsing, after this function has returned. The callback
  // holds a copy of the pointer, which keeps them alive.
  auto options = std::make_shared<ModelCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "model",
      "The TSC curve of one or several traps (first, second or general order, OTOR, mixed\n"
      "order, or first-order traps with a Gaussian or exponential spread of depths)");
  // The figures in this text are written by hand: the default trap, the 100 of
  // kTmSearchEvaluations, and the limits 2000000 and 13333. Change them together with the
  // constants and the cost column.
  command->footer(
      "Prints the calculator's data listing: \"%\" comment lines with the parameters and\n"
      "each trap's own peak (Tm, Im, T1, T2, mu_g from the model, not from samples),\n"
      "then one line per temperature. The temperature integral is exact (E2), not summed.\n"
      "Values left out take the calculator's default set; without --trap: 0.8,1e8,10e12.\n"
      "Traps x (temperatures + 100) may be at most 2000000 (13333 for gauss and expdist,\n"
      "whose every value is a quadrature over depths).\n"
      "For b other than 1, nu is the effective factor s'' of the general-order model.\n"
      "--order otor|mixed|gauss|expdist: every --trap gives the model's own value fourth:\n"
      "  otor     Et,nu,Nt,R       R = An/Am in [0, 1] (0 first order, 1 second order);\n"
      "                            traps full at the start (Nt = N), Lambert W form\n"
      "  mixed    Et,nu,Nt,alpha   Chen's alpha = n0/(n0 + M) in (0, 1); nu = s'(n0 + M)\n"
      "                            (alpha -> 0 first order, alpha -> 1 second order)\n"
      "  gauss    E0,nu,Nt,sigmaE  first-order depths Gaussian around E0, width sigmaE (eV)\n"
      "  expdist  E0,nu,Nt,sigmaE  first-order depths from E0 deeper, density\n"
      "                            exp(-(E - E0)/sigmaE)\n"
      "e.g. tsc-cli model --order otor --trap 1.0,1e12,1e10,0.1 --beta 1K/s --t0 300 --te 480\n"
      "--json gives each trap's value under R, alpha or E_width (E is then E0).");
  command
      ->add_option("--trap", options->traps,
                   "Energy (eV), frequency factor (1/s), trap density (cm-2) and kinetic\n"
                   "order b (1 first, 2 second, other general; default 1), or with --order\n"
                   "otor|mixed|gauss|expdist that model's R, alpha or sigmaE; repeat the\n"
                   "option for a sum of traps")
      ->type_name("Et,nu,Nt[,b|R|alpha|sigmaE]");
  // The admitted names come from kOwnModels, so in RunModel a null row can only mean b.
  command
      ->add_option("--order", options->order,
                   "b: the fourth --trap value is the kinetic order b (default); otor, mixed,\n"
                   "gauss or expdist: it is R, alpha or sigmaE (eV) of that model, required")
      ->check(CLI::IsMember(ModelOrderNames()))
      ->capture_default_str();
  command->add_option("--t0", options->t0, "Start temperature in K")
      ->type_name("T")
      ->capture_default_str();
  command->add_option("--te", options->te, "End temperature in K")
      ->type_name("T")
      ->capture_default_str();
  command->add_option("--interval", options->interval, "Temperature interval in K")
      ->type_name("T")
      ->capture_default_str();
  command->add_option("--beta", options->beta,
                      "Heating rate: K/min, or with its unit (2K/min, 1K/s)")
      ->type_name("R")
      ->capture_default_str();
  command->add_option("--area", options->area, "Electrode area in mm2")
      ->type_name("S")
      ->capture_default_str();
  command->add_option("--unit", options->unit, "Current unit: A, mA, uA, nA or pA")
      ->type_name("U")
      ->check(CLI::IsMember(UnitNames()))
      ->capture_default_str();
  // Must come before -o: excludes("--json") looks the option up by name and fails if it is not
  // registered yet.
  AddOutputOptions(*command, options->common);
  command
      ->add_option("-o", options->outputFile,
                   "Write the listing to FILE as the calculator's result file (code page 932,\n"
                   "CR LF) instead of printing it; an existing FILE is replaced whole")
      ->type_name("FILE")
      ->excludes("--json");
  CLI::Option* dipole = command->add_option(
      "--dipole", options->dipoles,
      "A depolarization current instead of traps: E (eV), tau0 (s) and the released\n"
      "charge Q0 (C) of one Debye relaxation, tau = tau0 exp(E/kT); repeat for a sum")
      ->type_name("E,tau0,Q0");
  CLI::Option* eyring = command->add_option(
      "--eyring", options->eyringDipoles,
      "As --dipole in Eyring's form tau = (h/kT) exp(-dS/k) exp(dH/kT): dH (eV),\n"
      "dS (J/(mol K)) and Q0 (C)")
      ->type_name("dH,dS,Q0");
  CLI::Option* tp = command->add_option(
      "--tp", options->tp, "Polarization temperature in K, written as a \"Tp = \" comment line")
      ->type_name("T");
  // One run computes either traps or relaxations, so the two kinds cannot be mixed. --trap and
  // --order have to be registered before this loop. The default "b" of --order does not clash,
  // since only an option given on the command line counts.
  for (CLI::Option* option : {dipole, eyring}) {
    option->excludes("--trap");
    option->excludes("--order");
  }
  tp->excludes("--trap");
  // A single --dipole or --eyring is enough to choose RunDipoleModel; with neither, the traps are
  // run, if need be with the default one.
  command->callback([&output, options] {
    output = options->dipoles.empty() && options->eyringDipoles.empty() ? RunModel(*options)
                                                                        : RunDipoleModel(*options);
  });
}

}  // namespace tsc::cli
