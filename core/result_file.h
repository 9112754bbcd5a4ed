// Result file bytes and reading text files for the display listing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/listing.h"

namespace tsc {

// Largest text (bytes after line-break normalisation, up to the first NUL)
// that Open puts into the display listing; more throws EInvalidOperation.
inline constexpr std::size_t kMaxDisplayTextBytes = 16u * 1024u * 1024u;

// The listing as code page 932, each line followed by CR LF.
std::string ListingBytes(const Listing& lines);

// Writes `lines` as ListingBytes to `path`, replacing an existing file only
// once the new content is completely written (temporary file in the same
// folder, then rename). Throws EFCreateError(path) or EWriteError.
void WriteResultFile(const std::string& path, const Listing& lines);

// CR, LF and CR LF become CR LF; a CP932 lead byte keeps its trail byte;
// the first NUL and everything after it are dropped.
std::string NormaliseLineBreaks(std::string_view bytes);

// Reads the file, normalises its line breaks, decodes CP932 (bad bytes become
// U+FFFD) and splits it into lines, one per CR LF plus an unterminated last
// line. Throws EFOpenError(path) or EInvalidOperation.
Listing ReadTextFile(const std::string& path);

}  // namespace tsc
