#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A lab's batch in one process: COUNT computer-made curves of 1000 points
(three first-order peaks near 380, 450 and 520 K at random heights of
600–1800 counts and energies, a floor of 5 counts, Poisson noise; seeded), written as CSV files,
then `tsc-cli fit FILE... --peaks 3` and `--peaks auto` with --jobs 1, 4 and
the cores. Wall and CPU seconds of the whole process (reading, fits, table);
the table must be the same bytes for every --jobs.

Usage: bench/batch_bench.py [TSC_CLI] [COUNT] [JOBS,...]
(default build/tools/tsc-cli, 10000, "1,4,<cores>"); /usr/bin/python3
(numpy, scipy). --jobs 1 of --peaks auto on 10 000 curves takes minutes.
"""
import os
import resource
import subprocess
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scipy_fit_compare as S  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_curves(folder, count):
    rng = np.random.default_rng(7)
    t = np.linspace(300.0, 600.0, 1000)
    paths = []
    for i in range(count):
        y = np.full_like(t, 5.0)
        for tm, energy in ((380.0, 1.0), (450.0, 1.2), (520.0, 1.4)):
            y += S.peak(t, tm + rng.uniform(-5, 5), rng.uniform(600.0, 1800.0),
                        energy * rng.uniform(0.95, 1.05), 1.0)
        y = rng.poisson(y).astype(float)
        path = os.path.join(folder, f"c{i:05d}.csv")
        with open(path, "w") as f:
            f.write("T,I\n")
            f.writelines(f"{a:.3f},{b:.0f}\n" for a, b in zip(t, y))
        paths.append(path)
    return paths


def run(cli, paths, peaks, jobs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    out = subprocess.run([cli, "fit", *paths, "--beta", "1K/s", "--peaks", peaks,
                          "--jobs", str(jobs)], capture_output=True, check=True).stdout
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, out


def main():
    cli = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(ROOT, "build", "tools", "tsc-cli"))
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    cores = os.cpu_count() or 1
    jobs = ([int(j) for j in sys.argv[3].split(",")] if len(sys.argv) > 3
            else sorted({1, 4, cores}))
    with tempfile.TemporaryDirectory() as folder:
        paths = [os.path.relpath(p, folder) for p in write_curves(folder, count)]
        os.chdir(folder)  # short names: 10 000 of them on one command line
        print(f"{count} curves of 1000 points, three first-order peaks; whole process")
        print("| peaks | --jobs | wall s | CPU s | curves/s (wall) | same bytes as the first |")
        print("|---|---|---|---|---|---|")
        for peaks in ("3", "auto"):
            first = None
            for j in jobs:
                wall, cpu, out = run(cli, paths, peaks, j)
                first = out if first is None else first
                print(f"| {peaks} | {j} | {wall:.2f} | {cpu:.2f} | {count / wall:.0f} |"
                      f" {'yes' if out == first else 'NO'} |", flush=True)


if __name__ == "__main__":
    main()
