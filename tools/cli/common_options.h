// SPDX-License-Identifier: GPL-3.0-or-later
// Options shared by the analysis subcommands: --json, --constants and, for
// those that read curves, --celsius, --jobs, --record and --merge-repeated.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "analysis/common/constants.h"
#include "analysis/common/measured_curve.h"
#include "analysis/files/instruments/instrument_file.h"
#include "tools/cli/record_selection.h"

namespace tsc::cli {

// Where one curve comes from: a curve file, or a record of an instrument
// file read once for all its records.
struct CurveSource {
  std::string file;
  std::shared_ptr<const analysis::files::InstrumentFile> instrument;  // null: a curve file
  std::size_t record = 0;  // 1-based, with `instrument`
  // Set when the file could not be read as an instrument file: reading the
  // curve throws it again, so that among several files its row says why.
  std::exception_ptr unread;

  // The record, or null for a curve file.
  const analysis::files::InstrumentRecord* Record() const;
};

// The file's name in UTF-8, and " レコード N" after it for a record: how
// tables and messages name the curve (as the window does).
std::string SourceLabel(const CurveSource& source);

// A note of the reading as a one-curve report says it: "レコード N: ..." for a
// record, the note alone for a curve file.
std::string NoteOfSource(const CurveSource& source, const std::string& note);

// A curve and what its reading changed (points merged or dropped), in
// Japanese, for the report's notes and JSON "warnings".
struct SourcedCurve {
  analysis::MeasuredCurve curve;
  std::vector<std::string> notes;
};

struct CommonOptions {
  bool json = false;
  std::string constants = "codata2018";
  bool celsius = false;
  unsigned jobs = 0;  // threads for independent work; 0: the cores
  std::string record;  // --record as typed
  bool mergeRepeated = false;

  unsigned Jobs() const;

  analysis::PhysicalConstants Constants() const;

  // --record read; a malformed value is a usage error (exit code 2).
  RecordSelection Records() const;

  // The curves `files` hold, in order: a curve file gives one, an
  // instrument file the records --record selects (without it, its only TL
  // record). Throws tsc::Exception for --record with a curve file, the
  // refusals of SelectedRecords (a file of several TL records without
  // --record) and, when it is the only file, one that cannot be read as an
  // instrument file; among several, such a file is a source of its own that
  // ReadCurve refuses.
  std::vector<CurveSource> Sources(const std::vector<std::string>& files) const;

  // Reads the curve in the scale --celsius chose (a curve file) or in
  // kelvin (a record), the heating rate from the record; throws
  // tsc::Exception.
  SourcedCurve ReadCurve(const CurveSource& source) const;
};

// --json and --constants.
void AddOutputOptions(CLI::App& command, CommonOptions& options);
// The above, --celsius, --jobs, --record and --merge-repeated.
void AddCurveOptions(CLI::App& command, CommonOptions& options);

}  // namespace tsc::cli
