// SPDX-License-Identifier: GPL-3.0-or-later
// Independent pieces of work (curves, Monte Carlo replicas, trial counts) run
// on threads, each result kept at its own index so that whatever combines
// them afterwards does so in a fixed order: the same bytes for any number of
// threads on any machine.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace tsc::analysis {

// The most threads any ParallelFor of the process uses; 0: no limit. A fuzz
// target sets 1: libFuzzer's table of recent comparisons, which steers its
// next inputs, is filled from every thread, so work on several threads
// would make a fixed-seed run try other inputs each time. Results are the
// same bytes for any number of threads, so the limit changes none.
inline std::atomic<unsigned>& ProcessJobsLimit() {
  static std::atomic<unsigned> limit{0};
  return limit;
}

// The cores, at least 1 (within the process's limit).
inline unsigned DefaultJobs() {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned limit = ProcessJobsLimit().load(std::memory_order_relaxed);
  return limit == 0 ? cores : std::min(cores, limit);
}

// Calls work(i) for every i in [0, count) on up to `jobs` threads (the
// caller's among them). Pieces are handed out one at a time in index order;
// work must write only to its own index's result. The first exception a
// piece throws is rethrown here after every thread has stopped.
template <class Work>
void ParallelFor(std::size_t count, unsigned jobs, Work&& work) {
  jobs = std::max(1u, jobs);
  if (const unsigned limit = ProcessJobsLimit().load(std::memory_order_relaxed); limit != 0)
    jobs = std::min(jobs, limit);
  if (jobs == 1 || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::atomic_flag errorTaken = ATOMIC_FLAG_INIT;
  auto run = [&] {
    for (;;) {
      if (failed.load(std::memory_order_relaxed)) return;
      const std::size_t i = next.fetch_add(1);
      if (i >= count) return;
      try {
        work(i);
      } catch (...) {
        if (!errorTaken.test_and_set()) error = std::current_exception();
        failed = true;
      }
    }
  };
  const std::size_t extra = std::min<std::size_t>(jobs, count) - 1;
  std::vector<std::thread> threads;
  threads.reserve(extra);
  for (std::size_t t = 0; t < extra; ++t) threads.emplace_back(run);
  run();
  for (std::thread& thread : threads) thread.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace tsc::analysis
