// SPDX-License-Identifier: GPL-3.0-or-later
// Advisory locks between programs that read and write the same file.
#pragma once

#include <chrono>

namespace tsc {

// How long a file command waits for another program's conflicting lock
// before it reports the file as in use.
inline constexpr std::chrono::milliseconds kFileLockWait{10000};

// Takes flock `operation` (LOCK_EX or LOCK_SH) on the open file, waiting up
// to kFileLockWait. False when the lock stayed taken; a file system without
// locks counts as locked, so the file is used rather than refused.
bool LockFile(int fd, int operation);

}  // namespace tsc
