// Result file bytes and reading text files for the display listing.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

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

// The step that puts bytes into the open file, with the contract of
// POSIX write(). Replaceable so that a full disk can be simulated.
using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);
void WriteResultFile(const std::string& path, const Listing& lines, WriteFunction write);

// CR, LF and CR LF become CR LF; a CP932 lead byte keeps its trail byte;
// the first NUL and everything after it are dropped.
std::string NormaliseLineBreaks(std::string_view bytes);

// NormaliseLineBreaks for a text that arrives in pieces: feeding the pieces
// in order gives the same text as normalising them joined.
class LineBreakNormaliser {
 public:
  // Ignored once a NUL has been seen.
  void Feed(std::string_view bytes);
  // A NUL has been seen: nothing further can change the text.
  bool Stopped() const { return stopped_; }
  const std::string& Text() const { return text_; }
  std::string TakeText() { return std::move(text_); }

 private:
  std::string text_;
  bool afterCr_ = false;     // the last byte was a CR, already written as CR LF
  bool awaitTrail_ = false;  // the last byte was a lead byte
  bool stopped_ = false;
};

// Bytes asked for by each read of ReadTextFile.
inline constexpr std::size_t kReadChunkBytes = 1u << 20;

// Reads the file, normalises its line breaks, decodes CP932 (bad bytes become
// U+FFFD) and splits it into lines, one per CR LF plus an unterminated last
// line. Throws EFOpenError(path) or EInvalidOperation.
Listing ReadTextFile(const std::string& path);

}  // namespace tsc
