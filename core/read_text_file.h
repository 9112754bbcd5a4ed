// SPDX-License-Identifier: GPL-3.0-or-later
// Reading any text file into the display listing (Open), within limits
// that keep the memo quick to lay out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/listing.h"

namespace tsc {

// The most Open shows; beyond any of them it throws EInvalidOperation and
// the display listing stays as it was. The memo takes about 2 us for each
// line and up to 140 ns for each byte it is given, and wraps a whole line
// whenever the cursor or the view reaches it (in time growing with the
// square of its length: 1 MiB without a space took a minute). Within these
// limits the slowest file measured (110 000 lines of 55 bad bytes) opened
// in 0.8 s of processor time offscreen and 1.05 s under X, at most 150 MB;
// Ctrl+End took at most 0.04 s (10 000-character lines) and Select All
// 0.6 s under X, which copies the text to the primary selection. The
// largest run's result file (100 016 lines, under 5 MB) fits.
//   bytes: of the text after line-break normalisation, up to the first NUL;
//   lines: one per CR LF plus an unterminated last line;
//   characters of one line: as decoded, a double-byte character counting one.
inline constexpr std::size_t kMaxDisplayTextBytes = 6u * 1024u * 1024u;
inline constexpr std::size_t kMaxDisplayLines = 110000;
inline constexpr std::size_t kMaxDisplayLineChars = 10000;

// Bytes asked for by each read of ReadTextFile.
inline constexpr std::size_t kReadChunkBytes = 1u << 20;

// The display listing of a file's whole content: normalises the line
// breaks, decodes CP932 (bad bytes become U+FFFD) and splits it into lines,
// one per CR LF plus an unterminated last line. No line holds a CR or LF.
// Throws EInvalidOperation past a limit; nothing else.
Listing DisplayListing(std::string_view fileBytes);

// DisplayListing of the file, read in chunks of kReadChunkBytes and stopped
// as soon as the text is over the size limit, under a shared lock so that a
// save in place is read whole. Throws EFOpenError(path) (also when a writer
// keeps the lock past kFileLockWait) or EInvalidOperation.
Listing ReadTextFile(const std::string& path);

}  // namespace tsc
