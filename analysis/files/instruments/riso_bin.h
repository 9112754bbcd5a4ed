// SPDX-License-Identifier: GPL-3.0-or-later
// Risø BIN/BINX files, versions 3–8: records walked by their LENGTH field,
// each header read through one table of fields per version (as R
// Luminescence's read_BIN2R lists them), the channels as 32-bit counts.
// Every size the file claims is checked against the bytes really left
// before anything is read or reserved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/files/instruments/instrument_file.h"

namespace tsc::analysis::files {

// Bytes read by offset: a file (through a buffer) or memory. Read returns
// false when the bytes could not be read (an I/O error).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  virtual bool Read(std::uint64_t offset, std::size_t count, unsigned char* out) = 0;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool Read(std::uint64_t offset, std::size_t count, unsigned char* out) override;

 private:
  std::string_view bytes_;
};

// Reads an open file descriptor of a regular file of the given size, in
// blocks of 1 MiB, so that the walk over small records costs one system
// call a block, not two a record.
class FileSource : public ByteSource {
 public:
  FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  bool Read(std::uint64_t offset, std::size_t count, unsigned char* out) override;

 private:
  bool Fill(std::uint64_t offset);
  int fd_;
  std::uint64_t size_;
  std::vector<unsigned char> buffer_;
  std::uint64_t bufferStart_ = 0;
};

// The header's size of a version (272, 423, 447 or 507), or nothing.
std::optional<std::size_t> RisoHeaderBytes(int version);

// Whether the first bytes look like the first record of a BIN file: a
// version 3–8 whose LENGTH covers its header and NPOINTS counts.
bool LooksLikeRisoBin(std::string_view firstBytes);

// Throws InstrumentFileError with the bare message (no file name);
// EFOpenError("") on a read error.
InstrumentFile ReadRisoBin(ByteSource& source, const InstrumentReadOptions& options);

// A TL record's channel temperatures in °C as R Luminescence places them:
// at the channels' ends, LOW + (HIGH − LOW)·i/N for i = 1..N; with a
// plateau (TOLDELAY, TOLON, TOLOFF not all 0) TOLDELAY channels rising from
// LOW to AN_TEMP, TOLON channels at AN_TEMP and TOLOFF channels rising from
// AN_TEMP to HIGH, each part at its channels' ends. Nothing when the three
// parts do not add up to the channels, or a field is missing.
std::optional<std::vector<double>> RisoTlTemperaturesC(const InstrumentRecord& record);

}  // namespace tsc::analysis::files
