// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/utf8.h"

namespace tsc::text {

Utf8Character DecodeUtf8(std::string_view bytes, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
  constexpr Utf8Character kBroken{U'\uFFFD', 1, false};
  const unsigned char lead = at(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t code = 0;
  // The second byte's range excludes overlong forms (after E0, F0),
  // surrogates (after ED) and code points beyond U+10FFFF (after F4), so a
  // sequence is broken at the first byte that cannot continue it.
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return kBroken;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char low = k == 1 ? secondLow : 0x80;
    const unsigned char high = k == 1 ? secondHigh : 0xBF;
    if (i + k >= bytes.size() || at(k) < low || at(k) > high) return {U'\uFFFD', k, false};
    code = (code << 6) | (at(k) & 0x3F);
  }
  return {code, length, true};
}

std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i) {
  const Utf8Character character = DecodeUtf8(bytes, i);
  return character.wellFormed ? character.length : 0;
}

std::optional<std::size_t> Utf8Characters(std::string_view bytes) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < bytes.size(); ++characters) {
    const Utf8Character character = DecodeUtf8(bytes, i);
    if (!character.wellFormed) return std::nullopt;
    i += character.length;
  }
  return characters;
}

bool IsUtf8(std::string_view bytes) { return Utf8Characters(bytes).has_value(); }

}  // namespace tsc::text
