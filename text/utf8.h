// SPDX-License-Identifier: GPL-3.0-or-later
// Well-formed UTF-8: shortest forms, no surrogates, at most U+10FFFF. Text
// that fails the check is taken as code page 932 (cp932.h) by its readers.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tsc::text {

// The length of the well-formed sequence that starts at bytes[i]
// (i < bytes.size()), 0 when none does.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i);

// The number of characters of well-formed UTF-8, or nothing.
std::optional<std::size_t> Utf8Characters(std::string_view bytes);

bool IsUtf8(std::string_view bytes);

}  // namespace tsc::text
