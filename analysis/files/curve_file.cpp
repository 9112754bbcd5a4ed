// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/files/curve_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "analysis/common/message_fill.h"
#include "analysis/files/number_cell.h"
#include "analysis/files/result_file_header.h"
#include "core/file_descriptor.h"
#include "core/number_text.h"
#include "core/units.h"
#include "text/analysis_texts.h"
#include "text/curve_file_texts.h"

namespace tsc::analysis {
namespace {

struct Point {
  double temperatureK;
  double signal;
  double temperatureAsRead;  // for the message about a repeated temperature
  std::size_t line;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A cell without its blanks and without one pair of enclosing double quotes.
std::string_view CellText(std::string_view text) {
  text = Trimmed(text);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = Trimmed(text.substr(1, text.size() - 2));
  }
  return text;
}

// 0 stands for runs of blanks.
char DelimiterOf(std::string_view line) {
  for (char candidate : {'\t', ';', ','}) {
    if (line.find(candidate) != std::string_view::npos) return candidate;
  }
  return 0;
}

std::vector<std::string_view> SplitCells(std::string_view line, char delimiter) {
  std::vector<std::string_view> cells;
  if (delimiter == 0) {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && IsBlank(line[i])) ++i;
      const std::size_t start = i;
      while (i < line.size() && !IsBlank(line[i])) ++i;
      if (i > start) cells.push_back(CellText(line.substr(start, i - start)));
    }
    return cells;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(delimiter, start);
    cells.push_back(CellText(line.substr(start, end - start)));
    if (end == std::string_view::npos) return cells;
    start = end + 1;
  }
}

// Lines between two looks at the cancel flag: about 0.1 ms of parsing.
constexpr std::size_t kLinesPerCancelCheck = 4096;

void StopIfCancelled(const CurveReadOptions& options) {
  if (options.cancel && options.cancel->load(std::memory_order_relaxed)) throw CurveReadCancelled();
}

template <typename... Args>
[[noreturn]] void Refuse(std::size_t line, fmt::format_string<Args...> format, Args&&... args) {
  throw CurveFileError(fmt::format(format, std::forward<Args>(args)...), line);
}

// UTF-16 code units (after the byte-order mark) as UTF-8; empty for an odd
// byte count or an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  const auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (static_cast<char32_t>(a) << 8 | b) : (static_cast<char32_t>(b) << 8 | a);
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 3 >= bytes.size()) return std::nullopt;
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Text characters each beside a NUL in the first four bytes ("3\0" "0\0"):
// UTF-16 of plain text, either byte order.
bool LooksLikeUtf16(std::string_view bytes) {
  if (bytes.size() < 4) return false;
  const auto text = [](char c) {
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\r' || c == '\n';
  };
  const bool little = text(bytes[0]) && bytes[1] == '\0' && text(bytes[2]) && bytes[3] == '\0';
  const bool big = bytes[0] == '\0' && text(bytes[1]) && bytes[2] == '\0' && text(bytes[3]);
  return little || big;
}

// FOpenError's message with the system's reason for `error` (errno).
EFOpenError OpenError(const std::string& path, int error) {
  std::string reason;
  switch (error) {
    case ENOENT: reason = text::kOpenReasonMissing; break;
    case EACCES:
    case EPERM: reason = text::kOpenReasonDenied; break;
    case EISDIR: reason = text::kOpenReasonFolder; break;
    case ENOTDIR: reason = text::kOpenReasonNotFolder; break;
    case ENAMETOOLONG: reason = text::kOpenReasonNameTooLong; break;
    case ELOOP: reason = text::kOpenReasonLoop; break;
    case EMFILE:
    case ENFILE: reason = text::kOpenReasonTooManyFiles; break;
    case EIO: reason = text::kOpenReasonIo; break;
    default:
      reason = fmt::format(text::kOpenReasonOther, error, std::strerror(error));
      break;
  }
  return EFOpenError(fmt::format(text::kCurveFileOpenReason, FOpenError(path).Message(), reason));
}

class CurveParser {
 public:
  explicit CurveParser(const CurveReadOptions& options) : options_(options) {}

  void Line(std::string_view raw, std::size_t number) {
    const std::string_view line = Trimmed(raw);
    if (line.empty()) return;
    const bool first = !seenText_;
    seenText_ = true;
    if (line.front() == '%' || line.front() == '#') {
      Comment(line, first, number);
    } else {
      Content(line, number);
    }
  }

  MeasuredCurve Finish() {
    MeasuredCurve curve;
    curve.fromResultFile = resultFile_;
    curve.heatingRateKPerMin = heatingRate_;
    curve.currentUnit = unit_;
    curve.headerTemperatureUnit = headerUnit_;

    double highest = 0;
    for (std::size_t i = 0; !options_.timeOrder && i < points_.size(); ++i) {
      if (i > 0 && points_[i].temperatureK < highest) {
        curve.firstOutOfOrderLine = points_[i].line;
        break;
      }
      highest = points_[i].temperatureK;
    }
    if (curve.firstOutOfOrderLine != 0) {
      std::stable_sort(points_.begin(), points_.end(), [](const Point& a, const Point& b) {
        return a.temperatureK < b.temperatureK;
      });
    }
    // Equal temperatures now stand side by side, in file order.
    for (std::size_t i = 1; !options_.timeOrder && i < points_.size(); ++i) {
      if (points_[i].temperatureK == points_[i - 1].temperatureK) {
        Refuse(points_[i].line, text::kCurveFileRepeatedTemperature,
               std::to_string(points_[i].line), NumberText(points_[i].temperatureAsRead),
               std::to_string(points_[i - 1].line));
      }
    }
    if (points_.size() < kMinCurvePoints) {
      Refuse(0, text::kCurveFileTooFewPoints, std::to_string(points_.size()),
             std::to_string(kMinCurvePoints));
    }

    curve.temperaturesK.reserve(points_.size());
    curve.signal.reserve(points_.size());
    for (const Point& point : points_) {
      curve.temperaturesK.push_back(point.temperatureK);
      curve.signal.push_back(point.signal);
    }
    return curve;
  }

 private:
  void Comment(std::string_view line, bool first, std::size_t number) {
    if (first && IsResultFileTitle(line)) {
      resultFile_ = true;
      if (options_.scale == TemperatureScale::kCelsius) {
        Refuse(number, text::kCurveFileCelsiusResultFile);
      }
      return;
    }
    if (!resultFile_) return;
    if (auto rate = ResultFileHeatingRateKPerMin(line)) {
      heatingRate_ = rate;
    } else if (auto rateText = ResultFileHeatingRateText(line)) {
      // The calculator writes only positive rates: a header's 0 (or one
      // that is 0 in K/s) was once left out silently, then named as a rate
      // that must be positive as if typed.
      Refuse(number, text::kCurveFileBadHeaderRate, std::to_string(number),
             QuotableText(*rateText));
    }
    if (auto unit = ResultFileCurrentUnit(line)) unit_ = unit;
  }

  Cell Read(std::string_view text) const {
    Cell cell = ReadNumberCell(text, '.');
    // The calculator writes its locale's separator; blanks keep its columns
    // apart, so a comma there can only be a decimal one.
    if (resultFile_ && cell.kind == CellKind::kNotNumber) cell = ReadNumberCell(text, ',');
    return cell;
  }

  void Content(std::string_view line, std::size_t number) {
    const bool first = !seenContent_;
    seenContent_ = true;
    // A header written with blanks says nothing about the data's separator.
    if (!resultFile_ && (first || (headerSeen_ && !seenData_ && delimiter_ == 0))) {
      delimiter_ = DelimiterOf(line);
    }
    const std::vector<std::string_view> cells = SplitCells(line, delimiter_);
    if (first && std::none_of(cells.begin(), cells.end(), [this](std::string_view cell) {
          return Read(cell).kind != CellKind::kNotNumber;
        })) {
      headerSeen_ = true;
      // The temperature's header may name its unit; the file knows best. The
      // calculator's result file is in kelvin whatever a line says.
      if (!cells.empty() && !resultFile_) headerUnit_ = HeaderTemperatureUnit(cells.front());
      return;
    }
    seenData_ = true;
    const std::string lineText = std::to_string(number);
    if (cells.size() != 2) {
      Refuse(number, text::kCurveFileColumnCount, lineText, std::to_string(cells.size()));
    }
    double values[2] = {0, 0};
    for (std::size_t k = 0; k < 2; ++k) {
      const Cell cell = Read(cells[k]);
      if (cell.kind == CellKind::kNotNumber) {
        Refuse(number, text::kCurveFileNotNumber, lineText, QuotableText(cells[k]));
      }
      if (cell.kind == CellKind::kNotFinite) {
        Refuse(number, text::kCurveFileNotFinite, lineText, QuotableText(cells[k]));
      }
      values[k] = cell.value;
    }
    const bool celsius = headerUnit_ == MeasuredCurve::HeaderUnit::kNone
                             ? options_.scale == TemperatureScale::kCelsius
                             : headerUnit_ == MeasuredCurve::HeaderUnit::kCelsius;
    const double kelvin = celsius ? values[0] + kZeroCelsiusK : values[0];
    if (!(kelvin > 0)) {
      Refuse(number, text::kCurveFileTemperatureNotPositive, lineText, QuotableText(cells[0]));
    }
    points_.push_back({kelvin, values[1], values[0], number});
  }

  CurveReadOptions options_;
  bool seenText_ = false;
  bool seenContent_ = false;
  bool headerSeen_ = false;
  bool seenData_ = false;
  bool resultFile_ = false;
  char delimiter_ = 0;
  std::optional<double> heatingRate_;
  std::optional<UnitRow> unit_;
  MeasuredCurve::HeaderUnit headerUnit_ = MeasuredCurve::HeaderUnit::kNone;
  std::vector<Point> points_;
};

}  // namespace

MeasuredCurve::HeaderUnit HeaderTemperatureUnit(std::string_view header) {
  std::string lower;
  for (char c : header) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  std::string squeezed;  // without blanks: "deg C" is "degc", "( K )" is "(k)"
  for (char c : lower)
    if (!IsBlank(c)) squeezed += c;
  const auto has = [&](std::string_view part) { return squeezed.find(part) != std::string::npos; };
  const auto endsWith = [&](std::string_view tail) { return squeezed.ends_with(tail); };
  if (has("°c") || has("\xE2\x84\x83") || has("degc") || has("celsius") || has("(c)") ||
      has("[c]") || endsWith("/c"))
    return MeasuredCurve::HeaderUnit::kCelsius;
  if (has("(k)") || has("[k]") || has("kelvin") || endsWith("/k"))
    return MeasuredCurve::HeaderUnit::kKelvin;
  return MeasuredCurve::HeaderUnit::kNone;
}

std::string TemperatureUnitNote(const MeasuredCurve& curve, const CurveReadOptions& options) {
  if (curve.headerTemperatureUnit == MeasuredCurve::HeaderUnit::kCelsius)
    return text::kCurveFileCelsiusFromHeader;
  if (curve.headerTemperatureUnit == MeasuredCurve::HeaderUnit::kKelvin &&
      options.scale == TemperatureScale::kCelsius)
    return text::kCurveFileKelvinFromHeader;
  return {};
}

MeasuredCurve ParseCurve(std::string_view bytes, const CurveReadOptions& options) {
  if (bytes.size() > kMaxCurveFileBytes) {
    Refuse(0, text::kCurveFileTooLarge, std::to_string(kMaxCurveFileBytes));
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);  // a UTF-8 byte-order mark
  // Windows' "Unicode" save is UTF-16 with its byte-order mark: read as
  // UTF-8. Without the mark its NUL bytes beside digits would be read as
  // cells that are no numbers; named instead.
  std::string fromUtf16;
  const bool little = bytes.starts_with("\xFF\xFE"), big = bytes.starts_with("\xFE\xFF");
  if (little || big) {
    std::optional<std::string> converted = Utf16ToUtf8(bytes.substr(2), big);
    if (!converted) Refuse(0, text::kCurveFileBadUtf16);
    fromUtf16 = std::move(*converted);
    bytes = fromUtf16;
  } else if (LooksLikeUtf16(bytes)) {
    Refuse(0, text::kCurveFileUtf16WithoutBom);
  }

  // CR LF, a lone CR and a lone LF each end a line. Neither byte can be part
  // of a code page 932 or UTF-8 character, so the split is safe before
  // decoding.
  CurveParser parser(options);
  std::size_t number = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n' && bytes[i] != '\r') continue;
    if (number % kLinesPerCancelCheck == 0) StopIfCancelled(options);
    parser.Line(bytes.substr(start, i - start), number++);
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) parser.Line(bytes.substr(start), number);
  // Sorting what came out of order is the one long step left.
  StopIfCancelled(options);
  return parser.Finish();
}

MeasuredCurve ReadCurveFile(const std::string& path, const CurveReadOptions& options) {
  // O_NONBLOCK so that opening a pipe without a writer does not wait; only
  // a regular file is read, as a pipe or device may never end.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.Valid()) throw OpenError(path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw OpenError(path, errno);
  if (S_ISDIR(st.st_mode)) throw OpenError(path, EISDIR);
  if (!S_ISREG(st.st_mode)) {
    throw EFOpenError(fmt::format(text::kCurveFileNotRegular, path));
  }
  // One byte beyond the limit tells a file that is too large.
  std::string bytes;
  char buffer[1 << 16];
  while (bytes.size() <= kMaxCurveFileBytes) {
    StopIfCancelled(options);
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw OpenError(path, errno);
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  try {
    return ParseCurve(bytes, options);
  } catch (const CurveFileError& error) {
    throw CurveFileError(fmt::format(text::kCurveFileMessage, path, error.Message()), error.line());
  }
}

}  // namespace tsc::analysis
