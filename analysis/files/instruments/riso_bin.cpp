// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/files/instruments/riso_bin.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "analysis/files/curve_file.h"
#include "core/errors.h"
#include "text/instrument_texts.h"
#include "text/utf8.h"

namespace tsc::analysis::files {

// Walks a Risø BIN/BINX file record by record and works out the temperature of each TL channel.
// Bytes come through a ByteSource, either memory or a file with a block buffer, and both refuse a
// range that leaves the data. For each record the version byte fixes the header size, the size
// fields are checked against the bytes left, and a table of offsets fills the record before its
// channels are loaded. The temperature step comes last, since it uses the ramp and plateau fields
// already filled in.
bool MemorySource::Read(std::uint64_t offset, std::size_t count, unsigned char* out) {
  if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
  if (count == 0) return true;  // out may be null (an empty vector's data)
  std::memcpy(out, bytes_.data() + offset, count);
  return true;
}

namespace {

// Size of one buffered block, and also the limit from which a read bypasses the buffer. Both uses
// must agree: a buffered read has to fit into one block.
constexpr std::size_t kFileBlockBytes = 1u << 20;

// Loops because pread may return fewer bytes than asked, and starts again after a signal. A result
// of 0 is the end of the file, as when it shrank after its size was taken, and counts as failure,
// so the caller never gets a partly filled range as success.
bool PreadAll(int fd, std::uint64_t offset, std::size_t count, unsigned char* out) {
  while (count > 0) {
    const ssize_t got = ::pread(fd, out, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    offset += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool FileSource::Fill(std::uint64_t offset) {
  // The caller must have checked that offset is not past size_, or the subtraction would wrap.
  // Near the end the block is shorter: 300 bytes when only 300 are left.
  const std::uint64_t wanted = std::min<std::uint64_t>(kFileBlockBytes, size_ - offset);
  buffer_.resize(static_cast<std::size_t>(wanted));
  bufferStart_ = offset;
  if (!PreadAll(fd_, offset, buffer_.size(), buffer_.data())) {
    // An emptied buffer matches no later read, so bytes from a failed fill are never handed out.
    buffer_.clear();
    return false;
  }
  return true;
}

bool FileSource::Read(std::uint64_t offset, std::size_t count, unsigned char* out) {
  // Written as a subtraction because offset + count could overflow; the first test keeps size_ -
  // offset from wrapping.
  if (offset > size_ || count > size_ - offset) return false;
  if (count == 0) return true;
  // A large read (a record of many channels) goes straight to the caller.
  if (count >= kFileBlockBytes) return PreadAll(fd_, offset, count, out);
  const auto inBuffer = [&] {
    return offset >= bufferStart_ && offset - bufferStart_ + count <= buffer_.size();
  };
  // One fill is enough: count is below the block size and within the file, so a block starting at
  // offset holds it all. The version byte, header and small channel blocks of successive records
  // thus mostly share one pread.
  if (!inBuffer() && !(Fill(offset) && inBuffer())) return false;
  std::memcpy(out, buffer_.data() + (offset - bufferStart_), count);
  return true;
}

namespace {

// The fields read, by name; where each lies differs by version.
enum class Field {
  kRecType, kRun, kSet, kPosition, kSample, kComment, kTime, kDate, kDataType, kLumType,
  kLow, kHigh, kRate, kAnnealTemp, kTolDelay, kTolOn, kTolOff, kIrrTime,
};
enum class Kind { kU8, kI16, kF32, kText };
// One table entry. Kind sets how the bytes are decoded and how many there are; width matters for
// text alone and is 0 otherwise.
struct FieldAt {
  Field field;
  Kind kind;
  std::size_t offset;  // from the record's start
  std::size_t width;   // of a text field, without its length byte
};

// Versions 3 and 4 (272-byte header).
constexpr std::array kFieldsV3V4{
    FieldAt{Field::kLumType, Kind::kU8, 8, 0},    FieldAt{Field::kLow, Kind::kF32, 9, 0},
    FieldAt{Field::kHigh, Kind::kF32, 13, 0},     FieldAt{Field::kRate, Kind::kF32, 17, 0},
    FieldAt{Field::kTolDelay, Kind::kI16, 27, 0}, FieldAt{Field::kTolOn, Kind::kI16, 29, 0},
    FieldAt{Field::kTolOff, Kind::kI16, 31, 0},   FieldAt{Field::kPosition, Kind::kU8, 33, 0},
    FieldAt{Field::kRun, Kind::kU8, 34, 0},       FieldAt{Field::kTime, Kind::kText, 35, 6},
    FieldAt{Field::kDate, Kind::kText, 42, 6},    FieldAt{Field::kDataType, Kind::kU8, 67, 0},
    FieldAt{Field::kIrrTime, Kind::kF32, 68, 0},  FieldAt{Field::kAnnealTemp, Kind::kF32, 79, 0},
    FieldAt{Field::kSample, Kind::kText, 105, 20}, FieldAt{Field::kComment, Kind::kText, 126, 80},
    FieldAt{Field::kSet, Kind::kU8, 208, 0},
};

// Versions 5–8, from b: 14, or 15 in version 8, whose byte 14 is RECTYPE.
// Every field read lies before the one (IRR_DOSERATEERR) that version 5
// lacks, so one table serves all four.
constexpr std::array kFieldsV5V8{
    FieldAt{Field::kRun, Kind::kI16, 0, 0},         FieldAt{Field::kSet, Kind::kI16, 2, 0},
    FieldAt{Field::kPosition, Kind::kI16, 4, 0},    FieldAt{Field::kSample, Kind::kText, 14, 20},
    FieldAt{Field::kComment, Kind::kText, 35, 80},  FieldAt{Field::kTime, Kind::kText, 250, 6},
    FieldAt{Field::kDate, Kind::kText, 257, 6},     FieldAt{Field::kDataType, Kind::kU8, 264, 0},
    FieldAt{Field::kLumType, Kind::kU8, 309, 0},    FieldAt{Field::kLow, Kind::kF32, 315, 0},
    FieldAt{Field::kHigh, Kind::kF32, 319, 0},      FieldAt{Field::kRate, Kind::kF32, 323, 0},
    FieldAt{Field::kAnnealTemp, Kind::kF32, 331, 0}, FieldAt{Field::kTolDelay, Kind::kI16, 339, 0},
    FieldAt{Field::kTolOn, Kind::kI16, 341, 0},     FieldAt{Field::kTolOff, Kind::kI16, 343, 0},
    FieldAt{Field::kIrrTime, Kind::kF32, 345, 0},
};

// Every field lies within the smallest header of the versions its table
// serves (272 bytes; 423 from version 5, with b at most 15), so reading it
// from a header of the record's size never leaves the bytes read.
constexpr bool FieldsFit(const auto& fields, std::size_t base, std::size_t headerBytes) {
  for (const FieldAt& at : fields) {
    // A text field takes one byte more than its width, for the length byte in front.
    const std::size_t size = at.kind == Kind::kU8 ? 1 : at.kind == Kind::kI16 ? 2
                             : at.kind == Kind::kF32 ? 4 : 1 + at.width;
    if (base + at.offset + size > headerBytes) return false;
  }
  return true;
}
static_assert(FieldsFit(kFieldsV3V4, 0, 272));
// Checked with base 15, the larger of the two in use, against version 5's header, the smallest.
// The last field, at 345, ends at 15 + 345 + 4 = 364, well inside 423. A new table entry that does
// not fit stops the build.
static_assert(FieldsFit(kFieldsV5V8, 15, 423));

// Indexed by the code in the file, so the order is part of the format: code 0 is "TL", the name
// that the temperature step and CurveOfRecord look for.
constexpr std::array<const char*, 14> kLumTypeNames{
    "TL", "OSL", "IRSL", "M-IR", "M-VIS", "TOL", "TRPOSL", "RIR", "RBR", "USER", "POSL", "SGOSL",
    "RL", "XRF"};
constexpr std::array<const char*, 8> kDataTypeNames{
    "Natural", "N+dose", "Bleach", "Bleach+dose", "Natural (Bleach)", "N+dose (Bleach)", "Dose",
    "Background"};

constexpr int kRecTypeRegionOfInterest = 128;

// Numbers are put together byte by byte, low byte first, so neither the host's byte order nor
// alignment matters: 0x10 0x01 gives 272.
std::uint16_t U16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t I32(const unsigned char* p) {
  return static_cast<std::int32_t>(U32(p));
}
double F32(const unsigned char* p) {
  const std::uint32_t bits = U32(p);
  float value;
  // The bits are copied, not converted: the integer holds the float's pattern, and memcpy
  // reinterprets it without breaking aliasing rules.
  std::memcpy(&value, &bits, sizeof value);
  return static_cast<double>(value);
}

// A text field: its length byte (cut to the field's width), then the
// bytes. Text that is not UTF-8 is read as Latin-1, which is what the
// reader's Windows software writes for Western names.
std::string TextField(const unsigned char* p, std::size_t width) {
  // A length byte of 200 in a 20-byte field reads 20 bytes, so a wrong length cannot run into the
  // next field.
  const std::size_t length = std::min<std::size_t>(p[0], width);
  std::string bytes(reinterpret_cast<const char*>(p + 1), length);
  // Trailing NULs and blanks pad the field.
  while (!bytes.empty() && (bytes.back() == '\0' || bytes.back() == ' ')) bytes.pop_back();
  // Control characters become '?' in both branches. In UTF-8 this cannot damage a longer
  // character, whose bytes are all 0x80 or above.
  if (text::IsUtf8(bytes)) {
    std::replace_if(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
    return bytes;
  }
  std::string utf8;
  for (unsigned char c : bytes) {
    if (c < 0x20) {
      utf8 += '?';
    } else if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      // Latin-1 codes equal the Unicode code points, so two bytes suffice: 0xF8 (ø) becomes 0xC3
      // 0xB8.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// Decodes by kind first, then stores by field, so a field may be one byte in one version and two
// in another without a second case. The header must already have passed the length checks for its
// version.
void FillField(InstrumentRecord& record, const FieldAt& at, const unsigned char* header) {
  const unsigned char* p = header + at.offset;
  int integer = 0;
  double real = 0;
  std::string textValue;
  switch (at.kind) {
    case Kind::kU8: integer = p[0]; break;
    // The cast through int16_t keeps the sign: 0xFFFF is -1, not 65535. RisoTlTemperaturesC relies
    // on this to refuse negative plateau numbers.
    case Kind::kI16: integer = static_cast<std::int16_t>(U16(p)); break;
    case Kind::kF32: real = F32(p); break;
    case Kind::kText: textValue = TextField(p, at.width); break;
  }
  // A float field that is not finite says nothing; it stays unset.
  const std::optional<double> realValue =
      std::isfinite(real) ? std::optional<double>(real) : std::nullopt;
  switch (at.field) {
    case Field::kRecType: break;
    case Field::kRun: record.run = integer; break;
    case Field::kSet: record.set = integer; break;
    case Field::kPosition: record.position = integer; break;
    case Field::kSample: record.sample = textValue; break;
    case Field::kComment: record.comment = textValue; break;
    case Field::kTime: record.time = textValue; break;
    case Field::kDate: record.date = textValue; break;
    case Field::kDataType:
      // An unknown code is kept as text with its number instead of failing the read. The code
      // comes from a single byte, so it is never negative before the cast.
      record.dataType = static_cast<std::size_t>(integer) < kDataTypeNames.size()
                            ? kDataTypeNames[static_cast<std::size_t>(integer)]
                            : fmt::format("DTYPE {}", integer);
      break;
    case Field::kLumType:
      record.type = static_cast<std::size_t>(integer) < kLumTypeNames.size()
                        ? kLumTypeNames[static_cast<std::size_t>(integer)]
                        : fmt::format("LTYPE {}", integer);
      break;
    case Field::kLow: record.lowC = realValue; break;
    case Field::kHigh: record.highC = realValue; break;
    case Field::kRate: record.heatingRateKPerS = realValue; break;
    case Field::kAnnealTemp: record.anTempC = realValue; break;
    case Field::kTolDelay: record.tolDelay = integer; break;
    case Field::kTolOn: record.tolOn = integer; break;
    case Field::kTolOff: record.tolOff = integer; break;
    case Field::kIrrTime: record.irradiationTimeS = realValue; break;
  }
}

[[noreturn]] void Refuse(const std::string& message) { throw InstrumentFileError(message); }

// What the first bytes of a record say about its size, before the rest of
// the header is read.
struct RecordSizes {
  // Wide types on purpose: points is signed so that a negative NPOINTS can be seen and refused,
  // and length is 64-bit for comparison with file offsets.
  std::uint64_t length = 0;
  std::int64_t points = 0;
  int recType = 0;
};

// The bytes that hold LENGTH and NPOINTS (and RECTYPE in version 8).
std::size_t SizeFieldsBytes(int version) { return version <= 4 ? 8 : version == 8 ? 15 : 14; }

RecordSizes SizesOf(int version, const unsigned char* p) {
  RecordSizes sizes;
  // Versions 3 and 4 hold both numbers in 16 unsigned bits, so their point count cannot be
  // negative; from version 5 on they take 32 bits, and the count is signed.
  if (version <= 4) {
    sizes.length = U16(p + 2);
    sizes.points = U16(p + 6);
  } else {
    sizes.length = U32(p + 2);
    sizes.points = I32(p + 10);
    if (version == 8) sizes.recType = p[14];
  }
  return sizes;
}

}  // namespace

// Also serves as the list of versions that can be read: nothing returned means unknown. A new
// version needs a size here and a field table that fits it.
std::optional<std::size_t> RisoHeaderBytes(int version) {
  switch (version) {
    case 3:
    case 4: return 272;
    case 5: return 423;
    case 6:
    case 7: return 447;
    case 8: return 507;
    default: return std::nullopt;
  }
}

bool LooksLikeRisoBin(std::string_view firstBytes) {
  if (firstBytes.empty()) return false;
  const int version = static_cast<unsigned char>(firstBytes[0]);
  const std::optional<std::size_t> header = RisoHeaderBytes(version);
  // The size fields are read only when the bytes given reach them, so a short first block is
  // simply not recognised.
  if (!header || firstBytes.size() < SizeFieldsBytes(version)) return false;
  const RecordSizes sizes =
      SizesOf(version, reinterpret_cast<const unsigned char*>(firstBytes.data()));
  // The order of the tests matters: length against header keeps the subtraction from wrapping, and
  // the sign test comes before the cast to unsigned. A version 4 record of length 1272 has room
  // for 1000 bytes, so 250 points pass and 251 do not. A region-of-interest record skips the last
  // test, as the reader does.
  return sizes.length >= *header && sizes.points >= 0 &&
         (sizes.recType == kRecTypeRegionOfInterest ||
          static_cast<std::uint64_t>(sizes.points) * 4 <= sizes.length - *header);
}

// Either returns all records or throws; a bad record is never skipped, because the next one is
// found only through its LENGTH. Refusals give the record number and offset, without the file's
// name, which the callers add.
InstrumentFile ReadRisoBin(ByteSource& source, const InstrumentReadOptions& options) {
  InstrumentFile file;
  file.format = InstrumentFormat::kRisoBin;
  const std::uint64_t size = source.Size();
  if (size == 0) Refuse(text::kInstrumentEmpty);
  // Both buffers live outside the loop, so their memory is reused from record to record and grows
  // only to the largest one.
  std::vector<unsigned char> header;
  std::vector<unsigned char> channelBytes;
  // Each record is read by its own version byte, as R Luminescence does:
  // files merged from sequences of different versions stay readable. A
  // LENGTH that throws the walk into the counts is still caught: a count's
  // bytes make a version byte with a LENGTH of 0 or past the end.
  int highestVersion = 0;
  std::uint64_t offset = 0;
  while (offset < size) {
    if (options.cancel && options.cancel->load(std::memory_order_relaxed)) {
      throw CurveReadCancelled();
    }
    const std::size_t number = file.records.size() + 1;
    const std::uint64_t left = size - offset;
    unsigned char versionByte = 0;
    // The version byte is read alone, since it decides how long the header is. The empty name in
    // the exception is replaced by the path in ReadInstrumentFile.
    if (!source.Read(offset, 1, &versionByte)) throw EFOpenError("");
    const int version = versionByte;
    const std::optional<std::size_t> headerBytes = RisoHeaderBytes(version);
    if (!headerBytes) Refuse(fmt::format(text::kBinBadVersion, number, offset, version));
    if (left < *headerBytes) {
      Refuse(fmt::format(text::kBinTruncatedHeader, number, offset, *headerBytes, left));
    }
    header.resize(*headerBytes);
    if (!source.Read(offset, header.size(), header.data())) throw EFOpenError("");
    const RecordSizes sizes = SizesOf(version, header.data());
    // Also guarantees progress: an accepted LENGTH is at least the header's size, so offset grows
    // on each turn and the loop ends, even for a LENGTH of 0 in the file.
    if (sizes.length < *headerBytes) {
      Refuse(fmt::format(text::kBinLengthTooShort, number, offset, sizes.length, *headerBytes));
    }
    // Compared with what is left, not with the whole size, so offset never passes size and the
    // next subtraction cannot wrap.
    if (sizes.length > left) {
      Refuse(fmt::format(text::kBinLengthPastEnd, number, offset, sizes.length, left));
    }
    if (sizes.points < 0) Refuse(fmt::format(text::kBinNegativePoints, number, offset, sizes.points));
    const bool regionOfInterest = sizes.recType == kRecTypeRegionOfInterest;
    const std::uint64_t points = static_cast<std::uint64_t>(sizes.points);
    const std::uint64_t room = sizes.length - *headerBytes;
    // A region-of-interest record holds its regions where the counts would
    // be; NPOINTS does not size them.
    if (!regionOfInterest && points * 4 > room) {
      Refuse(fmt::format(text::kBinPointsDoNotFit, number, offset, points, points * 4,
                         sizes.length, room));
    }

    InstrumentRecord record;
    record.number = number;
    record.version = version;
    record.byteOffset = static_cast<std::size_t>(offset);
    if (version <= 4) {
      for (const FieldAt& at : kFieldsV3V4) FillField(record, at, header.data());
    } else {
      const std::size_t b = version == 8 ? 15 : 14;
      // Entries are copied because the table is constant and each offset must be moved by b: LTYPE
      // at 309 lies at byte 323 in versions 5 to 7 and at 324 in version 8.
      for (FieldAt at : kFieldsV5V8) {
        at.offset += b;
        FillField(record, at, header.data());
      }
    }
    if (regionOfInterest) {
      // Replaces the name that FillField took from LTYPE; points stays 0 and keepChannels is not
      // asked.
      record.type = "ROI";
      record.isCurve = false;
    } else {
      record.points = static_cast<std::size_t>(points);
      // The callback sees the header fields and points, but no counts or temperatures yet. When it
      // declines, the channel bytes are not read and the walk goes on by LENGTH.
      if (!options.keepChannels || options.keepChannels(record)) {
        channelBytes.resize(static_cast<std::size_t>(points * 4));
        if (!source.Read(offset + *headerBytes, channelBytes.size(), channelBytes.data())) {
          throw EFOpenError("");
        }
        record.counts.resize(record.points);
        for (std::size_t i = 0; i < record.points; ++i) {
          // Counts are signed 32-bit values, and a double holds each of them exactly.
          record.counts[i] = static_cast<double>(I32(channelBytes.data() + 4 * i));
        }
        if (record.type == "TL") {
          // Without a usable ramp the temperatures stay empty and the record is still listed;
          // CurveOfRecord explains the reason when the curve is asked for.
          if (auto temperatures = RisoTlTemperaturesC(record)) {
            record.temperaturesC = std::move(*temperatures);
          }
        }
      }
    }
    highestVersion = std::max(highestVersion, version);
    file.records.push_back(std::move(record));
    // Steps by LENGTH, not by header plus channels, so extra bytes after the counts are passed
    // over.
    offset += sizes.length;
  }
  // The highest version decides for a mixed file: records of versions 4 and 6 together give
  // "BINX".
  file.formatName = highestVersion >= 5 ? "BINX" : "BIN";
  return file;
}

// Gives exactly one temperature per channel, or nothing when the header's fields do not determine
// the axis. It works from points and not from the counts, so it needs no loaded channels.
std::optional<std::vector<double>> RisoTlTemperaturesC(const InstrumentRecord& record) {
  if (!record.lowC || !record.highC) return std::nullopt;
  const double low = *record.lowC;
  const double high = *record.highC;
  const std::size_t n = record.points;
  std::vector<double> temperatures;
  // Channel i of a ramp of m channels from a to b ends at a + (b − a)·i/m.
  const auto ramp = [&](double from, double to, std::size_t m) {
    // Starting at 1 gives the temperature at the channel's end: 0 to 500 °C in 250 channels runs
    // 2, 4, up to 500. With m = 0 nothing is added and nothing is divided.
    for (std::size_t i = 1; i <= m; ++i) {
      temperatures.push_back(from + (to - from) * static_cast<double>(i) / static_cast<double>(m));
    }
  };
  if (record.tolDelay == 0 && record.tolOn == 0 && record.tolOff == 0) {
    temperatures.reserve(n);
    ramp(low, high, n);
    return temperatures;
  }
  // The sign must be tested before the casts below, where -1 would become a huge unsigned number.
  if (!record.anTempC || record.tolDelay < 0 || record.tolOn < 0 || record.tolOff < 0) {
    return std::nullopt;
  }
  const auto delay = static_cast<std::size_t>(record.tolDelay);
  const auto on = static_cast<std::size_t>(record.tolOn);
  const auto off = static_cast<std::size_t>(record.tolOff);
  // The three parts must cover the channels exactly; otherwise temperatures would be shifted
  // against counts, so no axis is given.
  if (delay + on + off != n) return std::nullopt;
  temperatures.reserve(n);
  // Ramp, plateau, ramp. With low 0, plateau 100, high 300 and 2, 3 and 4 channels: 50, 100, then
  // 100 three times, then 150, 200, 250, 300. The plateau's equal temperatures are folded later by
  // MergeRepeatedTemperatures.
  ramp(low, *record.anTempC, delay);
  temperatures.insert(temperatures.end(), on, *record.anTempC);
  ramp(*record.anTempC, high, off);
  return temperatures;
}

}  // namespace tsc::analysis::files
