// SPDX-License-Identifier: GPL-3.0-or-later
// Text written as code page 932 and read back, from any bytes taken as
// UTF-8: what is read is well-formed, writing it again gives the same
// bytes, and each character of well-formed input comes back as one
// character (itself, its CP932 counterpart or "?"). Then the same as a
// listing: its result file bytes, opened again, give its lines as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/read_text_file.h"
#include "core/result_file.h"
#include "text/cp932.h"
#include "text/utf8.h"

namespace {

// The input's lines with the bytes a listing line never holds removed.
tsc::Listing ListingOf(std::string_view input) {
  tsc::Listing lines(1);
  for (const char c : input) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r' && c != '\0') {
      lines.back() += c;
    }
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string written = tsc::text::Utf8ToCp932(input);
  const std::string read = tsc::text::Cp932ToUtf8(written);
  const auto readCharacters = tsc::text::Utf8Characters(read);
  if (!readCharacters) std::abort();
  if (tsc::text::Utf8ToCp932(read) != written) std::abort();
  const auto inputCharacters = tsc::text::Utf8Characters(input);
  if (inputCharacters && *inputCharacters != *readCharacters) std::abort();

  const tsc::Listing lines = ListingOf(input);
  tsc::Listing opened;
  try {
    opened = tsc::DisplayListing(tsc::ListingBytes(lines));
  } catch (const tsc::EInvalidOperation&) {
    return 0;  // a line too long to show
  }
  if (opened.size() != lines.size()) std::abort();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (opened[i] != tsc::text::Cp932ToUtf8(tsc::text::Utf8ToCp932(lines[i]))) std::abort();
  }
  return 0;
}
