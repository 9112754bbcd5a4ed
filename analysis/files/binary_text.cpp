// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/files/binary_text.h"

#include <algorithm>
#include <cstddef>

namespace tsc::analysis {

bool LooksBinary(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 4096));
  std::size_t control = 0;
  for (const char c : head) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) return true;
    if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n' && byte != '\f' && byte != 0x1A)
      ++control;
    if (byte == 0x7F) ++control;
  }
  // In 4096 bytes, 409 control characters still pass as text and 410 do not; empty input gives 0 >
  // 0, so false.
  return control * 10 > head.size();
}

}  // namespace tsc::analysis
