// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a whole file so that readers see either the old content or the
// new, never a mixture or a cut: Save's way, for every file the programs
// write.
#pragma once

#include <string>
#include <string_view>

#include "core/write_all.h"

namespace tsc {

// Writes `bytes` to `path`, replacing an existing file only once the new
// content is completely written and synced (temporary file in the same
// folder, then rename); the new file keeps the old one's owner and mode.
// A symbolic link is followed, so the file it points to is replaced. Where
// no temporary file can be made or renamed there (a folder we may not
// write, a sticky folder), or `path` is a device or pipe, the file is
// rewritten in place under its lock (WriteInPlace). Throws
// EFCreateError(path) (also for a folder or a name ending in "/") or
// EWriteError.
void ReplaceFile(const std::string& path, std::string_view bytes, WriteFunction write);

// True when both names lead (through links) to one existing file.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace tsc
