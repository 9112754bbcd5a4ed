// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/read_text_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/errors.h"
#include "core/file_descriptor.h"
#include "core/file_lock.h"
#include "core/line_breaks.h"
#include "text/cp932.h"

namespace tsc {
namespace {

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A CR or LF left inside a line was the second byte of a broken double-byte
// character, never a line break; a line holds no break, so it shows as
// U+FFFD like the lead byte before it.
std::string MaskBreaks(std::string_view line) {
  std::string masked;
  masked.reserve(line.size() + 8);
  for (const char c : line) {
    if (c == '\r' || c == '\n') {
      masked += "\xEF\xBF\xBD";
    } else {
      masked += c;
    }
  }
  return masked;
}

void AddLine(Listing& lines, std::string_view line) {
  if (lines.size() == kMaxDisplayLines) throw InvalidOperationError();
  std::size_t chars = 0;
  for (const char c : line) chars += IsUtf8Continuation(c) ? 0 : 1;
  if (chars > kMaxDisplayLineChars) throw InvalidOperationError();
  if (line.find_first_of("\r\n") == std::string_view::npos) {
    lines.emplace_back(line);
  } else {
    lines.push_back(MaskBreaks(line));
  }
}

// The listing of a normalised text within the size limit.
Listing SplitNormalised(const std::string& normalised) {
  const std::string text = text::Cp932ToUtf8(normalised);
  const std::string_view view(text);
  Listing lines;
  std::size_t start = 0;
  for (std::size_t end; (end = view.find("\r\n", start)) != std::string_view::npos; start = end + 2) {
    AddLine(lines, view.substr(start, end - start));
  }
  if (start < view.size()) AddLine(lines, view.substr(start));
  return lines;
}

}  // namespace

Listing DisplayListing(std::string_view fileBytes) {
  std::string normalised = NormaliseLineBreaks(fileBytes);
  if (normalised.size() > kMaxDisplayTextBytes) throw InvalidOperationError();
  return SplitNormalised(normalised);
}

Listing ReadTextFile(const std::string& path) {
  // O_NONBLOCK so that opening a pipe without a writer does not wait.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.Valid()) throw FOpenError(path);
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) throw FOpenError(path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) throw FOpenError(path);
  // A save rewriting the file in place holds it locked; its text is read
  // whole once the save is done.
  if (S_ISREG(st.st_mode) && !LockFile(fd.get(), LOCK_SH)) throw FOpenError(path);

  // Normalising chunk by chunk keeps memory near the limit whatever the file
  // size, and a file over the limit is refused after reading just past it.
  LineBreakNormaliser normaliser;
  std::vector<char> chunk(kReadChunkBytes);
  while (!normaliser.stopped()) {
    const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FOpenError(path);
    if (got == 0) break;
    normaliser.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    if (normaliser.text().size() > kMaxDisplayTextBytes) throw InvalidOperationError();
  }
  fd.Close();
  chunk = {};
  return SplitNormalised(normaliser.TakeText());
}

}  // namespace tsc
