# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the build and test scripts: how many jobs to run at once. All
# the cores, but no more than the memory available holds (a compile that
# includes Ceres takes about 1 GB), so that a machine with few cores' worth
# of free memory, or a busy one, does not swap.
#   TSC_JOBS  overrides the count for builds

# tsc_jobs MB_PER_JOB: prints min(cores, MemAvailable / MB_PER_JOB), at
# least 1; TSC_JOBS, when set, wins.
tsc_jobs() {
  if [ -n "${TSC_JOBS:-}" ]; then
    echo "$TSC_JOBS"
    return
  fi
  local cores available_kb by_memory
  cores="$(nproc)"
  available_kb="$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || true)"
  by_memory="$cores"
  if [ -n "$available_kb" ]; then
    by_memory=$((available_kb / 1024 / $1))
  fi
  if [ "$by_memory" -lt "$cores" ]; then cores="$by_memory"; fi
  if [ "$cores" -lt 1 ]; then cores=1; fi
  echo "$cores"
}
