// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/files/instruments/instrument_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>

#include "analysis/files/curve_file.h"
#include "analysis/files/instruments/riso_bin.h"
#include "analysis/files/instruments/xlum_file.h"
#include "analysis/files/instruments/xsyg_file.h"
#include "analysis/files/repeated_temperatures.h"
#include "core/file_descriptor.h"
#include "core/units.h"
#include "text/instrument_texts.h"

namespace tsc::analysis::files {
namespace {

// Recognises a reader's file, parses it into records and turns one TL record into a curve in
// kelvin. The format comes from the first bytes, and from the name's extension only when the bytes
// settle nothing; it then sends the data to the BIN walker or to an XML parser. The path and
// in-memory entry points put the name before a refusal's message and store it in the result, where
// the curve step finds it for its own refusals. That step needs a record whose channels were kept
// during reading.
std::string LowerExtension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// The name of the first element, when the bytes begin as XML (a byte-order
// mark, blanks, declarations and comments may come before it).
std::optional<std::string_view> FirstElementName(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::size_t i = 0;
  while (i < bytes.size()) {
    while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i]))) ++i;
    // A BIN file leaves here at once: its version byte, 3 to 8, is neither a blank nor '<'.
    if (i >= bytes.size() || bytes[i] != '<') return std::nullopt;
    if (bytes.substr(i).starts_with("<?") || bytes.substr(i).starts_with("<!")) {
      const std::size_t end = bytes.find('>', i);
      if (end == std::string_view::npos) return std::nullopt;
      i = end + 1;
      continue;
    }
    std::size_t end = i + 1;
    while (end < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[end])) &&
           bytes[end] != '>' && bytes[end] != '/') {
      ++end;
    }
    std::string_view name = bytes.substr(i + 1, end - i - 1);
    // A namespace prefix is cut, so "a:Sample" gives "Sample". The view returned points into the
    // caller's bytes and lives no longer than they do.
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
      name.remove_prefix(colon + 1);
    }
    return name;
  }
  return std::nullopt;
}

std::optional<InstrumentFormat> FormatOfContent(std::string_view firstBytes) {
  if (const auto name = FirstElementName(firstBytes)) {
    if (*name == "Sample") return InstrumentFormat::kXsyg;
    if (*name == "xlum") return InstrumentFormat::kXlum;
    // XML with some other root is not tried as BIN; the caller falls back on the extension.
    return std::nullopt;
  }
  if (LooksLikeRisoBin(firstBytes)) return InstrumentFormat::kRisoBin;
  return std::nullopt;
}

// Compared in lower case and on the last path component only, so "run.BINX" is BIN while
// "data.bin/readme" names no format.
std::optional<InstrumentFormat> FormatOfName(std::string_view path) {
  const std::string extension = LowerExtension(path);
  if (extension == "bin" || extension == "binx") return InstrumentFormat::kRisoBin;
  if (extension == "xsyg") return InstrumentFormat::kXsyg;
  if (extension == "xlum") return InstrumentFormat::kXlum;
  return std::nullopt;
}

InstrumentFileError Named(std::string_view name, const std::string& message) {
  return InstrumentFileError(fmt::format(text::kInstrumentMessage, name, message));
}

InstrumentFile ParseXml(std::string_view bytes, InstrumentFormat format,
                        const InstrumentReadOptions& options) {
  // Anything that is not XSYG goes to the XLUM parser, so callers must have taken BIN out first.
  return format == InstrumentFormat::kXsyg ? ParseXsyg(bytes, options) : ParseXlum(bytes, options);
}

}  // namespace

std::optional<InstrumentFormat> DetectInstrumentFormat(std::string_view path,
                                                       std::string_view firstBytes) {
  if (const auto format = FormatOfContent(firstBytes)) return format;
  return FormatOfName(path);
}

bool IsInstrumentFile(std::string_view path, std::string_view firstBytes) {
  return DetectInstrumentFormat(path, firstBytes).has_value();
}

InstrumentFile ParseInstrumentBytes(std::string_view bytes, std::string_view name,
                                    InstrumentFormat format, const InstrumentReadOptions& options) {
  InstrumentFile file;
  try {
    // The BIN reader makes its own check for empty input; the XML branch does it here, together
    // with the size limit, before a parser sees the bytes.
    if (format == InstrumentFormat::kRisoBin) {
      MemorySource source(bytes);
      file = ReadRisoBin(source, options);
    } else {
      if (bytes.empty()) throw InstrumentFileError(text::kInstrumentEmpty);
      if (bytes.size() > kMaxXmlFileBytes) {
        throw InstrumentFileError(
            fmt::format(text::kInstrumentTooLarge, bytes.size(), kMaxXmlFileBytes));
      }
      file = ParseXml(bytes, format, options);
    }
  } catch (const InstrumentFileError& error) {
    // Only refusals are rebuilt with the name. CurveReadCancelled is no InstrumentFileError and
    // passes through unchanged.
    throw Named(name, error.Message());
  }
  file.name = std::string(name);
  return file;
}

InstrumentFile ReadInstrumentFile(const std::string& path) { return ReadInstrumentFile(path, {}); }

InstrumentFile ReadInstrumentFile(const std::string& path, const InstrumentReadOptions& options) {
  // O_NONBLOCK so that opening a pipe without a writer does not wait; only
  // a regular file is read, as a pipe or device may never end.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.Valid()) throw FOpenError(path);
  struct stat st {};
  // The open descriptor is examined, not the path, so the checks and the later reads concern the
  // same file even if the path is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) throw FOpenError(path);
  if (!S_ISREG(st.st_mode)) throw EFOpenError(fmt::format(text::kInstrumentNotRegular, path));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  FileSource source(fd.get(), size);
  unsigned char head[512];
  // At most 512 bytes are looked at. A BIN record needs no more than 15 of them to be recognised;
  // an XML root that starts further on leaves the decision to the extension.
  const std::size_t headBytes = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof head));
  if (!source.Read(0, headBytes, head)) throw FOpenError(path);
  const std::string_view first(reinterpret_cast<const char*>(head), headBytes);
  const std::optional<InstrumentFormat> format = DetectInstrumentFormat(path, first);
  // Tested before the format, so an empty file is reported as empty even when its extension is
  // unknown too.
  if (size == 0) throw Named(path, text::kInstrumentEmpty);
  if (!format) throw Named(path, text::kInstrumentUnknownFormat);

  InstrumentFile file;
  try {
    if (*format == InstrumentFormat::kRisoBin) {
      if (size > kMaxBinFileBytes) {
        throw InstrumentFileError(fmt::format(text::kInstrumentTooLarge, size, kMaxBinFileBytes));
      }
      file = ReadRisoBin(source, options);
    } else {
      if (size > kMaxXmlFileBytes) {
        throw InstrumentFileError(fmt::format(text::kInstrumentTooLarge, size, kMaxXmlFileBytes));
      }
      // The limit was checked above, so a huge size never leads to this allocation.
      std::string bytes(static_cast<std::size_t>(size), '\0');
      if (!source.Read(0, bytes.size(), reinterpret_cast<unsigned char*>(bytes.data()))) {
        throw FOpenError(path);
      }
      file = ParseXml(bytes, *format, options);
    }
  } catch (const InstrumentFileError& error) {
    throw Named(path, error.Message());
  } catch (const EFOpenError&) {
    // ReadRisoBin throws EFOpenError with an empty name because it knows only a ByteSource; the
    // path is put in here.
    throw FOpenError(path);
  }
  file.name = path;
  return file;
}

// Checks run from the general to the particular, so that the message names the first real
// obstacle: the number, the kind of record, its channels, its temperature axis, then the single
// values. Only a record that passes them all is merged and copied out; the file itself is left
// unchanged.
RecordCurve CurveOfRecord(const InstrumentFile& file, std::size_t recordNumber) {
  const auto refuse = [&](const std::string& message) -> InstrumentFileError {
    // A file built without a name gets the bare message instead of one with an empty prefix.
    return file.name.empty() ? InstrumentFileError(message) : Named(file.name, message);
  };
  // Numbers are 1-based: with three records, 0 and 4 are refused and 3 reads index 2. Testing for
  // less than 1 first keeps the subtraction below from wrapping.
  if (recordNumber < 1 || recordNumber > file.records.size()) {
    throw refuse(fmt::format(text::kRecordNotFound, recordNumber, file.records.size()));
  }
  const InstrumentRecord& record = file.records[recordNumber - 1];
  if (record.type == "ROI") throw refuse(fmt::format(text::kRecordRegionOfInterest, recordNumber));
  if (record.type != "TL" || !record.isCurve) {
    throw refuse(fmt::format(text::kRecordNotTl, recordNumber, record.type));
  }
  // The header's channel count is kept even when keepChannels declined the channels, so a
  // difference here means that the counts were not loaded.
  if (record.counts.size() != record.points) {
    throw refuse(fmt::format(text::kRecordNoChannels, recordNumber));
  }
  // Too few channels for any curve, whatever their temperatures: said as
  // such, before the plateau fields or the merge could be blamed.
  if (record.points < kMinCurvePoints) {
    throw refuse(fmt::format(text::kRecordTooFewChannels, recordNumber, record.points,
                             kMinCurvePoints));
  }
  if (record.temperaturesC.size() != record.counts.size()) {
    // What kept the BIN axis from being placed, the ramp's ends first.
    if (!record.lowC || !record.highC) throw refuse(fmt::format(text::kRecordNoRamp, recordNumber));
    if ((record.tolDelay != 0 || record.tolOn != 0 || record.tolOff != 0) && !record.anTempC) {
      throw refuse(fmt::format(text::kRecordPlateauWithoutAnTemp, recordNumber, record.tolDelay,
                               record.tolOn, record.tolOff));
    }
    // The remaining case: the three channel numbers do not describe the record, for example 50 +
    // 100 + 50 against 250 channels, or one of them is negative.
    throw refuse(fmt::format(text::kRecordPlateauChannels, recordNumber, record.tolDelay,
                             record.tolOn, record.tolOff, record.points));
  }
  std::vector<double> kelvin(record.temperaturesC.size());
  for (std::size_t i = 0; i < kelvin.size(); ++i) {
    kelvin[i] = record.temperaturesC[i] + kZeroCelsiusK;
    // Checked before the merge, which would otherwise compare or average NaN and infinity. The
    // message counts channels from 1.
    if (!std::isfinite(kelvin[i]) || !std::isfinite(record.counts[i])) {
      throw refuse(fmt::format(text::kRecordNotFinite, recordNumber, i + 1));
    }
    if (!(kelvin[i] > 0)) {
      throw refuse(fmt::format(text::kRecordTemperatureNotPositive, recordNumber, i + 1,
                               record.temperaturesC[i]));
    }
  }
  RepeatedTemperatureMerge merge = MergeRepeatedTemperatures(kelvin, record.counts);
  // The minimum is tested again because merging shrinks the curve: six channels with one repeated
  // temperature leave five points and pass, with two repeats four and are refused.
  if (merge.temperatures.size() < kMinCurvePoints) {
    throw refuse(fmt::format(text::kRecordTooFewPoints, recordNumber, merge.temperatures.size(),
                             kMinCurvePoints));
  }
  RecordCurve result;
  result.curve.temperaturesK = std::move(merge.temperatures);
  result.curve.signal = std::move(merge.signal);
  // A missing, non-finite, zero or negative rate is not passed on; the curve is still returned,
  // with its rate field untouched. A rate of 5 K/s becomes 300 K/min.
  if (record.heatingRateKPerS && std::isfinite(*record.heatingRateKPerS) &&
      *record.heatingRateKPerS > 0) {
    result.curve.heatingRateKPerMin = KPerMinFromKPerS(*record.heatingRateKPerS);
  }
  result.mergedPoints = merge.mergedPoints;
  result.droppedPoints = merge.droppedPoints;
  return result;
}

}  // namespace tsc::analysis::files
