// SPDX-License-Identifier: GPL-3.0-or-later
// Texts that sit exactly at Open's limits, for the tests of each edge.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/read_text_file.h"

namespace tsc::testing {

// The longest line length whose line with CR LF is a power of two, so that
// a text of whole lines can be exactly kMaxDisplayTextBytes (a power of two).
inline std::size_t SizeTestLineChars() {
  std::size_t withBreak = 2;
  while (2 * withBreak - 2 <= kMaxDisplayLineChars) withBreak *= 2;
  return withBreak - 2;
}

// `count` lines of `chars` letters, each followed by `end`.
inline std::string LinesOf(std::size_t count, std::size_t chars, std::string_view end = "\r\n") {
  std::string line(chars, 'a');
  line += end;
  std::string text;
  text.reserve(count * line.size());
  for (std::size_t i = 0; i < count; ++i) text += line;
  return text;
}

// A text of whole lines, exactly kMaxDisplayTextBytes long.
inline std::string TextOfSizeLimit() {
  const std::size_t chars = SizeTestLineChars();
  return LinesOf(kMaxDisplayTextBytes / (chars + 2), chars);
}

}  // namespace tsc::testing
