// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_lock.h"

#include <sys/file.h>

#include <cerrno>
#include <thread>

namespace tsc {

// Repeats a non-blocking flock, pausing briefly between attempts, so that the wait can end at a
// deadline.
bool LockFile(int fd, int operation) {
  const auto deadline = std::chrono::steady_clock::now() + kFileLockWait;
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;
    // Checked after an attempt, so the lock is tried at least once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace tsc
