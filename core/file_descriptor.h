// SPDX-License-Identifier: GPL-3.0-or-later
// An owned POSIX file descriptor for the file commands.
#pragma once

#include <unistd.h>

#include <cerrno>

namespace tsc {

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
  bool Valid() const { return fd_ >= 0; }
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

}  // namespace tsc
