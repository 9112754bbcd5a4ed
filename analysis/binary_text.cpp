// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/binary_text.h"

#include <algorithm>
#include <cstddef>

namespace tsc::analysis {

// Counts control characters in the head of the input and answers at once on the first NUL.
bool LooksBinary(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 4096));
  std::size_t control = 0;
  for (const char c : head) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0) return true;
    if (b < 0x20 && b != '\t' && b != '\r' && b != '\n' && b != '\f' && b != 0x1A) ++control;
    if (b == 0x7F) ++control;
  }
  // Whole-number test for more than a tenth: 409 of 4096 still passes as text, 410 does not, and
  // empty input gives false.
  return control * 10 > head.size();
}

}  // namespace tsc::analysis
