// SPDX-License-Identifier: GPL-3.0-or-later
// The files that thermoluminescence readers write (Risø BIN/BINX, lexsyg
// XSYG, XLUM) read into one list of records, whatever the format. A record
// keeps what a user selects and sorts by; a TL record also gives its glow
// curve in kelvin. Nothing here trusts what a file claims: sizes are checked
// against the bytes really there before anything is allocated.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/common/measured_curve.h"
#include "core/errors.h"

namespace tsc::analysis::files {

enum class InstrumentFormat { kRisoBin, kXsyg, kXlum };

// The record's kind as the BIN codes name it: "TL", "OSL", "IRSL", ...
// (LTYPE), or the XSYG/XLUM recordType mapped to the same names.
struct InstrumentRecord {
  std::size_t number = 0;   // 1-based, in file order
  std::string type;         // "TL", "OSL", "IRSL", "ROI" (v8 RECTYPE 128), ...
  bool isCurve = true;      // false for a region-of-interest record
  int version = 0;          // BIN version byte (3–8); 0 for XML formats
  std::optional<int> position, run, set;
  std::string sample, comment, dataType;  // DTYPE named ("Natural", "Dose", ...)
  std::optional<double> irradiationTimeS;
  std::optional<double> lowC, highC;      // as in the file (°C for TL)
  std::optional<double> heatingRateKPerS; // RATE, or the XSYG programme's
  std::optional<double> anTempC;
  int tolDelay = 0, tolOn = 0, tolOff = 0;
  std::string date, time;                 // as written ("yymmdd", "hhmmss")
  std::size_t byteOffset = 0;             // BIN: where the record starts
  std::size_t points = 0;                 // channels as the file gives them (kept or not)
  std::vector<double> counts;             // the signal channels
  std::vector<double> temperaturesC;      // one per channel for TL records; empty otherwise
};

struct InstrumentFile {
  InstrumentFormat format = InstrumentFormat::kRisoBin;
  std::string formatName;  // "BIN", "BINX", "XSYG", "XLUM"
  std::vector<InstrumentRecord> records;
  std::string name;        // the path or name it was read from, for messages
};

// A BIN/BINX file is walked record by record, so its size bounds only the
// time; memory is bounded by the largest record plus the channels kept (8
// bytes a channel). The XML formats are parsed whole (pugixml keeps the
// document and its nodes, a few times the file), hence the lower limit.
// Both are far above what a reader writes: a SAR sequence is well under a
// megabyte, a day of single-grain measurements some tens of megabytes.
inline constexpr std::uint64_t kMaxBinFileBytes = 4ull << 30;  // 4 GiB
inline constexpr std::size_t kMaxXmlFileBytes = 256u << 20;    // 256 MiB

struct InstrumentReadOptions {
  // Whether to keep a record's channels; every record's header is read
  // either way (points says how many channels it has). Null keeps all.
  // Listing the records of a large file without their channels keeps the
  // memory at one record.
  std::function<bool(const InstrumentRecord&)> keepChannels;
  // Set by another thread to give up the read: looked at between records
  // (and before the XML is parsed), which throws CurveReadCancelled
  // (analysis/files/curve_file.h). Null: never given up.
  const std::atomic<bool>* cancel = nullptr;
};

// A refusal: the Japanese message names the file, the record and the byte
// offset or XML element.
class InstrumentFileError : public Exception {
 public:
  using Exception::Exception;
};

// Whether the file's name or first bytes say it is one of the formats here.
bool IsInstrumentFile(std::string_view path, std::string_view firstBytes);

// The format the first bytes show (an XML root <Sample> of lexsyg, <xlum>,
// a BIN record header), else the one the name's extension names (.bin,
// .binx, .xsyg, .xlum, any case), else nothing.
std::optional<InstrumentFormat> DetectInstrumentFormat(std::string_view path,
                                                       std::string_view firstBytes);

// Reads the whole file; throws InstrumentFileError, EFOpenError. Every
// message begins with the path.
InstrumentFile ReadInstrumentFile(const std::string& path);
InstrumentFile ReadInstrumentFile(const std::string& path, const InstrumentReadOptions& options);

// The same on bytes in memory, read as the given format; messages begin
// with name.
InstrumentFile ParseInstrumentBytes(std::string_view bytes, std::string_view name,
                                    InstrumentFormat format,
                                    const InstrumentReadOptions& options = {});

// A TL record's glow curve in kelvin, as the analysis takes it: repeated
// temperatures merged (mean of their signals) and reversals in time order
// dropped, with how many points that touched; the heating rate from the
// record. Throws InstrumentFileError for a record that is not a TL curve.
struct RecordCurve {
  MeasuredCurve curve;
  std::size_t mergedPoints = 0;   // points folded into a neighbour of equal temperature
  std::size_t droppedPoints = 0;  // points whose temperature went back
};
RecordCurve CurveOfRecord(const InstrumentFile& file, std::size_t recordNumber);

}  // namespace tsc::analysis::files
