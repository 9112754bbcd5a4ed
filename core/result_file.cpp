// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/result_file.h"

#include <unistd.h>

#include "core/replace_file.h"
#include "text/cp932.h"

namespace tsc {

// Builds the whole file in memory before ReplaceFile is called, so no file is touched while lines
// are still being converted; an empty listing gives an empty file.
std::string ListingBytes(const Listing& lines) {
  std::string bytes;
  for (const auto& line : lines) {
    bytes += text::Utf8ToCp932(line);
    bytes += "\r\n";
  }
  return bytes;
}

void WriteResultFile(const std::string& path, const Listing& lines) {
  WriteResultFile(path, lines, &::write);
}

void WriteResultFile(const std::string& path, const Listing& lines, WriteFunction write) {
  ReplaceFile(path, ListingBytes(lines), write);
}

}  // namespace tsc
