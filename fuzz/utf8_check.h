// SPDX-License-Identifier: GPL-3.0-or-later
// Checks on decoded text shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tsc::fuzz {

// The number of characters of well-formed UTF-8 (shortest forms, no
// surrogates, at most U+10FFFF), or nullopt.
inline std::optional<std::size_t> Utf8Characters(std::string_view s) {
  std::size_t characters = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) secondLow = 0xA0;
      if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) secondLow = 0x90;
      if (lead == 0xF4) secondHigh = 0x8F;
    } else {
      return std::nullopt;
    }
    if (i + length > s.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char low = k == 1 ? secondLow : 0x80;
      const unsigned char high = k == 1 ? secondHigh : 0xBF;
      if (byte(i + k) < low || byte(i + k) > high) return std::nullopt;
    }
    i += length;
    ++characters;
  }
  return characters;
}

}  // namespace tsc::fuzz
