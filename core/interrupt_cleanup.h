// SPDX-License-Identifier: GPL-3.0-or-later
// A replace writes a hidden temporary file beside its target and renames it
// over the target once complete (replace_file.h). SIGINT, SIGTERM or SIGHUP
// between the two left the complete ".NAME.XXXXXX" behind (1 run in 60 of
// a campaign): with the handlers installed, the temporary files being
// written are removed, then the signal ends the program as it would have.
#pragma once

namespace tsc {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP, except for a signal
// the program was started to ignore (nohup). Once, at the start of main.
void RemoveTemporaryFilesOnInterrupt();

// Marks `path` as a temporary file to remove on those signals until
// ForgetTemporaryFile(slot); the slot, or -1 when every slot is taken (the
// file is then only removed as before). Async-signal-safe to look at.
int RememberTemporaryFile(const char* path);
void ForgetTemporaryFile(int slot);

}  // namespace tsc
