// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion between UTF-8 and code page 932 (glibc iconv "CP932").
#pragma once

#include <string>
#include <string_view>

namespace tsc::text {

// Characters CP932 cannot hold become "?".
std::string Utf8ToCp932(std::string_view utf8);

// Never fails: a bad or truncated byte sequence becomes U+FFFD and decoding
// goes on with the next byte.
std::string Cp932ToUtf8(std::string_view cp932);

}  // namespace tsc::text
