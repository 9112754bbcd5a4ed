// SPDX-License-Identifier: GPL-3.0-or-later
// Open's reading of any file: line breaks, CP932 decoding and the limits.
// The first byte chooses where the bytes are cut in two for the piecewise
// normaliser; the rest is the file. One input in 32, picked by a hash of
// the input, is also read back from a real file: the reader's 1 MiB buffer
// costs tens of milliseconds under AddressSanitizer.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/line_breaks.h"
#include "core/read_text_file.h"
#include "text/utf8.h"

namespace {

std::optional<tsc::Listing> Display(std::string_view bytes) {
  try {
    return tsc::DisplayListing(bytes);
  } catch (const tsc::EInvalidOperation&) {
    return std::nullopt;
  }
}

// The same bytes read from a file through the reader Open uses.
std::optional<tsc::Listing> ReadBack(std::string_view bytes) {
  const int fd = memfd_create("display_listing_fuzz", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) std::abort();
    written += static_cast<std::size_t>(n);
  }
  std::optional<tsc::Listing> lines;
  try {
    lines = tsc::ReadTextFile("/proc/self/fd/" + std::to_string(fd));
  } catch (const tsc::EInvalidOperation&) {
  }
  close(fd);
  return lines;
}

// FNV-1a: a fixed choice per input, unrelated to how it was mutated.
bool ReadThroughFile(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash % 32 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Fed in two pieces, the normaliser gives the text of the whole.
  const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  tsc::LineBreakNormaliser normaliser;
  normaliser.Feed(bytes.substr(0, cut));
  normaliser.Feed(bytes.substr(cut));
  if (normaliser.text() != tsc::NormaliseLineBreaks(bytes)) std::abort();

  const auto lines = Display(bytes);
  if (lines) {
    if (lines->size() > tsc::kMaxDisplayLines) std::abort();
    for (const std::string& line : *lines) {
      if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) std::abort();
      const auto characters = tsc::text::Utf8Characters(line);
      if (!characters || *characters > tsc::kMaxDisplayLineChars) std::abort();
    }
  }
  if (ReadThroughFile(data, size) && ReadBack(bytes) != lines) std::abort();
  return 0;
}
