// SPDX-License-Identifier: GPL-3.0-or-later
// Well-formed UTF-8: shortest forms, no surrogates, at most U+10FFFF. Text
// that fails the check is taken as code page 932 (cp932.h) by its readers.
// The one decoder of the program: every reader of UTF-8 bytes (the check,
// the conversion to code page 932, the columns of tsc-cli's tables) takes
// a broken sequence the same way, as one replaced character per longest
// well-formed beginning (Unicode's "maximal subpart", as terminals and
// browsers show it).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tsc::text {

// The character that starts at bytes[i] (i < bytes.size()).
struct Utf8Character {
  // The code point, or U+FFFD where the bytes are broken.
  char32_t code;
  // Bytes taken: the whole sequence or, when broken, its longest
  // well-formed beginning, at least 1 (so "\xE3\x81" cut off by the end is
  // one broken character, "\x80\x80" two).
  std::size_t length;
  bool wellFormed;
};
Utf8Character DecodeUtf8(std::string_view bytes, std::size_t i);

// The length of the well-formed sequence that starts at bytes[i]
// (i < bytes.size()), 0 when none does.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i);

// The number of characters of well-formed UTF-8, or nothing.
std::optional<std::size_t> Utf8Characters(std::string_view bytes);

bool IsUtf8(std::string_view bytes);

}  // namespace tsc::text
