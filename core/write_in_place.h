// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file where it stands, for when no temporary file can replace it.
#pragma once

#include <string>
#include <string_view>

#include "core/write_all.h"

namespace tsc {

// Writes `bytes` into the file `target`, creating it if it is missing.
// Devices and pipes are simply written. A regular file is rewritten under an
// exclusive advisory lock (flock), so that writers going this way follow one
// another; the space is reserved before its old bytes are overwritten, and
// the file is cut to the new length only once the new bytes are all in.
// When the write cannot complete, the old content is put back (a file we
// may write but not read can only be protected by the reservation).
// `path` is the name the user gave, for the messages. Throws
// EFCreateError(path) when the file cannot be opened or stays locked past
// kFileLockWait, and EWriteError when the write fails.
void WriteInPlace(const std::string& path, const std::string& target, std::string_view bytes,
                  WriteFunction write);

}  // namespace tsc
