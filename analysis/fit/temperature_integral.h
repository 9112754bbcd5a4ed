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

// g(x) = exp(x)·E2(x) for x > 0 (g(0) = 1). Within 3.1 ulp of Boost.Math's
// expint on 1 ≤ x ≤ 1e4 (mean 0.44 ulp; the table in
// tests/analysis/fit/scaled_e2_table_test.cpp), the power series within 17
// ulp for x < 1. The fit uses about 1 ≤ x ≤ 200.
inline double ScaledE2(double x) {
  if (!(x > 0.0)) return 1.0;
  if (x >= 1.0) {
    // 1/(x + 2) leaves 2/x² of g, below 1e-18 from here on (and x¹² would
    // not stay within a double much further).
    if (x > 1e9) return 1.0 / (x + 2.0);
    // (x + 2)·g = 1 + G with G = S(1/x)/x² small (0.21 at x = 1, 2/x²
    // beyond), S a rational of degree 10 in 1/x fitted on 1 ≤ x < ∞
    // (tools/scaled_e2_fit.py: weighted least squares at 50 digits;
    // 0.013 ulp from the rounding-free S). In powers of x, so that one
    // division is left: g = (x²Q + P)/((x + 2)·x²Q), the rounding of x²Q
    // cancelling between the two. Some 50 instructions where the
    // continued fraction it replaces took 190–400 (and was off by up to
    // 150 ulp near x = 1).
    constexpr double kP[] = {1.99999999999867148184,   99.62156297301992246764,
                             1885.842154690327695306,  17251.6393278397478684,
                             80228.86486300062069792,  183038.9114462269918397,
                             183678.1172480476824494,  73038.23831521622381874,
                             8768.045541171859817223,  28.3501594798035928283,
                             -0.737191934877940819988};
    constexpr double kQ[] = {1.0,                      55.81078148614571117405,
                             1241.785766343051937545,  14307.34611826260514598,
                             92848.80996303099108794,  346236.9803368483664937,
                             727993.9870719900164185,  821647.0932772181476908,
                             466052.3120366522061631,  117646.5265059489222774,
                             9732.449779370218928282};
    double p = kP[0];
    double q = kQ[0];
    for (int i = 1; i < 11; ++i) {
      p = p * x + kP[i];
      q = q * x + kQ[i];
    }
    const double x2q = x * x * q;
    return (x2q + p) / ((x + 2.0) * x2q);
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
