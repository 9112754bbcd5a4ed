#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The coefficients of ScaledE2's rational (analysis/fit/temperature_integral.h).

With g(x) = e^x·E2(x) and t = 1/x, (x + 2)·g = 1 + t²·S(t); S is fitted on
0 < t ≤ 1 (x ≥ 1) as P(t)/Q(t) of degree 10/10, Q(0) = 1, by weighted linear
least squares on 300 Chebyshev points, iterated with weights 1/Q
(Sanathanan–Koerner), at 50 digits with mpmath. Each point's error is weighted
by G/(1 + G), G = t²·S, which is what an error of S does to g.
Prints the worst weighted error in ulp and the coefficients
in the order the header lists them: the constant term of S first, which is the
highest power of x in its Horner steps.
Debian's python3-mpmath; a few seconds.
"""
import mpmath as mp

mp.mp.dps = 50
DEGREE = 10
M = 300
ts = [(1 - mp.cos(mp.pi * (k + mp.mpf(1) / 2) / M)) / 2 for k in range(M)]
targets, weights = [], []
for t in ts:
    x = 1 / t
    big_g = (x + 2) * mp.expint(2, x) * mp.exp(x) - 1
    targets.append(big_g * x * x)
    weights.append(big_g / (1 + big_g))
w = [mp.mpf(1)] * M
for _ in range(6):
    a = mp.matrix(M, 2 * DEGREE + 1)
    b = mp.matrix(M, 1)
    for i, t in enumerate(ts):
        s = w[i] * weights[i] / targets[i]
        for j in range(DEGREE + 1):
            a[i, j] = s * t**j
        for j in range(1, DEGREE + 1):
            a[i, DEGREE + j] = -s * targets[i] * t**j
        b[i] = s * targets[i]
    c, _ = mp.qr_solve(a, b)
    p = [c[j] for j in range(DEGREE + 1)]
    q = [mp.mpf(1)] + [c[DEGREE + j] for j in range(1, DEGREE + 1)]
    worst = 0
    for i, t in enumerate(ts):
        qt = mp.polyval(q[::-1], t)
        worst = max(worst, abs(weights[i] * (mp.polyval(p[::-1], t) / qt / targets[i] - 1)))
        w[i] = 1 / abs(qt)
print("worst", mp.nstr(worst / mp.mpf(2) ** -53, 5), "ulp")
print("kP", ", ".join(mp.nstr(v, 22) for v in p))
print("kQ", ", ".join(mp.nstr(v, 22) for v in q))
