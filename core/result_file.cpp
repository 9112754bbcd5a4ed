#include "core/result_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "text/cp932.h"

namespace tsc {
namespace {

// Owns a file descriptor; Close() reports the result where it matters.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even on EINTR; the data was synced
    // before, so EINTR loses nothing.
    return ::close(fd) == 0 || errno == EINTR;
  }

 private:
  int fd_;
};

// Removes the temporary file unless the rename has taken it over.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
  ~TempFileGuard() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Follows symbolic links so that saving through a link rewrites the file it
// points to instead of replacing the link. A dangling link gives the path
// the file is to be created at.
std::string ResolveLinks(const std::string& path) {
  constexpr int kMaxLinks = 40;  // the kernel's own limit
  std::string current = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    if (hops == kMaxLinks) throw FCreateError(path);
    std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t length;
    while ((length = ::readlink(current.c_str(), buffer.data(), buffer.size())) >= 0 &&
           static_cast<std::size_t>(length) == buffer.size()) {
      buffer.resize(buffer.size() * 2);
    }
    if (length <= 0) throw FCreateError(path);
    std::string target(buffer.data(), static_cast<std::size_t>(length));
    current = target.front() == '/' ? target : JoinPath(FolderOf(current), target);
  }
}

mode_t CurrentUmask() {
  // Reading it from /proc leaves the process umask untouched; setting it to
  // read it back would briefly change it for every thread.
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned int mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status)) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  return 022;
}

// Writes all bytes, going on after a partial write; a failure or a write of
// nothing (a full disk) is a write error.
void WriteAll(int fd, std::string_view bytes, WriteFunction write) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw WriteError();
    done += static_cast<std::size_t>(written);
  }
}

// Opens (creating or truncating) and writes the file in place. Used where no
// temporary file can stand in for it: devices, pipes, and folders that only
// let us rewrite an existing file.
void WriteDirect(const std::string& path, const std::string& target, std::string_view bytes,
                 WriteFunction write) {
  // O_NONBLOCK so that a pipe without a reader fails instead of waiting.
  Fd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
               0666));
  if (!fd.valid()) throw FCreateError(path);
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) throw FCreateError(path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw FCreateError(path);
  WriteAll(fd.get(), bytes, write);
  // Devices and pipes cannot be synced (EINVAL); only a file has to be.
  if (S_ISREG(st.st_mode) && ::fsync(fd.get()) != 0) throw WriteError();
  if (!fd.Close()) throw WriteError();
}

void SyncFolder(const std::string& folder) {
  // Makes the rename itself durable; the new content is complete either way.
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

bool IsPermissionError(int error) { return error == EACCES || error == EPERM; }

}  // namespace

std::string ListingBytes(const Listing& lines) {
  std::string bytes;
  for (const auto& line : lines) {
    bytes += text::Utf8ToCp932(line);
    bytes += "\r\n";
  }
  return bytes;
}

void WriteResultFile(const std::string& path, const Listing& lines) {
  WriteResultFile(path, lines, &::write);
}

void WriteResultFile(const std::string& path, const Listing& lines, WriteFunction write) {
  const std::string bytes = ListingBytes(lines);
  // A name ending in "/" names a folder, never a file.
  if (path.empty() || path.back() == '/') throw FCreateError(path);
  const std::string target = ResolveLinks(path);

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) throw FCreateError(path);
  if (exists) {
    if (S_ISDIR(st.st_mode)) throw FCreateError(path);
    if (!S_ISREG(st.st_mode)) {
      WriteDirect(path, target, bytes, write);
      return;
    }
    // Renaming over a file we may not write would bypass its protection.
    Fd probe(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!probe.valid()) throw FCreateError(path);
  }

  const std::string folder = FolderOf(target);
  // Keep the temporary name within the usual 255-byte limit of a file name.
  const std::string name = NameOf(target).substr(0, 240);
  std::string tempPath = JoinPath(folder, "." + name + ".XXXXXX");
  Fd fd(::mkostemp(tempPath.data(), O_CLOEXEC));
  if (!fd.valid()) {
    if (IsPermissionError(errno)) {
      WriteDirect(path, target, bytes, write);
      return;
    }
    throw FCreateError(path);
  }
  TempFileGuard guard(tempPath);

  // mkstemp gives 0600; the file should look as if written in place.
  if (exists) {
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd.get(), st.st_uid, st.st_gid);
    }
    ::fchmod(fd.get(), st.st_mode & 07777);
  } else {
    ::fchmod(fd.get(), 0666 & ~CurrentUmask());
  }

  WriteAll(fd.get(), bytes, write);
  if (::fsync(fd.get()) != 0) throw WriteError();
  if (!fd.Close()) throw WriteError();

  if (::rename(tempPath.c_str(), target.c_str()) != 0) {
    // A sticky folder lets us write the file but not replace it.
    if (IsPermissionError(errno)) {
      ::unlink(tempPath.c_str());
      guard.Release();
      WriteDirect(path, target, bytes, write);
      return;
    }
    throw FCreateError(path);
  }
  guard.Release();
  SyncFolder(folder);
}

std::string NormaliseLineBreaks(std::string_view bytes) {
  LineBreakNormaliser normaliser;
  normaliser.Feed(bytes);
  return normaliser.TakeText();
}

void LineBreakNormaliser::Feed(std::string_view bytes) {
  for (const char ch : bytes) {
    if (stopped_) return;
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) {
      stopped_ = true;
      return;
    }
    if (awaitTrail_) {
      awaitTrail_ = false;
      text_ += ch;
      continue;
    }
    const bool lfOfCrLf = afterCr_ && c == '\n';
    afterCr_ = false;
    if (lfOfCrLf) continue;  // already written with its CR
    if (c == '\r') {
      text_ += "\r\n";
      afterCr_ = true;
    } else if (c == '\n') {
      text_ += "\r\n";
    } else {
      text_ += ch;
      awaitTrail_ = IsLeadByte(c);
    }
  }
}

Listing ReadTextFile(const std::string& path) {
  // O_NONBLOCK so that opening a pipe without a writer does not wait.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) throw FOpenError(path);
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) throw FOpenError(path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) throw FOpenError(path);

  // Normalising chunk by chunk keeps memory near the limit whatever the file
  // size, and a file over the limit is refused after reading just past it.
  LineBreakNormaliser normaliser;
  std::vector<char> chunk(kReadChunkBytes);
  while (!normaliser.Stopped()) {
    const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FOpenError(path);
    if (got == 0) break;
    normaliser.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    if (normaliser.Text().size() > kMaxDisplayTextBytes) throw InvalidOperationError();
  }
  fd.Close();
  chunk = {};

  const std::string text = text::Cp932ToUtf8(normaliser.TakeText());
  Listing lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.emplace_back(text, start, end - start);
  }
  if (start < text.size()) lines.emplace_back(text, start);
  // A CR or LF left inside a line was the second byte of a broken double-byte
  // character, never a line break; a line holds no break, so it shows as
  // U+FFFD like the lead byte before it.
  for (auto& line : lines) {
    if (line.find_first_of("\r\n") == std::string::npos) continue;
    std::string masked;
    for (const char c : line) {
      if (c == '\r' || c == '\n') {
        masked += "\xEF\xBF\xBD";
      } else {
        masked += c;
      }
    }
    line = std::move(masked);
  }
  return lines;
}

}  // namespace tsc
