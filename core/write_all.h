// SPDX-License-Identifier: GPL-3.0-or-later
// Putting a whole text into an open file through a replaceable write step.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace tsc {

// The step that puts bytes into the open file, with the contract of
// POSIX write(). Replaceable so that a full disk can be simulated.
using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);

// Writes all bytes at the file's current offset, going on after a partial
// write; a failure or a write of nothing (a full disk) throws EWriteError.
void WriteAll(int fd, std::string_view bytes, WriteFunction write);

}  // namespace tsc
