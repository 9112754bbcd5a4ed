// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/utf8.h"

namespace tsc::text {

// Checks UTF-8 one sequence at a time: the lead byte fixes the length, each continuation byte adds
// six bits, and the decoded value is then range-checked. Utf8Characters steps through a text by
// these lengths, and IsUtf8 asks only whether that walk reached the end.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  std::size_t length = 0;
  char32_t minimum = 0;
  char32_t code = 0;
  if (lead < 0x80) return 1;
  // C0 and C1 could start only overlong forms, so they end in 0 like a stray continuation byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  // Must precede the loop, which reads bytes[i + k] without a bound check.
  if (i + length > bytes.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    // E3 81 82 builds up as 0x3, 0xC1, 0x3042.
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and code points beyond Unicode.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::optional<std::size_t> Utf8Characters(std::string_view bytes) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < bytes.size(); ++characters) {
    const std::size_t length = Utf8SequenceLength(bytes, i);
    // Without this return a length of 0 would leave i in place and loop forever.
    if (length == 0) return std::nullopt;
    i += length;
  }
  return characters;
}

bool IsUtf8(std::string_view bytes) { return Utf8Characters(bytes).has_value(); }

}  // namespace tsc::text
