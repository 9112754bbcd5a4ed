#!/usr/bin/python3
"""Side-by-side: `tsc-cli fit` against SciPy's least_squares on the same curve,
with the same model (Tm, Im, E, b per peak; exact temperature integral), the
same bounds and the same start values (taken from tsc-cli's JSON).

Times: the whole tsc-cli process (start, read, fit, print; median of runs)
against SciPy's least_squares call alone (median of runs), both as wall
time and as CPU time (the fair figure on a busy machine). FOM as GLOCANIN
defines it: sum|y - fit| / sum(fit), in per cent.

Usage: bench/scipy_fit_compare.py [TSC_CLI]   (default build/tools/tsc-cli)
Debian's python3-scipy; run with /usr/bin/python3.
"""
import json
import os
import resource
import statistics
import subprocess
import sys
import time

import numpy as np
from scipy.optimize import least_squares
from scipy.special import expn

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
K_EV = 8.617333262e-5  # CODATA 2018, as tsc-cli's default
RUNS = 5

# (file, tsc-cli options, order)
CASES = [
    ("Refglow001.csv", ["--peaks", "1", "--order", "1"], 1),
    ("Refglow003.csv", ["--peaks", "5", "--order", "g"], "g"),
    ("Refglow003.csv", ["--peaks", "5", "--order", "g", "--starts", "4"], "g"),
    ("Refglow004.csv", ["--peaks", "5", "--order", "g"], "g"),
    ("Refglow004.csv", ["--peaks", "5", "--order", "g", "--starts", "4"], "g"),
    ("Refglow005.csv", ["--peaks", "5", "--order", "g"], "g"),
    ("Refglow006.csv", ["--peaks", "5", "--order", "g"], "g"),
    ("Refglow010.csv", ["--peaks", "5", "--order", "g"], "g"),
]


def read_curve(path):
    data = np.loadtxt(path, delimiter=",", skiprows=1)
    data = data[np.argsort(data[:, 0], kind="stable")]
    return data[:, 0], data[:, 1]


def log_one_plus_over(eps, a):
    """ln(1 + eps*a)/eps, also at eps = 0."""
    z = eps * a
    small = np.abs(z) < 1e-4
    safe_eps = eps if eps != 0.0 else 1.0
    series = a * (1.0 - z * (0.5 - z * (1.0 / 3.0 - z * 0.25)))
    return np.where(small, series, np.log1p(np.where(small, 0.0, z)) / safe_eps)


def peak(t, tm, im, e, b):
    """The same parameterisation as analysis/fit/peak_shape.h."""
    x = e / (K_EV * t)
    xm = e / (K_EV * tm)
    g = expn(2, x) * np.exp(x)
    gm = expn(2, xm) * np.exp(xm)
    c = b / xm - (b - 1.0) * gm
    ln_a = np.log(t * g / (tm * c)) + (xm - x)
    a = np.exp(np.minimum(ln_a, 600.0))
    value = im * np.exp(xm - x - b * (log_one_plus_over(b - 1.0, a)
                                      - log_one_plus_over(b - 1.0, gm / c)))
    return np.where(ln_a > 600.0, 0.0, value)


def scipy_fit(t, y, starts, order):
    scale = y.max()
    ys = y / scale
    span = t[-1] - t[0]
    tm_lo, tm_hi = max(1.0, t[0] - 0.05 * span), t[-1] + 0.05 * span
    free_b = order == "g"
    fixed_b = 1.0 if order == 1 else 2.0
    n_par = 4 if free_b else 3
    x0, lo, hi = [], [], []
    for p in starts:
        block = [p["Tm"], p["Im"] / scale, p["E"]] + ([p["b"]] if free_b else [])
        x0 += block
        lo += [tm_lo, 0.0, 0.05] + ([1.0] if free_b else [])
        hi += [tm_hi, 20.0, 8.0] + ([2.5] if free_b else [])
    x0 = np.clip(np.array(x0), np.array(lo) + 1e-9, np.array(hi) - 1e-9)

    def model(params):
        total = np.zeros_like(t)
        for k in range(len(starts)):
            q = params[k * n_par:(k + 1) * n_par]
            total += peak(t, q[0], q[1], q[2], q[3] if free_b else fixed_b)
        return total

    def residuals(params):
        return model(params) - ys

    times, cpu = [], []
    for _ in range(RUNS):
        begin = time.perf_counter()
        begin_cpu = time.process_time()
        result = least_squares(residuals, x0, bounds=(lo, hi), method="trf",
                               x_scale="jac", ftol=1e-10, xtol=1e-10, gtol=1e-12,
                               max_nfev=5000)
        times.append(time.perf_counter() - begin)
        cpu.append(time.process_time() - begin_cpu)
    fit = model(result.x) * scale
    fom = 100.0 * np.sum(np.abs(y - fit)) / np.sum(fit)
    by_tm = sorted((result.x[k * n_par], result.x[k * n_par + 2]) for k in range(len(starts)))
    energies = [e for _, e in by_tm]
    return statistics.median(times), statistics.median(cpu), fom, result.nfev, result.njev, energies


def tsc_fit(cli, path, options):
    command = [cli, "fit", path, "--json", "--beta", "1K/s"] + options
    times, cpu = [], []
    for _ in range(RUNS):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        begin = time.perf_counter()
        done = subprocess.run(command, capture_output=True, text=True, check=True)
        times.append(time.perf_counter() - begin)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu.append(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
    return statistics.median(times), statistics.median(cpu), json.loads(done.stdout)


def main():
    cli = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "tools", "tsc-cli")
    print("wall / CPU seconds; speed-up = SciPy fit alone / whole tsc-cli process")
    print(f"{'curve':<16}{'starts':>6}  {'tsc-cli wall/CPU s':>19} {'FOM %':>7} {'evals':>6}"
          f"  {'SciPy wall/CPU s':>17} {'FOM %':>7} {'nfev':>5} {'njev':>5}"
          f"  {'speed-up wall/CPU':>17}")
    for name, options, order in CASES:
        path = os.path.join(ROOT, "examples", "glocanin", name)
        cli_wall, cli_cpu, out = tsc_fit(cli, path, options)
        t, y = read_curve(path)
        sp_wall, sp_cpu, sp_fom, nfev, njev, sp_e = scipy_fit(t, y, out["start_peaks"], order)
        print(f"{name:<16}{out['starts']:>6}  {cli_wall:>9.4f}/{cli_cpu:<9.4f} {out['fom']:>7.3f}"
              f" {out['evaluations']:>6}  {sp_wall:>8.4f}/{sp_cpu:<8.4f} {sp_fom:>7.3f}"
              f" {nfev:>5} {njev:>5}  {sp_wall / cli_wall:>7.1f}x/{sp_cpu / max(cli_cpu, 1e-4):.1f}x")
        ours = " ".join(f"{p['E']:.4f}" for p in out["peaks"])
        theirs = " ".join(f"{e:.4f}" for e in sp_e)
        print(f"{'':<16}E [eV] by Tm, tsc-cli: {ours}")
        print(f"{'':<16}E [eV] by Tm, SciPy:   {theirs}")


if __name__ == "__main__":
    main()
