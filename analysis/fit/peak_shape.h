// SPDX-License-Identifier: GPL-3.0-or-later
// One glow or TSC peak of a linear heating programme in the form the fit uses:
// peak temperature Tm, peak height Im, activation energy E and kinetic order b
// (1 first, 2 second, between: general order), with the exact temperature
// integral. Tm and Im replace the frequency factor and the initial filling,
// which are badly scaled (s spans ten decades) and strongly correlated with E.
//
// With x = E/kT, xm = E/kTm, g = ScaledE2 and c = b/xm − (b − 1)·g(xm), the
// May–Partridge curve whose maximum lies at (Tm, Im) is
//   ln(I/Im) = xm − x − b·[L(a(T)) − L(a(Tm))],
//   a(T) = T·g(x)·exp(xm − x)/(Tm·c),  L(a) = ln(1 + (b − 1)·a)/(b − 1),
// and for b = 1 (L(a) = a) it is the Randall–Wilkins curve. The integral runs
// from 0 K, so the peak condition holds exactly at Tm for every b; the start
// temperature of a measurement changes a peak well above it by far less than
// the noise of any curve.
#pragma once

#include "analysis/fit/temperature_integral.h"

#include <ceres/jet.h>

#include <cmath>

namespace tsc::analysis::fit {

inline double ValueOf(double v) { return v; }
template <typename T, int N>
double ValueOf(const ceres::Jet<T, N>& v) {
  return ValueOf(v.a);
}

// Where a curve stands at tempK, for E/k and xm = E/kTm: x = E/kT and
// d = xm − x, ln of the Boltzmann factor over its value at Tm.
template <typename T>
struct AboveTm {
  T x, d;
  // ln(C·T·g(x)·e^(xm − x)) from lnC = ln C: the temperature integral from
  // 0 K times C·e^(xm), the depletion of every curve here for its own C.
  T LogScaledIntegral(const T& lnC, double tempK) const {
    using std::log;
    return lnC + log(tempK * ScaledE2(x)) + d;
  }
};

template <typename T>
AboveTm<T> AboveTmAt(const T& energyOverK, const T& xm, double tempK) {
  const T x = energyOverK / tempK;
  return {x, xm - x};
}

// ln(1 + ε·a)/ε, also at ε = 0 (first order) and for ε·a near 0.
template <typename T>
T LogOnePlusOver(const T& eps, const T& a) {
  using std::log1p;
  const T z = eps * a;
  if (std::fabs(ValueOf(z)) < 1e-4) {
    return a * (T(1.0) - z * (T(0.5) - z * (T(1.0 / 3.0) - z * T(0.25))));
  }
  return log1p(z) / eps;
}

// The curve of one peak, with what does not depend on the temperature worked
// out once per parameter set: a fit evaluates it at every point.
template <typename T>
struct PeakCurve {
  T energyOverK;  // E/k in K
  T xm;
  T lnTmC;  // ln(Tm·c)
  T inverseTmC;  // 1/(Tm·c)
  T bMinus1;
  T order;
  T lm;  // L(a(Tm))
  T im;

  // With e = exp(xm − x): a = T·g(x)·e/(Tm·c) and I = Im·e·exp(−b·(L(a) − lm)),
  // one exponential shared by both and no logarithm (a fit spends most of
  // its time here, on every point of every peak).
  T operator()(double tempK) const {
    using std::exp;
    const AboveTm<T> at = AboveTmAt(energyOverK, xm, tempK);
    const T& d = at.d;
    if (ValueOf(d) > 500.0) {
      // Far above the peak, where e alone would overflow: by logarithms
      // (−lnTmC + ln(T·g) is ln(T·g) − lnTmC to the bit).
      const T lnA = at.LogScaledIntegral(-lnTmC, tempK);
      // There the curve is exp(−a) with a beyond any double: zero, with
      // zero slopes instead of the inf·0 of the chain rule.
      if (ValueOf(lnA) > 600.0) return T(0.0);
      return im * exp(d - order * (LogOnePlusOver(bMinus1, exp(lnA)) - lm));
    }
    const T e = exp(d);
    const T a = tempK * ScaledE2(at.x) * e * inverseTmC;
    if (ValueOf(a) > 3.7e260) return T(0.0);  // a > e^600, as above
    return im * e * exp(-order * (LogOnePlusOver(bMinus1, a) - lm));
  }
};

// The value and the slopes over the N parameters of one point of a peak
// whose per-set terms were worked out in jets: the chain rule written out
// in doubles, with the point's exponential, E2 and logarithm shared by all
// slopes (jets carry N slopes through every operation; this took 40 % of a
// fit's instructions). The value equals the double curve's bit for bit.
template <int N>
void ValueAndSlopes(const PeakCurve<ceres::Jet<double, N>>& curve, double tempK, double* value,
                    double* slopes) {
  const double x = curve.energyOverK.a / tempK;
  const double d = curve.xm.a - x;
  if (d > 500.0) {  // far above the peak: the rare logarithmic branch, in jets
    const ceres::Jet<double, N> v = curve(tempK);
    *value = v.a;
    for (int j = 0; j < N; ++j) slopes[j] = v.v[j];
    return;
  }
  const double g = ScaledE2(x);
  const double e = std::exp(d);
  const double a = tempK * g * e * curve.inverseTmC.a;
  if (a > 3.7e260) {
    *value = 0.0;
    for (int j = 0; j < N; ++j) slopes[j] = 0.0;
    return;
  }
  const double eps = curve.bMinus1.a;
  const double b = curve.order.a;
  const double z = eps * a;
  double l, dlda, dldeps;  // L(a), ∂L/∂a, ∂L/∂(b − 1)
  if (std::fabs(z) < 1e-4) {
    l = a * (1.0 - z * (0.5 - z * (1.0 / 3.0 - z * 0.25)));
    dldeps = a * a * (-0.5 + z * (2.0 / 3.0 - z * 0.75));
  } else {
    const double log1pZ = std::log1p(z);
    l = log1pZ / eps;
    dldeps = (z / (1.0 + z) - log1pZ) / (eps * eps);
  }
  dlda = 1.0 / (1.0 + z);
  const double tail = std::exp(-b * (l - curve.lm.a));
  *value = curve.im.a * e * tail;
  const double shape = e * tail;
  // g'(x)/g from g' = g − (1 − g)/x (temperature_integral.h).
  const double gSlope = (g - (1.0 - g) / x) / g;
  for (int j = 0; j < N; ++j) {
    const double dx = curve.energyOverK.v[j] / tempK;
    const double dd = curve.xm.v[j] - dx;
    const double dLnA = gSlope * dx + dd - curve.lnTmC.v[j];
    const double dl = dlda * a * dLnA + dldeps * curve.bMinus1.v[j];
    const double dLnShape = dd - curve.order.v[j] * (l - curve.lm.a) - b * (dl - curve.lm.v[j]);
    slopes[j] = shape * (curve.im.v[j] + curve.im.a * dLnShape);
  }
}

template <typename T>
PeakCurve<T> MakePeakCurve(const T& tmK, const T& im, const T& energyEv, const T& order,
                           double boltzmannEvPerK) {
  using std::log;
  PeakCurve<T> curve;
  curve.energyOverK = energyEv / boltzmannEvPerK;
  curve.xm = curve.energyOverK / tmK;
  const T gm = ScaledE2(curve.xm);
  curve.bMinus1 = order - T(1.0);
  curve.order = order;
  const T c = order / curve.xm - curve.bMinus1 * gm;
  curve.lnTmC = log(tmK * c);
  curve.inverseTmC = T(1.0) / (tmK * c);
  curve.lm = LogOnePlusOver(curve.bMinus1, gm / c);
  curve.im = im;
  return curve;
}

// The intensity at temperature tempK of the peak (tmK, im, energyEv, order).
template <typename T>
T PeakIntensity(double tempK, const T& tmK, const T& im, const T& energyEv, const T& order,
                double boltzmannEvPerK) {
  return MakePeakCurve(tmK, im, energyEv, order, boltzmannEvPerK)(tempK);
}

// ln of the frequency factor (1/s) for a heating rate in K/s: s for b = 1,
// the effective s′ = s″·n0^(b−1) otherwise.
template <typename T>
T LogFrequencyFactor(const T& tmK, const T& energyEv, const T& order, double heatingRateKPerS,
                     double boltzmannEvPerK) {
  using std::log;
  const T xm = energyEv / (boltzmannEvPerK * tmK);
  const T c = order / xm - (order - T(1.0)) * ScaledE2(xm);
  return log(T(heatingRateKPerS)) + xm - log(tmK * c);
}

// ln of the whole peak's area ∫ I dT from 0 K on (intensity times kelvin).
template <typename T>
T LogPeakArea(const T& tmK, const T& im, const T& energyEv, const T& order,
              double boltzmannEvPerK) {
  using std::log;
  const T xm = energyEv / (boltzmannEvPerK * tmK);
  const T gm = ScaledE2(xm);
  const T c = order / xm - (order - T(1.0)) * gm;
  return log(im) + log(tmK * c) + order * LogOnePlusOver(order - T(1.0), gm / c);
}

}  // namespace tsc::analysis::fit
