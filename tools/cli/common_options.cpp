// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/common_options.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "analysis/common/parallel_for.h"
#include "analysis/files/curve_file.h"
#include "analysis/files/repeated_temperatures.h"
#include "core/errors.h"
#include "text/cli_texts.h"
#include "text/many_curves_texts.h"
#include "tools/cli/result_report.h"

#include <iostream>

namespace tsc::cli {
namespace {

// Enough of the file for IsInstrumentFile to tell the formats apart. Only a
// regular file is opened: a FIFO without a writer would block here, and the
// curve reader refuses it with its own message.
std::string FirstBytes(const std::string& path) {
  // Passing an error code keeps the check from throwing: a missing path just gives no bytes, and
  // whichever reader Sources or ReadCurve calls next reports it.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  std::ifstream in(path, std::ios::binary);
  std::string bytes(512, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file of 100 bytes leaves 412 filler zeros in the buffer, so it is cut to what was read. A
  // file that could not be opened ends up empty.
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

// Shared by both branches of ReadCurve, so merging in a curve file and in a record is reported in
// the same words.
std::string MergeNote(std::size_t merged, std::size_t dropped) {
  return fmt::format(text::kRecordMergedPoints, merged, dropped);
}

}  // namespace

const analysis::files::InstrumentRecord* CurveSource::Record() const {
  // Number 0 and numbers past the last record give null instead of indexing outside the vector.
  // The pointer points into `instrument`, so it is valid only while some CurveSource still holds
  // that file.
  if (!instrument || record == 0 || record > instrument->records.size()) return nullptr;
  return &instrument->records[record - 1];
}

std::string SourceLabel(const CurveSource& source) {
  const std::string file = Utf8Text(source.file);
  return source.instrument ? fmt::format(text::kRecordSourceLabel, file, source.record) : file;
}

std::string NoteOfSource(const CurveSource& source, const std::string& note) {
  return source.instrument ? fmt::format(text::kRecordNoteOfRecord, source.record, note) : note;
}

analysis::PhysicalConstants CommonOptions::Constants() const {
  // The option's check admits only the names ConstantsNamed knows.
  return analysis::ConstantsNamed(constants).value_or(analysis::kCodata2018);
}

// 0 is the untouched default; the check on --jobs admits 1 to 1024 only, so a typed number cannot
// be mistaken for it.
unsigned CommonOptions::Jobs() const { return jobs == 0 ? analysis::DefaultJobs() : jobs; }

RecordSelection CommonOptions::Records() const { return ParseRecordSelection(record); }

std::vector<CurveSource> CommonOptions::Sources(const std::vector<std::string>& files) const {
  // Parsed before the loop, so a malformed --record is refused before a file is opened.
  const RecordSelection selection = Records();
  std::vector<CurveSource> sources;
  for (const std::string& file : files) {
    if (!analysis::files::IsInstrumentFile(file, FirstBytes(file))) {
      // Not kept in `unread` like a failed instrument file: --record with one curve file among
      // several ends the whole call.
      if (selection.Given()) throw Exception(fmt::format(text::kRecordNotInstrument, Utf8Text(file)));
      sources.push_back({file, nullptr, 0, nullptr});
      continue;
    }
    // Only the records that may be analysed keep their channels: a large
    // file asked for a few records holds no more than those.
    analysis::files::InstrumentReadOptions read;
    // The reference to `selection` is good for as long as the reader needs it, since `selection`
    // outlives the loop.
    read.keepChannels = [&selection](const analysis::files::InstrumentRecord& record) {
      return MaySelect(selection, record);
    };
    // Shared by the sources of this file: selecting records 3 and 5 makes two CurveSources that
    // hold one InstrumentFile, which is read once and freed with the last of them.
    std::shared_ptr<const analysis::files::InstrumentFile> instrument;
    try {
      instrument = std::make_shared<const analysis::files::InstrumentFile>(
          analysis::files::ReadInstrumentFile(file, read));
    } catch (const Exception&) {
      // As a curve file that cannot be read, it gets its row with the
      // reason and the other files go on; alone, it is refused here.
      if (files.size() == 1) throw;
      // The saved exception is a tsc::Exception, so when ReadCurve throws it again RunCurveTable
      // turns it into this row's error and does not end the run.
      sources.push_back({file, nullptr, 0, std::current_exception()});
      continue;
    }
    // Outside the try on purpose: a refusal of the selection itself ends the call even when there
    // are other files.
    for (std::size_t number : SelectedRecords(selection, instrument->records, file)) {
      sources.push_back({file, instrument, number, nullptr});
    }
  }
  return sources;
}

SourcedCurve CommonOptions::ReadCurve(const CurveSource& source) const {
  // Must come first: an unread source has no `instrument` and would otherwise be taken for a curve
  // file below.
  if (source.unread) std::rethrow_exception(source.unread);
  SourcedCurve read;
  if (!source.instrument) {
    analysis::CurveReadOptions options;
    options.scale =
        celsius ? analysis::TemperatureScale::kCelsius : analysis::TemperatureScale::kKelvin;
    // Goes with merging, because dropping points whose temperature goes back depends on the order
    // in which the points come.
    options.timeOrder = mergeRepeated;
    read.curve = analysis::ReadCurveFile(source.file, options);
    // The header's unit decided the temperatures: the user is told, as the
    // window tells its user.
    if (const std::string note = analysis::TemperatureUnitNote(read.curve, options); !note.empty())
      read.notes.push_back(note);
    if (mergeRepeated) {
      std::size_t merged = 0, dropped = 0;
      read.curve = analysis::MergeRepeatedTemperatures(read.curve, &merged, &dropped);
      // Checked again here because merging shrinks a curve that was long enough when read; the
      // message gives the count left and the minimum.
      if (read.curve.temperaturesK.size() < analysis::kMinCurvePoints) {
        throw Exception(fmt::format(text::kCliFileMessage, Utf8Text(source.file),
                                    fmt::format(text::kRecordTooFewAfterMerge,
                                                read.curve.temperaturesK.size(),
                                                analysis::kMinCurvePoints)));
      }
      if (merged > 0 || dropped > 0) read.notes.push_back(MergeNote(merged, dropped));
    }
    return read;
  }
  const analysis::files::InstrumentRecord* record = source.Record();
  // Only a record that is a curve and of type TL is accepted. A null record skips this check and
  // leaves the number to CurveOfRecord.
  if (record && (!record->isCurve || record->type != "TL")) {
    throw Exception(fmt::format(text::kRecordNotCurve, Utf8Text(source.file), source.record,
                                Utf8Text(record->type)));
  }
  analysis::files::RecordCurve curve = analysis::files::CurveOfRecord(*source.instrument, source.record);
  read.curve = std::move(curve.curve);
  // The record's own rate only fills a gap: a rate already in the curve wins, and a rate of zero
  // or below is ignored, leaving the field empty. Records give K/s, so 0.5 becomes 30 K/min.
  if (!read.curve.heatingRateKPerMin && record && record->heatingRateKPerS &&
      *record->heatingRateKPerS > 0) {
    read.curve.heatingRateKPerMin = *record->heatingRateKPerS * 60.0;
  }
  // Records report merged and dropped points whether or not --merge-repeated was given, since that
  // option is not consulted on this branch.
  if (curve.mergedPoints > 0 || curve.droppedPoints > 0) {
    read.notes.push_back(MergeNote(curve.mergedPoints, curve.droppedPoints));
  }
  return read;
}

void AddOutputOptions(CLI::App& command, CommonOptions& options) {
  // CLI11 writes into `options` while parsing, so the object must outlive the parse; this holds
  // for the options of AddCurveOptions too.
  command.add_flag("--json", options.json, "Print one JSON object instead of the table");
  command
      .add_option("--constants", options.constants,
                  "codata2018: k = 8.617333262e-5 eV/K, q = 1.602176634e-19 C (CODATA 2018);\n"
                  "classic: the calculator's own, k = 1.3804e-23 J/K, 1.602e-19 J/eV and C")
      ->type_name("NAME")
      ->check(CLI::IsMember({analysis::kCodata2018.name, analysis::kClassicConstants.name}))
      ->capture_default_str();
}

void AddCurveOptions(CLI::App& command, CommonOptions& options) {
  command.add_flag("--celsius", options.celsius,
                   "Temperatures in the files (and any --range) are in degrees Celsius; a file whose "
                   "header names its unit (T (C), T [K]) is read as it says, with a note");
  command
      .add_option("--jobs", options.jobs,
                  "Threads for independent work (default: the cores); the output is the same\n"
                  "for any number")
      ->type_name("N")
      ->check(CLI::Range(1u, 1024u));
  // Stored as typed, without a check here; Records() parses it when Sources is called.
  command
      .add_option("--record", options.record,
                  "Records of an instrument file (BIN, BINX, XSYG, XLUM): numbers, ranges\n"
                  "and tl (every TL record), comma-separated (3,5,9-12); default: its only\n"
                  "TL record")
      ->type_name("LIST");
  command.add_flag("--merge-repeated", options.mergeRepeated,
                   "CSV and listings too: merge points of equal temperature (mean signal) and\n"
                   "drop those whose temperature goes back, as for instrument files");
  // Added last, so --json and --constants follow the curve options in the help.
  AddOutputOptions(command, options);
}

}  // namespace tsc::cli
