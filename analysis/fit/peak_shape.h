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

// The values of K points side by side, each point's arithmetic that of
// PeakCurve<double> (the same bits): false, with nothing written, when a
// point lies in a rare branch.
template <int K>
bool PeakValues(const PeakCurve<double>& curve, const double* tempK, double* values) {
  double x[K], d[K], e[K], a[K], l[K];
  for (int k = 0; k < K; ++k) {
    x[k] = curve.energyOverK / tempK[k];
    d[k] = curve.xm - x[k];
  }
  for (int k = 0; k < K; ++k) {
    if (d[k] > 500.0) return false;
  }
  for (int k = 0; k < K; ++k) e[k] = std::exp(d[k]);
  for (int k = 0; k < K; ++k) {
    a[k] = tempK[k] * ScaledE2(x[k]) * e[k] * curve.inverseTmC;
    if (a[k] > 3.7e260) return false;
  }
  for (int k = 0; k < K; ++k) l[k] = LogOnePlusOver(curve.bMinus1, a[k]);
  for (int k = 0; k < K; ++k) {
    values[k] = curve.im * e[k] * std::exp(-curve.order * (l[k] - curve.lm));
  }
  return true;
}

// `count` values from tempK, eight points at a time (see ValuesAndSlopes).
inline void Values(const PeakCurve<double>& curve, const double* tempK, std::size_t count,
                   double* values) {
  std::size_t i = 0;
  for (; i + 7 < count; i += 8) {
    if (!PeakValues<8>(curve, tempK + i, values + i)) {
      for (std::size_t k = i; k < i + 8; ++k) values[k] = curve(tempK[k]);
    }
  }
  for (; i < count; ++i) values[i] = curve(tempK[i]);
}

// The value and the slopes over the N parameters of one point of a peak
// whose per-set terms were worked out in jets: the chain rule written out
// in doubles, with the point's exponential, E2 and logarithm shared by all
// slopes (jets carry N slopes through every operation; this took 40 % of a
// fit's instructions). The value is the jets' curve's (not always the
// double curve's to the last bit: a jet divides by multiplying with the
// inverse, so E/k and the other per-set terms may round otherwise).
//
// PeakSlopes holds the jets' values and slopes once per parameter set and
// which slopes are zero: a parameter that E/k, b or Im does not depend on
// skips that product and, for E/k, its division (three of the four of a
// general-order peak). A skipped term is a product by zero, so every slope
// keeps its bits (but for the sign of a slope that is zero). Fewer
// instructions, hardly less time: a point waits on its chain of E2,
// exponential and logarithm, which PeakPoints shortens.
template <int N>
struct PeakSlopes {
  using Jet = ceres::Jet<double, N>;
  explicit PeakSlopes(const PeakCurve<Jet>& peak) : curve(peak) {
    for (int j = 0; j < N; ++j) {
      const Slope s = {peak.energyOverK.v[j], peak.xm.v[j], peak.lnTmC.v[j], peak.bMinus1.v[j],
                       peak.order.v[j],       peak.lm.v[j], peak.im.v[j]};
      slopes[j] = s;
      withEnergy[j] = s.energyOverK != 0.0;
      withOrder[j] = s.bMinus1 != 0.0 || s.order != 0.0;
      withHeight[j] = s.im != 0.0;
    }
  }
  struct Slope {
    double energyOverK, xm, lnTmC, bMinus1, order, lm, im;
  };
  PeakCurve<Jet> curve;  // for the rare branch far above the peak
  Slope slopes[N];
  bool withEnergy[N], withOrder[N], withHeight[N];
};

template <int N>
PeakSlopes<N> SlopePlanOf(const PeakCurve<ceres::Jet<double, N>>& curve) {
  return PeakSlopes<N>(curve);
}

// The value and slopes of K points side by side: each point's
// arithmetic is the one-point sequence, the points' chains interleaved so
// that the processor works on one while the other waits for its
// exponential, E2 or logarithm (the per-point chain is long and serial).
// False, with nothing written, when a point lies in a rare branch: the
// caller then takes the points one at a time.
template <int K, int N>
bool PeakPoints(const PeakSlopes<N>& plan, const double* tempK, double* values, double* slopes,
                int stride) {
  const PeakCurve<ceres::Jet<double, N>>& curve = plan.curve;
  double x[K], d[K], g[K], e[K], a[K];
  for (int k = 0; k < K; ++k) {
    x[k] = curve.energyOverK.a / tempK[k];
    d[k] = curve.xm.a - x[k];
  }
  for (int k = 0; k < K; ++k) {
    if (d[k] > 500.0) return false;  // far above the peak
  }
  for (int k = 0; k < K; ++k) g[k] = ScaledE2(x[k]);
  for (int k = 0; k < K; ++k) e[k] = std::exp(d[k]);
  for (int k = 0; k < K; ++k) {
    a[k] = tempK[k] * g[k] * e[k] * curve.inverseTmC.a;
    if (a[k] > 3.7e260) return false;
  }
  const double eps = curve.bMinus1.a;
  const double b = curve.order.a;
  double z[K], l[K], dlda[K], dldeps[K], tail[K];  // L(a), ∂L/∂a, ∂L/∂(b − 1)
  for (int k = 0; k < K; ++k) {
    z[k] = eps * a[k];
    if (std::fabs(z[k]) < 1e-4) {
      l[k] = a[k] * (1.0 - z[k] * (0.5 - z[k] * (1.0 / 3.0 - z[k] * 0.25)));
      dldeps[k] = a[k] * a[k] * (-0.5 + z[k] * (2.0 / 3.0 - z[k] * 0.75));
    } else {
      const double log1pZ = std::log1p(z[k]);
      l[k] = log1pZ / eps;
      dldeps[k] = (z[k] / (1.0 + z[k]) - log1pZ) / (eps * eps);
    }
    dlda[k] = 1.0 / (1.0 + z[k]);
  }
  for (int k = 0; k < K; ++k) tail[k] = std::exp(-b * (l[k] - curve.lm.a));
  for (int k = 0; k < K; ++k) {
    values[k] = curve.im.a * e[k] * tail[k];
    const double shape = e[k] * tail[k];
    // g'(x)/g from g' = g − (1 − g)/x (temperature_integral.h).
    const double gSlope = (g[k] - (1.0 - g[k]) / x[k]) / g[k];
    const double dldaA = dlda[k] * a[k];
    const double lOverLm = l[k] - curve.lm.a;
    double* row = slopes + k * stride;
    for (int j = 0; j < N; ++j) {
      const typename PeakSlopes<N>::Slope& s = plan.slopes[j];
      double dd, dLnA;
      if (plan.withEnergy[j]) {
        const double dx = s.energyOverK / tempK[k];
        dd = s.xm - dx;
        dLnA = gSlope * dx + dd - s.lnTmC;
      } else {
        dd = s.xm;
        dLnA = dd - s.lnTmC;
      }
      double dl = dldaA * dLnA;
      double dLnShape = dd;
      if (plan.withOrder[j]) {
        dl += dldeps[k] * s.bMinus1;
        dLnShape -= s.order * lOverLm;
      }
      dLnShape -= b * (dl - s.lm);
      row[j] = shape * (plan.withHeight[j] ? s.im + curve.im.a * dLnShape
                                           : curve.im.a * dLnShape);
    }
  }
  return true;
}

template <int N>
void ValueAndSlopes(const PeakSlopes<N>& plan, double tempK, double* value, double* slopes) {
  if (PeakPoints<1>(plan, &tempK, value, slopes, N)) return;
  const ceres::Jet<double, N> v = plan.curve(tempK);
  *value = v.a;
  for (int j = 0; j < N; ++j) slopes[j] = v.v[j];
}

// `count` points from tempK, their slopes in rows of `stride`, eight at a
// time (fit_floor_bench: 37-39 ns a point·peak one at a time, 27-29 two,
// 22-24 four, 21-22 eight).
template <int N>
void ValuesAndSlopes(const PeakSlopes<N>& plan, const double* tempK, std::size_t count,
                     double* values, double* slopes, int stride) {
  const std::size_t step = static_cast<std::size_t>(stride);
  std::size_t i = 0;
  for (; i + 7 < count; i += 8) {
    if (!PeakPoints<8>(plan, tempK + i, values + i, slopes + i * step, stride)) {
      for (std::size_t k = i; k < i + 8; ++k) {
        ValueAndSlopes(plan, tempK[k], values + k, slopes + k * step);
      }
    }
  }
  for (; i < count; ++i) ValueAndSlopes(plan, tempK[i], values + i, slopes + i * step);
}

template <int N>
void ValueAndSlopes(const PeakCurve<ceres::Jet<double, N>>& curve, double tempK, double* value,
                    double* slopes) {
  ValueAndSlopes(PeakSlopes<N>(curve), tempK, value, slopes);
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
