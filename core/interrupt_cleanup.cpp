// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interrupt_cleanup.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace tsc {
namespace {

// A few files at once (one per thread that writes); longer paths are left
// to the ordinary removal.
constexpr int kSlots = 16;
constexpr std::size_t kMaxPath = 4096;

struct Slot {
  // 0 free, 1 being filled or emptied, 2 holds a path the handler may read.
  std::atomic<int> state{0};
  char path[kMaxPath];
};
Slot gSlots[kSlots];

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the state");

void OnSignal(int signal) {
  for (Slot& slot : gSlots) {
    if (slot.state.load() == 2) ::unlink(slot.path);
  }
  // The default action, so that the parent sees the signal as the cause.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void RemoveTemporaryFilesOnInterrupt() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int other : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
}

int RememberTemporaryFile(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= kMaxPath) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (!gSlots[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(gSlots[i].path, path, length + 1);
    gSlots[i].state.store(2);
    return i;
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  gSlots[slot].state.store(0);
}

}  // namespace tsc
