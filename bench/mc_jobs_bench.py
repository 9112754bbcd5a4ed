#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Monte Carlo errors against --jobs: `tsc-cli fit --uncertainty mc=N` on a
GLOCANIN curve with 1, 2, 4, 8 and the cores' threads, wall and CPU seconds
of the whole process, medians of RUNS runs interleaved (every count in turn,
then the next round, so that a change in the machine's load hits all). Each
output, but the times it reports, must be the same bytes as with --jobs 1.

Usage: bench/mc_jobs_bench.py [TSC_CLI] [CURVE] [REPLICAS]
(default build/tools/tsc-cli, examples/glocanin/Refglow003.csv, 1000)
"""
import json
import os
import resource
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RUNS = int(os.environ.get("TSC_BENCH_RUNS", "5"))


def strip(x):
    if isinstance(x, dict):
        return {k: strip(v) for k, v in x.items() if k not in ("seconds", "cpu_seconds")}
    if isinstance(x, list):
        return [strip(v) for v in x]
    return x


def main():
    cli = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "tools", "tsc-cli")
    curve = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "examples", "glocanin",
                                                               "Refglow003.csv")
    replicas = sys.argv[3] if len(sys.argv) > 3 else "1000"
    cores = os.cpu_count() or 1
    counts = sorted({1, 2, 4, 8, cores})
    times = {j: ([], []) for j in counts}
    outputs = {}
    for _ in range(RUNS):
        for jobs in counts:
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            begin = time.perf_counter()
            done = subprocess.run([cli, "fit", curve, "--peaks", "auto", "--uncertainty",
                                   f"mc={replicas}", "--json", "--jobs", str(jobs)],
                                  capture_output=True, text=True, check=True)
            wall = time.perf_counter() - begin
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            times[jobs][0].append(wall)
            times[jobs][1].append(after.ru_utime + after.ru_stime - before.ru_utime
                                  - before.ru_stime)
            outputs.setdefault(jobs, strip(json.loads(done.stdout)))
    print(f"{os.path.basename(curve)}, --peaks auto --uncertainty mc={replicas}; medians of"
          f" {RUNS} interleaved runs; {cores} cores")
    print("| --jobs | wall s | CPU s | speed-up (wall) | replicas/s | same as --jobs 1 |")
    print("|---|---|---|---|---|---|")
    one = statistics.median(times[1][0])
    for jobs in counts:
        wall = statistics.median(times[jobs][0])
        cpu = statistics.median(times[jobs][1])
        same = "yes" if outputs[jobs] == outputs[1] else "NO"
        print(f"| {jobs} | {wall:.3f} | {cpu:.3f} | {one / wall:.1f}x | {int(replicas) / wall:.0f}"
              f" | {same} |")


if __name__ == "__main__":
    main()
