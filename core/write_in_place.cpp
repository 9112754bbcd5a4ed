// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/write_in_place.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/errors.h"
#include "core/file_descriptor.h"
#include "core/file_lock.h"

namespace tsc {
namespace {

// A second descriptor for reading the same file, or -1 when the file may
// not be read or the name no longer leads to it.
int OpenSameFileForReading(const std::string& target, const struct stat& opened) {
  const int reader = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat st {};
  if (reader >= 0 &&
      (::fstat(reader, &st) != 0 || st.st_dev != opened.st_dev || st.st_ino != opened.st_ino)) {
    ::close(reader);
    return -1;
  }
  return reader;
}

bool ReadAt(int fd, char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, data, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

bool WriteAt(int fd, const char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t put = ::pwrite(fd, data, size, offset);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
    offset += put;
  }
  return true;
}

// The old bytes the new text will cover, kept to be put back if the write
// fails; they occupy space the file already has, so putting them back
// needs none.
class OldContent {
 public:
  OldContent(const std::string& target, const struct stat& opened, std::size_t newSize)
      : size_(opened.st_size) {
    Fd reader(OpenSameFileForReading(target, opened));
    if (!reader.Valid()) return;
    bytes_.resize(std::min(static_cast<std::size_t>(size_), newSize));
    if (!ReadAt(reader.get(), bytes_.data(), bytes_.size(), 0)) throw WriteError();
    kept_ = true;
  }

  // Best effort: the command reports the failure either way.
  void PutBack(int fd) const {
    if (kept_) WriteAt(fd, bytes_.data(), bytes_.size(), 0);
    [[maybe_unused]] const int ignored = ::ftruncate(fd, size_);
    ::fsync(fd);
  }

 private:
  off_t size_;
  std::string bytes_;
  bool kept_ = false;
};

// A full disk or quota, or a broken device, refuses the reservation; a file
// system that cannot reserve (the C library's stand-in also needs to read
// the file) is written without it.
bool ReservationRefused(int error) {
  return error != EINVAL && error != EOPNOTSUPP && error != ENODEV && error != EBADF;
}

void RewriteRegularFile(int fd, const std::string& path, const std::string& target,
                        std::string_view bytes, WriteFunction write) {
  if (!LockFile(fd, LOCK_EX)) throw FCreateError(path);
  // The size as the previous writer left it.
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw WriteError();
  const OldContent old(target, st, bytes.size());

  if (!bytes.empty()) {
    const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
    if (reserved != 0 && ReservationRefused(reserved)) {
      old.PutBack(fd);
      throw WriteError();
    }
  }
  try {
    if (::lseek(fd, 0, SEEK_SET) != 0) throw WriteError();
    WriteAll(fd, bytes, write);
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) throw WriteError();
  } catch (const EWriteError&) {
    old.PutBack(fd);
    throw;
  }
  if (::fsync(fd) != 0) throw WriteError();
}

}  // namespace

void WriteInPlace(const std::string& path, const std::string& target, std::string_view bytes,
                  WriteFunction write) {
  // No O_TRUNC: the old content stays until the new one is complete.
  // O_NONBLOCK so that a pipe without a reader fails instead of waiting.
  Fd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (!fd.Valid()) throw FCreateError(path);
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) throw FCreateError(path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw FCreateError(path);
  if (S_ISREG(st.st_mode)) {
    RewriteRegularFile(fd.get(), path, target, bytes, write);
  } else {
    // Devices and pipes have no old content to keep and cannot be synced.
    WriteAll(fd.get(), bytes, write);
  }
  // Closing releases the lock, after the content is synced.
  if (!fd.Close()) throw WriteError();
}

}  // namespace tsc
