// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli records FILE: the records of an instrument file (BIN, BINX, XSYG,
// XLUM), and with --record N that record's glow curve as two columns.
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "analysis/files/instruments/instrument_file.h"
#include "core/errors.h"
#include "text/cli_texts.h"
#include "text/many_curves_texts.h"
#include "tools/cli/common_options.h"
#include "tools/cli/record_selection.h"
#include "tools/cli/result_report.h"
#include "tools/cli/subcommands.h"
#include "tools/cli/usage_errors.h"

namespace tsc::cli {
namespace {

using Json = nlohmann::ordered_json;
using analysis::files::InstrumentRecord;

// Both directions use this shift: an instrument record keeps its temperatures in °C and the
// listing adds it for kelvin, while a curve that has been read is in kelvin and CelsiusOf
// subtracts it.
constexpr double kZeroCelsiusK = 273.15;

// A kelvin value in °C with the fewest digits that read back (+ 273.15, as
// the curve reader does with --celsius) to the same kelvin: 1.8, not the
// 1.8000000000000114 that the subtraction leaves of 274.95 K.
double CelsiusOf(double kelvin) {
  const double celsius = kelvin - kZeroCelsiusK;
  // Infinity and NaN have no shorter digits to look for, and a NaN would fail every comparison
  // below.
  if (!std::isfinite(celsius)) return celsius;
  char digits[64];
  // Precision grows from 1, so the first text that passes is the shortest. For 274.95 K one digit
  // gives 2, which reads back as 275.15 and fails; two digits give 1.8, which passes. 17
  // significant digits are enough to tell any two doubles apart.
  for (int precision = 1; precision <= 17; ++precision) {
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, celsius,
                                            std::chars_format::general, precision);
    if (error != std::errc()) break;
    double shorter = 0;
    // The comparison is made in kelvin, not with `celsius`: the subtraction has already rounded,
    // and it is the original kelvin value that must survive.
    if (std::from_chars(digits, end, shorter).ec == std::errc() &&
        shorter + kZeroCelsiusK == kelvin) {
      return shorter;
    }
  }
  // Reached when no digits add back to the same kelvin; the plain difference is then the best
  // value available.
  return celsius;
}

// Filled by the parser and read by the callback. `record` stays as typed text until the callback
// parses it, and an empty one asks for the list instead of a curve.
struct RecordsCommandOptions {
  std::string file;
  std::string record;
  bool json = false;
  bool celsius = false;
};

// A value the record lacks becomes a JSON null instead of a missing key, so entries keep the same
// set of keys.
Json OptionalJson(const std::optional<int>& value) {
  return value ? Json(*value) : Json(nullptr);
}
Json OptionalJson(const std::optional<double>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// The lowest and highest temperature of a TL record's channels, in the
// scale asked for.
std::optional<std::pair<double, double>> TemperatureRange(const InstrumentRecord& record,
                                                          bool celsius) {
  // Records without temperatures must leave here, since minmax_element on an empty range gives end
  // iterators that may not be dereferenced.
  if (record.temperaturesC.empty()) return std::nullopt;
  const auto [low, high] =
      std::minmax_element(record.temperaturesC.begin(), record.temperaturesC.end());
  // The stored values are in °C, so the shift is zero for --celsius: 25 stays 25, and otherwise
  // becomes 298.15.
  const double shift = celsius ? 0.0 : kZeroCelsiusK;
  return std::make_pair(*low + shift, *high + shift);
}

// Builds the records as JSON first and then either prints that or lays the same entries out as a
// table, so both forms show the same fields. A field added to the entry appears in both. The order
// of the columns is the order of insertion, which ordered_json keeps.
std::string ListRecords(const analysis::files::InstrumentFile& file, const RecordsCommandOptions& options) {
  const std::string unit = options.celsius ? "C" : "K";
  // The scale is part of the key, so a program reading the JSON can tell kelvin from Celsius
  // without knowing the options.
  const std::string lowKey = "T_low_" + unit, highKey = "T_high_" + unit;
  Json records = Json::array();
  for (const InstrumentRecord& record : file.records) {
    const auto range = TemperatureRange(record, options.celsius);
    Json entry = Json::object();
    entry["record"] = record.number;
    // Texts from the file pass through Utf8Text because the JSON library throws on invalid UTF-8
    // when it writes a string.
    entry["type"] = Utf8Text(record.type);
    entry["position"] = OptionalJson(record.position);
    entry["run"] = OptionalJson(record.run);
    entry["set"] = OptionalJson(record.set);
    entry["sample"] = Utf8Text(record.sample);
    entry["data_type"] = Utf8Text(record.dataType);
    entry["points"] = record.points;
    // The key is written even without a range. The table below takes its columns from the first
    // record and indexes the others by position, so an entry with fewer keys would break it.
    entry[lowKey] = range ? Json(range->first) : Json(nullptr);
    entry[highKey] = range ? Json(range->second) : Json(nullptr);
    entry["beta_K_per_s"] = OptionalJson(record.heatingRateKPerS);
    entry["irradiation_time_s"] = OptionalJson(record.irradiationTimeS);
    records.push_back(std::move(entry));
  }
  if (options.json) {
    Json out = Json::object();
    out["format"] = file.formatName;
    out["records"] = std::move(records);
    return JsonText(out);
  }
  // The same columns as the JSON, aligned; text left, numbers right.
  std::vector<std::string> columns;
  // front() needs at least one record; without any, `columns` stays empty and only the heading
  // line is returned.
  if (!records.empty()) {
    for (const auto& [key, value] : records.front().items()) columns.push_back(key);
  }
  std::vector<std::vector<std::string>> cells;
  for (const Json& entry : records) {
    std::vector<std::string> row;
    for (const auto& [key, value] : entry.items()) {
      // Null and the empty string both show as "-", so no table cell is blank and columns can
      // still be told apart by eye.
      if (value.is_null() || (value.is_string() && value.get<std::string>().empty())) {
        row.push_back("-");
      } else if (value.is_string()) {
        row.push_back(value.get<std::string>());
      } else if (value.is_number_float()) {
        row.push_back(TableNumber(value.get<double>()));
      } else {
        // What is left are the whole numbers, whose JSON text is just their digits.
        row.push_back(value.dump());
      }
    }
    cells.push_back(std::move(row));
  }
  std::vector<std::size_t> widths(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    widths[c] = DisplayColumns(columns[c]);
    // The width is the largest over the heading and its cells, measured with the same function as
    // the padding in `line`. That keeps the unsigned subtraction there from going below zero.
    for (const auto& row : cells) widths[c] = std::max(widths[c], DisplayColumns(row[c]));
  }
  const auto line = [&](const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t c = 0; c < texts.size(); ++c) {
      if (c) out += "  ";
      out += texts[c];
      out.append(widths[c] - DisplayColumns(texts[c]), ' ');
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + "\n";
  };
  std::string out = fmt::format(text::kRecordsFormat, file.formatName, file.records.size()) + "\n";
  if (columns.empty()) return out;
  out += line(columns);
  for (const auto& row : cells) out += line(row);
  return out;
}

// One point a line, "T,signal", after a header line: what a spreadsheet,
// gnuplot or this program's own curve reader takes. Every digit kept.
std::string CurveText(const SourcedCurve& read, const RecordsCommandOptions& options,
                      std::size_t record, std::string& errors) {
  const auto& curve = read.curve;
  // Goes through CelsiusOf instead of a plain subtraction, so a printed °C value gives the same
  // kelvin when it is read back with --celsius.
  const auto temperature = [&](double kelvin) {
    return options.celsius ? CelsiusOf(kelvin) : kelvin;
  };
  if (options.json) {
    Json out = Json::object();
    out["record"] = record;
    Json temperatures = Json::array(), signal = Json::array();
    for (std::size_t i = 0; i < curve.temperaturesK.size(); ++i) {
      temperatures.push_back(temperature(curve.temperaturesK[i]));
      signal.push_back(curve.signal[i]);
    }
    out[options.celsius ? "T_C" : "T_K"] = std::move(temperatures);
    out["signal"] = std::move(signal);
    // An unknown heating rate is written as null, so the key is present either way.
    out["beta_K_per_s"] = curve.HeatingRateKPerS() ? Json(*curve.HeatingRateKPerS()) : Json(nullptr);
    // In JSON the notes travel inside the object. This branch returns before `errors` is touched,
    // so they are not repeated on standard error.
    if (!read.notes.empty()) out["warnings"] = read.notes;
    return JsonText(out);
  }
  // The two-column output has no place for notes, so they are collected for the caller to print
  // elsewhere; mixed into the columns they would spoil the curve for a program reading it.
  for (const std::string& note : read.notes) {
    errors += std::string(text::kCliWarningPrefix) + fmt::format(text::kRecordNoteOfRecord, record, note) + "\n";
  }
  std::string out = options.celsius ? "T [C],signal\n" : "T [K],signal\n";
  for (std::size_t i = 0; i < curve.temperaturesK.size(); ++i) {
    // "{}" writes the shortest digits that read back to the same double, so nothing is rounded
    // away.
    out += fmt::format("{},{}\n", temperature(curve.temperaturesK[i]), curve.signal[i]);
  }
  return out;
}

}  // namespace

void AddRecordsCommand(CLI::App& app, std::string& output) {
  // Shared with the callback, which runs during parsing, after this function has returned; a local
  // struct would be gone by then.
  auto options = std::make_shared<RecordsCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "records", "The records of an instrument file (BIN, BINX, XSYG, XLUM), or one record's curve");
  command->footer(
      "Each record: its number (1-based, in file order, as --record takes it), type (TL,\n"
      "OSL, IRSL, ...), position, run, set, sample, data type, points, the temperature range\n"
      "of a TL record, heating rate and irradiation time. With --record N the record's glow\n"
      "curve as the analysis takes it: a header line, then T and signal, one point a line\n"
      "(points of equal temperature merged, those whose temperature goes back dropped; a\n"
      "note on standard error says how many).");
  command->add_option("FILE", options->file, "The instrument file")->required()->type_name("");
  command->add_option("--record", options->record, "N  print this record's curve")
      ->type_name("N");
  command->add_flag("--json", options->json, "Print one JSON object instead of the table");
  command->add_flag("--celsius", options->celsius, "Temperatures in degrees Celsius");
  command->callback([&output, options] {
    // Borrowed for its Records and ReadCurve, so --record is parsed and curves are read as in the
    // other subcommands. Only `record` is copied in; the rest keeps its defaults.
    CommonOptions common;
    common.record = options->record;
    const RecordSelection selection = common.Records();
    // Checked before the file is opened, so a wrong value is a usage error even beside an
    // unreadable file. "5" and "5-5" pass; "tl" and "3,5" are refused, even if the file would hold
    // a single TL record.
    if (selection.Given() && !selection.IsOneNumber()) {
      throw WordedUsageError(fmt::format(text::kRecordOneOnly, Utf8Text(options->record)));
    }
    // Held by a shared pointer because the CurveSource below takes the loaded file along with its
    // path.
    auto file = std::make_shared<const analysis::files::InstrumentFile>(
        analysis::files::ReadInstrumentFile(options->file));
    if (!selection.Given()) {
      output = ListRecords(*file, *options);
      return;
    }
    // The selection is one number by now, so the result has exactly one entry and front() is
    // valid. A number past the last record throws here.
    const std::vector<std::size_t> numbers = SelectedRecords(selection, file->records, options->file);
    const CurveSource source{options->file, file, numbers.front(), nullptr};
    std::string errors;
    output = CurveText(common.ReadCurve(source), *options, numbers.front(), errors);
    // The notes go to standard error, apart from `output`, so redirecting the curve to a file
    // leaves them out of it.
    if (!errors.empty()) std::fputs(errors.c_str(), stderr);
  });
}

}  // namespace tsc::cli
