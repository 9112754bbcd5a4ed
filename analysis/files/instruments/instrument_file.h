// SPDX-License-Identifier: GPL-3.0-or-later
// The files that thermoluminescence readers write (Risø BIN/BINX, lexsyg
// XSYG, XLUM) read into one list of records, whatever the format. A record
// keeps what a user selects and sorts by; a TL record also gives its glow
// curve in kelvin. Nothing here trusts what a file claims: sizes are checked
// against the bytes really there before anything is allocated.
#pragma once

#include <cstddef>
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
  std::vector<double> counts;             // the signal channels
  std::vector<double> temperaturesC;      // one per channel for TL records; empty otherwise
};

struct InstrumentFile {
  InstrumentFormat format = InstrumentFormat::kRisoBin;
  std::string formatName;  // "BIN", "BINX", "XSYG", "XLUM"
  std::vector<InstrumentRecord> records;
};

// A refusal: the Japanese message names the file, the record and the byte
// offset or XML element.
class InstrumentFileError : public Exception {
 public:
  using Exception::Exception;
};

// Whether the file's name or first bytes say it is one of the formats here.
bool IsInstrumentFile(std::string_view path, std::string_view firstBytes);

// Reads the whole file; throws InstrumentFileError, EFOpenError.
InstrumentFile ReadInstrumentFile(const std::string& path);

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
