// SPDX-License-Identifier: GPL-3.0-or-later
// Whether bytes that should be a text curve file are binary data (a picture,
// an instrument's own format): the parser would otherwise report its first
// line as having the wrong number of columns, which misleads.
#pragma once

#include <string_view>

namespace tsc::analysis {

// True when the first 4096 bytes hold a NUL byte or more than one control
// character (other than tab, CR, LF, FF, EOF 0x1A) in ten. Bytes from 0x80
// up are text: code page 932 and UTF-8 use them.
bool LooksBinary(std::string_view bytes);

}  // namespace tsc::analysis
