#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Side-by-side: the peak fit of `tsc-cli fit` against SciPy's least_squares
with the same model (Tm, Im, E, b per peak; exact temperature integral), the
same bounds, the same start values and comparable tolerances.

SciPy starts where tsc-cli's winning solve started (`start_peaks` in its JSON),
beside the background tsc-cli fitted (asked for or chosen itself; SciPy starts
it where tsc-cli ended),
with tsc-cli's final peak count: it gets for free the peak search and the
extra peaks that tsc-cli's time includes. For `--peaks auto` a second table
has SciPy do the same job as tsc-cli: every solve of every peak count that
tsc-cli tried (`solve_starts` of `peak_count_trials`), from the same starts;
it still gets tsc-cli's escape moves for free.

SciPy runs twice per case: with the Jacobian estimated by differences
(SciPy's default, as researchers' scripts do: "SciPy diff") and with the
Jacobian written out by hand ("SciPy exact", peak_and_slopes below), so that
the comparison does not rest on the peer's handicap.

Times per case as wall and CPU seconds, medians of RUNS runs, all
runs interleaved (ours, SciPy's calls, SciPy's process, then the next case and
the next round), so that a change in the machine's load hits both sides:
  fit      tsc-cli's own fit time (from its JSON) / SciPy's least_squares call
  process  the whole tsc-cli process / a whole python3 process that imports
           NumPy and SciPy, reads the curve, fits and prints
FOM as GLOCANIN defines it: sum|y - fit| / sum(fit), in per cent.

Usage: bench/scipy_fit_compare.py [TSC_CLI]   (default build/tools/tsc-cli)
Debian's python3-scipy; run with /usr/bin/python3.
"""
import json
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.optimize import least_squares
from scipy.special import expn

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
K_EV = 8.617333262e-5  # CODATA 2018, as tsc-cli's default
RUNS = int(os.environ.get("TSC_BENCH_RUNS", "5"))
GLOCANIN = os.path.join(ROOT, "examples", "glocanin")

# (label, file, tsc-cli options, order); "synthetic4" is written by make_synthetic.
CASES = [
    ("Refglow001 N=1", "Refglow001.csv", ["--peaks", "1", "--order", "1"], 1),
    ("Refglow003 N=5", "Refglow003.csv", ["--peaks", "5", "--order", "g"], "g"),
    ("Refglow004 N=5", "Refglow004.csv", ["--peaks", "5", "--order", "g"], "g"),
    ("Refglow005 N=5", "Refglow005.csv", ["--peaks", "5", "--order", "g"], "g"),
    ("Refglow006 N=5", "Refglow006.csv", ["--peaks", "5", "--order", "g"], "g"),
    ("Refglow007 N=5", "Refglow007.csv", ["--peaks", "5", "--order", "g"], "g"),
    ("Refglow008 N=5", "Refglow008.csv", ["--peaks", "5", "--order", "g"], "g"),
    ("Refglow010 N=5", "Refglow010.csv", ["--peaks", "5", "--order", "g"], "g"),
    ("synthetic4 N=4", "synthetic4", ["--peaks", "4", "--order", "1"], 1),
    ("Refglow003 auto", "Refglow003.csv", ["--peaks", "auto", "--order", "g"], "g"),
    ("Refglow004 auto", "Refglow004.csv", ["--peaks", "auto", "--order", "g"], "g"),
    ("Refglow005 auto", "Refglow005.csv", ["--peaks", "auto", "--order", "g"], "g"),
    ("Refglow006 auto", "Refglow006.csv", ["--peaks", "auto", "--order", "g"], "g"),
    ("Refglow007 auto", "Refglow007.csv", ["--peaks", "auto", "--order", "g"], "g"),
    ("Refglow008 auto", "Refglow008.csv", ["--peaks", "auto", "--order", "g"], "g"),
    ("Refglow010 auto", "Refglow010.csv", ["--peaks", "auto", "--order", "g"], "g"),
    ("synthetic4 auto", "synthetic4", ["--peaks", "auto", "--order", "1"], 1),
    ("Refglow005 auto o1", "Refglow005.csv", ["--peaks", "auto", "--order", "1"], 1),
    ("Refglow006 auto o1", "Refglow006.csv", ["--peaks", "auto", "--order", "1"], 1),
    ("incandescence bb", "incandescence",
     ["--peaks", "2", "--order", "1", "--background", "blackbody"], 1),
]


def make_incandescence(folder):
    """Two first-order peaks on the thermal radiation of heater and sample,
    c + h*exp(Eb/k*(1/Tend - 1/T)) with Eb = 1.5 eV, Poisson noise (seeded)."""
    t = np.arange(300.0, 721.0, 1.0)
    y = (peak(t, 420.0, 5e4, 1.2, 1.0) + peak(t, 520.0, 3e4, 1.5, 1.0)
         + 20.0 + 4e3 * np.exp(1.5 / K_EV * (1.0 / 720.0 - 1.0 / t)))
    y = np.random.default_rng(17).poisson(y).astype(float)
    path = os.path.join(folder, "incandescence.csv")
    with open(path, "w") as out:
        out.write("T,I\n")
        for ti, yi in zip(t, y):
            out.write(f"{ti:.2f},{yi:.10g}\n")
    return path


def background_model(t, background, scale):
    """tsc-cli's background (its JSON "background") as a function of its
    parameters in scaled units, their start (where tsc-cli ended: SciPy gets
    the background's start for free) and bounds; None without one."""
    kind = background["kind"]
    if kind == "linear":
        t0 = background["T0"]
        return (lambda q: q[0] + q[1] * (t - t0),
                [background["a"] / scale, background["slope"] / scale], [-20.0, -np.inf],
                [20.0, np.inf])
    if kind == "exp":
        tend = background["Tend"]
        return (lambda q: q[0] + q[1] * np.exp((t - tend) / q[2]),
                [background["a"] / scale, background["h"] / scale, background["w"]],
                [-20.0, 0.0, 5.0], [20.0, 20.0, 1000.0])
    if kind == "blackbody":
        tend = background["Tend"]
        return (lambda q: q[0] + q[1] * np.exp(q[2] / K_EV * (1.0 / tend - 1.0 / t)),
                [background["c"] / scale, background["h"] / scale, background["Eb"]],
                [-20.0, 0.0, 0.5], [20.0, 20.0, 4.0])
    return None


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


def dlog_one_plus_over_deps(eps, a):
    """d/d eps of ln(1 + eps*a)/eps, also at eps = 0."""
    z = eps * a
    small = np.abs(z) < 1e-4
    safe_eps = eps if eps != 0.0 else 1.0
    series = a * a * (-0.5 + z * (2.0 / 3.0 - z * 0.75))
    exact = (a / (1.0 + z) - log_one_plus_over(eps, a)) / safe_eps
    return np.where(small, series, exact)


def peak_and_slopes(t, tm, im, e, b):
    """The peak and its slopes by Tm, Im, E and b, written out by hand (the
    exact Jacobian), from g' = g - (1 - g)/x for g = e^x E2(x)."""
    x = e / (K_EV * t)
    xm = e / (K_EV * tm)
    g = expn(2, x) * np.exp(x)
    gm = expn(2, xm) * np.exp(xm)
    dg = g - (1.0 - g) / x
    dgm = gm - (1.0 - gm) / xm
    eps = b - 1.0
    c = b / xm - eps * gm
    ln_a = np.log(t * g / (tm * c)) + (xm - x)
    a = np.exp(np.minimum(ln_a, 600.0))
    u = gm / c
    big_d = log_one_plus_over(eps, a) - log_one_plus_over(eps, u)
    value = im * np.exp(xm - x - b * big_d)
    dl_deps = dlog_one_plus_over_deps(eps, a) - dlog_one_plus_over_deps(eps, u)
    slopes = []
    # (dx, dxm, dtm/tm, db) of each parameter: Tm, E, b.
    for dx, dxm, dtm, db in ((0.0, -xm / tm, 1.0 / tm, 0.0), (x / e, xm / e, 0.0, 0.0),
                             (0.0, 0.0, 0.0, 1.0)):
        dgx = dg * dx
        dgmx = dgm * dxm
        dc = db / xm - b / (xm * xm) * dxm - db * gm - eps * dgmx
        dln_a = dgx / g - dtm - dc / c + dxm - dx
        du = u * (dgmx / gm - dc / c)
        dd = a * dln_a / (1.0 + eps * a) - du / (1.0 + eps * u) + db * dl_deps
        slopes.append(value * (dxm - dx - db * big_d - b * dd))
    zero = ln_a > 600.0
    value = np.where(zero, 0.0, value)
    tm_slope, e_slope, b_slope = (np.where(zero, 0.0, v) for v in slopes)
    im_slope = np.where(zero, 0.0, value / im)
    return value, tm_slope, im_slope, e_slope, b_slope


def make_synthetic(folder):
    """Four overlapping first-order peaks with the energies of the
    intercomparison's computer-made curve (1.383/1.483/1.583/2.002 eV)."""
    t = np.arange(350.0, 600.0, 1.0)
    y = (peak(t, 420.0, 6000.0, 1.383, 1.0) + peak(t, 445.0, 10000.0, 1.483, 1.0)
         + peak(t, 470.0, 8000.0, 1.583, 1.0) + peak(t, 520.0, 5000.0, 2.002, 1.0))
    path = os.path.join(folder, "synthetic4.csv")
    with open(path, "w") as out:
        out.write("T,I\n")
        for ti, yi in zip(t, y):
            out.write(f"{ti:.2f},{yi:.10g}\n")
    return path


def scipy_fit(t, y, starts, order, exact=False, background=None):
    """Returns (wall s, CPU s, FOM %, nfev, njev, energies by Tm); with
    exact, least_squares gets the peaks' Jacobian written out by hand instead
    of estimating it by differences. With tsc-cli's background (its JSON),
    the same background beside the peaks (its columns by central differences
    when exact)."""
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
    bg = background_model(t, background, scale) if background else None
    if bg:
        x0 += bg[1]
        lo += bg[2]
        hi += bg[3]
    x0 = np.clip(np.array(x0), np.array(lo) + 1e-9, np.array(hi) - 1e-9)
    n_peaks_par = n_par * len(starts)

    def model(params):
        total = bg[0](params[n_peaks_par:]) if bg else np.zeros_like(t)
        for k in range(len(starts)):
            q = params[k * n_par:(k + 1) * n_par]
            total += peak(t, q[0], q[1], q[2], q[3] if free_b else fixed_b)
        return total

    def residuals(params):
        return model(params) - ys

    def jacobian(params):
        columns = []
        for k in range(len(starts)):
            q = params[k * n_par:(k + 1) * n_par]
            _, d_tm, d_im, d_e, d_b = peak_and_slopes(t, q[0], q[1], q[2],
                                                      q[3] if free_b else fixed_b)
            columns += [d_tm, d_im, d_e] + ([d_b] if free_b else [])
        if bg:
            q = np.array(params[n_peaks_par:], dtype=float)
            for j in range(len(q)):
                h = 1e-7 * max(1.0, abs(q[j]))
                up, down = q.copy(), q.copy()
                up[j] += h
                down[j] -= h
                columns.append((bg[0](up) - bg[0](down)) / (2 * h))
        return np.column_stack(columns)

    begin = time.perf_counter()
    begin_cpu = time.process_time()
    result = least_squares(residuals, x0, jac=jacobian if exact else "2-point",
                           bounds=(lo, hi), method="trf",
                           x_scale="jac", ftol=1e-10, xtol=1e-10, gtol=1e-12,
                           max_nfev=5000)
    wall = time.perf_counter() - begin
    cpu = time.process_time() - begin_cpu
    fit = model(result.x) * scale
    fom = 100.0 * np.sum(np.abs(y - fit)) / np.sum(fit)
    by_tm = sorted((result.x[k * n_par], result.x[k * n_par + 2]) for k in range(len(starts)))
    return wall, cpu, fom, result.nfev, result.njev, [e for _, e in by_tm]


def timed_child(command):
    """Wall and CPU seconds of a child process, and its stdout."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    begin = time.perf_counter()
    done = subprocess.run(command, capture_output=True, text=True, check=True)
    wall = time.perf_counter() - begin
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
    return wall, cpu, done.stdout


def search_starts(ours):
    """Every start tsc-cli solved while choosing the count, with whether its
    count was the one chosen."""
    return [(start, trial["chosen"]) for trial in ours.get("peak_count_trials", [])
            for start in trial["solve_starts"]]


def scipy_search(t, y, starts, order, exact=False):
    """SciPy's fits from each start in turn. Returns (wall s, CPU s, FOM % of
    the best fit with the chosen count, SciPy's cost evaluations)."""
    wall = cpu = 0.0
    fom = float("inf")
    nfev = 0
    for start, chosen in starts:
        fit = scipy_fit(t, y, start, order, exact)
        wall += fit[0]
        cpu += fit[1]
        nfev += fit[3]
        if chosen:
            fom = min(fom, fit[2])
    return wall, cpu, fom, nfev


def single(path, starts_file, order, background_file=None):
    """The whole SciPy process of one fit, or of a search with several
    starts (called as a child)."""
    with open(starts_file) as f:
        starts = json.load(f)
    t, y = read_curve(path)
    if isinstance(starts, dict):
        fom = scipy_search(t, y, [(s, c) for s, c in starts["search"]], order)[2]
    else:
        background = None
        if background_file:
            with open(background_file) as f:
                background = json.load(f)
        fom = scipy_fit(t, y, starts, order, background=background)[2]
    print(f"{fom:.6f}")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--single":
        order = sys.argv[4]
        single(sys.argv[2], sys.argv[3], 1 if order == "1" else 2 if order == "2" else "g",
               sys.argv[5] if len(sys.argv) > 5 else None)
        return
    cli = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "tools", "tsc-cli")
    with tempfile.TemporaryDirectory() as folder:
        made = {"synthetic4": make_synthetic(folder), "incandescence": make_incandescence(folder)}
        paths = {name: made.get(name, os.path.join(GLOCANIN, name)) for _, name, _, _ in CASES}
        times = {label: {k: [] for k in ("ours_fit", "ours_fit_cpu", "ours_proc", "ours_proc_cpu",
                                          "sp_fit", "sp_fit_cpu", "sp_proc", "sp_proc_cpu",
                                          "spx_fit", "spx_fit_cpu",
                                          "search_fit", "search_fit_cpu", "search_proc",
                                          "search_proc_cpu", "searchx_fit", "searchx_fit_cpu")}
                 for label, _, _, _ in CASES}
        searched = {}
        last = {}
        for _ in range(RUNS):
            for label, name, options, order in CASES:
                path = paths[name]
                wall, cpu, out = timed_child([cli, "fit", path, "--json", "--beta", "1K/s"] + options)
                ours = json.loads(out)
                tm = times[label]
                tm["ours_fit"].append(ours["seconds"])
                tm["ours_fit_cpu"].append(ours["cpu_seconds"])
                tm["ours_proc"].append(wall)
                tm["ours_proc_cpu"].append(cpu)
                t, y = read_curve(path)
                # The background tsc-cli fitted, asked for or chosen itself.
                background = ours["background"] if ours["background"]["kind"] != "none" else None
                sp = scipy_fit(t, y, ours["start_peaks"], order, background=background)
                tm["sp_fit"].append(sp[0])
                tm["sp_fit_cpu"].append(sp[1])
                spx = scipy_fit(t, y, ours["start_peaks"], order, exact=True, background=background)
                tm["spx_fit"].append(spx[0])
                tm["spx_fit_cpu"].append(spx[1])
                starts_file = os.path.join(folder, "starts.json")
                with open(starts_file, "w") as f:
                    json.dump(ours["start_peaks"], f)
                background_file = os.path.join(folder, "background.json")
                with open(background_file, "w") as f:
                    json.dump(background, f)
                wall, cpu, _ = timed_child([sys.executable, os.path.abspath(__file__), "--single",
                                            path, starts_file, str(order)]
                                           + ([background_file] if background else []))
                tm["sp_proc"].append(wall)
                tm["sp_proc_cpu"].append(cpu)
                last[label] = (ours, sp, spx)
                starts = search_starts(ours)
                if starts:
                    found = scipy_search(t, y, starts, order)
                    tm["search_fit"].append(found[0])
                    tm["search_fit_cpu"].append(found[1])
                    foundx = scipy_search(t, y, starts, order, exact=True)
                    tm["searchx_fit"].append(foundx[0])
                    tm["searchx_fit_cpu"].append(foundx[1])
                    with open(starts_file, "w") as f:
                        json.dump({"search": starts}, f)
                    wall, cpu, _ = timed_child([sys.executable, os.path.abspath(__file__),
                                                "--single", path, starts_file, str(order)])
                    tm["search_proc"].append(wall)
                    tm["search_proc_cpu"].append(cpu)
                    searched[label] = (len(starts), found, foundx)
    med = {label: {k: statistics.median(v) for k, v in d.items() if v}
           for label, d in times.items()}
    print(f"medians of {RUNS} interleaved runs; ms; ratio = SciPy / ours; SciPy diff: Jacobian by"
          " differences (2-point, SciPy's default), SciPy exact: the Jacobian written out")
    print("| case | peaks | FOM % ours | FOM % SciPy diff | FOM % SciPy exact | fit CPU ms ours"
          " | SciPy diff | ratio | SciPy exact | ratio | fit wall ms ours | SciPy diff | ratio"
          " | SciPy exact | ratio | process CPU ms ours | SciPy diff | ratio |")
    print("|" + "---|" * 18)

    def pairs(m, ours_key, keys):
        cells = [f"{1e3 * m[ours_key]:.1f}"]
        for key in keys:
            cells += [f"{1e3 * m[key]:.1f}", f"{m[key] / max(m[ours_key], 1e-6):.1f}x"]
        return cells

    for label, _, _, _ in CASES:
        ours, sp, spx = last[label]
        m = med[label]
        cells = [label, str(len(ours["peaks"])), f"{ours['fom']:.3f}", f"{sp[2]:.3f}",
                 f"{spx[2]:.3f}"]
        cells += pairs(m, "ours_fit_cpu", ("sp_fit_cpu", "spx_fit_cpu"))
        cells += pairs(m, "ours_fit", ("sp_fit", "spx_fit"))
        cells += pairs(m, "ours_proc_cpu", ("sp_proc_cpu",))
        print("| " + " | ".join(cells) + " |")
    print()
    print("SciPy doing tsc-cli's whole count search: every solve of every count tried, from the"
          " same starts")
    print("| case | peaks | solves | FOM % ours | FOM % SciPy diff | FOM % SciPy exact"
          " | fit CPU ms ours | SciPy diff | ratio | SciPy exact | ratio | fit wall ms ours"
          " | SciPy diff | ratio | SciPy exact | ratio | process CPU ms ours | SciPy diff | ratio |")
    print("|" + "---|" * 19)
    for label, _, _, _ in CASES:
        if label not in searched:
            continue
        ours, _, _ = last[label]
        solves, found, foundx = searched[label]
        m = med[label]
        cells = [label, str(len(ours["peaks"])), str(solves), f"{ours['fom']:.3f}",
                 f"{found[2]:.3f}", f"{foundx[2]:.3f}"]
        cells += pairs(m, "ours_fit_cpu", ("search_fit_cpu", "searchx_fit_cpu"))
        cells += pairs(m, "ours_fit", ("search_fit", "searchx_fit"))
        cells += pairs(m, "ours_proc_cpu", ("search_proc_cpu",))
        print("| " + " | ".join(cells) + " |")
    print()
    for label, _, _, _ in CASES:
        ours, sp, spx = last[label]
        print(f"{label}: E [eV] by Tm, tsc-cli " + " ".join(f"{p['E']:.4f}" for p in ours["peaks"])
              + "; SciPy " + " ".join(f"{e:.4f}" for e in sp[5])
              + f"; SciPy nfev {sp[3]} njev {sp[4]}, exact nfev {spx[3]} njev {spx[4]}"
              + f"; tsc-cli evaluations {ours['evaluations']}"
              + f" ({ours['jacobian_evaluations']} with Jacobian)")


if __name__ == "__main__":
    main()
