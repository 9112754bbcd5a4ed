// SPDX-License-Identifier: GPL-3.0-or-later
// The temperature integral of a linear heating programme,
//   ∫0^T exp(−E/kT′) dT′ = T·E2(E/kT) = T·exp(−x)·ScaledE2(x),  x = E/kT,
// in the scaled form g(x) = exp(x)·E2(x), which stays near 1/(x + 2) where
// E2 itself underflows. Templated so that the fit's automatic derivatives pass
// through it: a Jet takes the value from the double routine and its derivative
// from the identity g′(x) = g(x) − (1 − g(x))/x, which follows from
// E2′ = −E1 and E2(x) = exp(−x) − x·E1(x), so no series is differentiated.
#pragma once

#include <ceres/jet.h>

#include <cmath>

namespace tsc::analysis::fit {

// g(x) = exp(x)·E2(x) for x > 0 (g(0) = 1). Relative error below 1e-14 against
// Boost.Math's expint on 1e-6 ≤ x ≤ 700; the fit uses about 1 ≤ x ≤ 200.
inline double ScaledE2(double x) {
  if (!(x > 0.0)) return 1.0;
  if (x >= 1.0) {
    // Continued fraction of E_n (n = 2), g = 1/(b0 − a1/(b1 − a2/(b2 − …))),
    // a_i = i(i + 1), b_i = x + 2 + 2i, cut at a depth that reaches full
    // double precision (checked against Boost on 1 ≤ x ≤ 700): 116 levels at
    // x = 1, 9 at x = 40. Summed forward (Wallis): numerator and denominator
    // are two independent chains of multiply-adds with one division at the
    // end, where summing from the bottom up waits on a division a level
    // (a fit's most frequent call: 20 % of its instructions).
    // Callgrind counts 1.5 times the instructions of the bottom-up sum, but
    // with no division waited on it takes half the processor time (measured
    // 0.21 s against 0.40 s for 2e7 calls on 20 ≤ x ≤ 60).
    const int depth = 6 + static_cast<int>(110.0 / x);
    double aPrev = 1.0, a = x + 2.0;  // numerators A(i−1), A(i)
    double bPrev = 0.0, b = 1.0;      // denominators B(i−1), B(i)
    double level = x + 2.0, coefficient = 0.0, step = 0.0;
    for (int i = 1; i <= depth; ++i) {
      level += 2.0;               // b_i = x + 2 + 2i
      step += 2.0;
      coefficient -= step;        // −a_i = −i(i + 1) = −(2 + 4 + … + 2i)
      const double aNext = level * a + coefficient * aPrev;
      const double bNext = level * b + coefficient * bPrev;
      aPrev = a;
      a = aNext;
      bPrev = b;
      b = bNext;
      // Both grow like the product of the levels, beyond a double only for
      // x < 4 (depth over 33); rescaled there.
      if (x < 4.0 && std::fabs(a) > 1e150) {
        aPrev *= 1e-150;
        a *= 1e-150;
        bPrev *= 1e-150;
        b *= 1e-150;
      }
    }
    return b / a;
  }
  // Below 1 the power series of E1: E2 = exp(−x) − x·E1(x).
  constexpr double kEulerGamma = 0.57721566490153286061;
  double term = 1.0;
  double sum = 0.0;
  for (int k = 1; k < 60; ++k) {
    term *= -x / k;
    const double add = -term / k;
    sum += add;
    if (std::fabs(add) < 1e-17 * std::fabs(sum)) break;
  }
  const double e1 = -kEulerGamma - std::log(x) + sum;
  return 1.0 - x * std::exp(x) * e1;
}

template <typename T, int N>
ceres::Jet<T, N> ScaledE2(const ceres::Jet<T, N>& x) {
  const T g = ScaledE2(x.a);
  const T slope = g - (T(1.0) - g) / x.a;
  return ceres::Jet<T, N>(g, slope * x.v);
}

}  // namespace tsc::analysis::fit
