// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/file_descriptor.h"
#include "core/interrupt_cleanup.h"
#include "core/write_in_place.h"

namespace tsc {
namespace {

// Removes the temporary file unless the rename has taken it over; until
// then a signal that ends the program removes it too.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path)
      : path_(std::move(path)), slot_(RememberTemporaryFile(path_.c_str())) {}
  ~TempFileGuard() {
    if (!path_.empty()) ::unlink(path_.c_str());
    ForgetTemporaryFile(slot_);
  }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  void Release() {
    path_.clear();
    ForgetTemporaryFile(slot_);
    slot_ = -1;
  }

 private:
  std::string path_;
  int slot_;
};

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

void SyncFolder(const std::string& folder) {
  // Makes the rename itself durable; the new content is complete either way.
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Valid()) ::fsync(fd.get());
}

bool IsPermissionError(int error) { return error == EACCES || error == EPERM; }

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void ReplaceFile(const std::string& path, std::string_view bytes, WriteFunction write) {
  // A name ending in "/" names a folder, never a file.
  if (path.empty() || path.back() == '/') throw FCreateError(path);
  const std::string target = ResolveLinks(path);

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) throw FCreateError(path);
  if (exists) {
    if (S_ISDIR(st.st_mode)) throw FCreateError(path);
    if (!S_ISREG(st.st_mode)) {
      WriteInPlace(path, target, bytes, write);
      return;
    }
    // Renaming over a file we may not write would bypass its protection.
    Fd probe(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!probe.Valid()) throw FCreateError(path);
  }

  const std::string folder = FolderOf(target);
  // Keep the temporary name within the usual 255-byte limit of a file name.
  const std::string name = NameOf(target).substr(0, 240);
  std::string tempPath = JoinPath(folder, "." + name + ".XXXXXX");
  Fd fd(::mkostemp(tempPath.data(), O_CLOEXEC));
  if (!fd.Valid()) {
    if (IsPermissionError(errno)) {
      WriteInPlace(path, target, bytes, write);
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
      WriteInPlace(path, target, bytes, write);
      return;
    }
    throw FCreateError(path);
  }
  guard.Release();
  SyncFolder(folder);
}

}  // namespace tsc
