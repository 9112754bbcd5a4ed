// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/write_all.h"

#include <cerrno>

#include "core/errors.h"

namespace tsc {

// Advances by what each call accepted: of 10 bytes, a first write of 4 leaves 6 for the next;
// empty input makes no call.
void WriteAll(int fd, std::string_view bytes, WriteFunction write) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw WriteError();
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace tsc
