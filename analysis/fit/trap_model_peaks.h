// SPDX-License-Identifier: GPL-3.0-or-later
// OTOR and mixed-order peaks (trap_models.h) in the fit's form: peak
// temperature Tm, peak height Im, E and the model's own parameter (R or α),
// with the exact temperature integral from 0 K as in peak_shape.h.
//
// Both models depend on s only through the depletion F(T) = (s/β)·T·e^(−x)·g(x)
// (x = E/kT, g = ScaledE2), so F(T) = Fm·T·g(x)·e^(xm − x)/(Tm·gm) and the
// peak condition d ln I/dT = 0 at Tm becomes one equation for one number:
//  - OTOR, with D = F/(1 − R), w = ω(c + D), c = R/(1 − R) + ln(R/(1 − R)):
//      xm·gm = D·(1 + 2w)/(1 + w)²,
//    and ln(I/Im) = (xm − x) − (D − Dm) + (w − wm) − ln(1 + w) + ln(1 + wm)
//    (from ln w = c + D − w, which holds where w underflows too);
//  - mixed order, with G = (1 − α)·F:
//      xm·gm = G·(e^G + α)/(e^G − α),
//    and ln(I/Im) = (xm − x) + (G − Gm) − 2·[ln(e^G − α) − ln(e^Gm − α)].
// The root is found in doubles; one Newton step taken again in the scalar
// type then carries the exact slopes of Dm or Gm (the implicit function
// theorem: at the root the step is zero and its derivative −∂H/∂θ / H′).
#pragma once

#include "analysis/fit/peak_shape.h"
#include "analysis/fit/temperature_integral.h"
#include "analysis/kinetics/trap_model_terms.h"
#include "analysis/kinetics/trap_models.h"

#include <ceres/jet.h>

#include <cmath>
#include <utility>

namespace tsc::analysis::fit {

// Wright omega for the fit: the double of trap_models.h, and for a Jet the
// slope dω/dx = ω/(1 + ω).
inline double WrightOmega(double x) { return analysis::WrightOmega(x); }
template <typename T, int N>
ceres::Jet<T, N> WrightOmega(const ceres::Jet<T, N>& x) {
  const T w = WrightOmega(x.a);
  return ceres::Jet<T, N>(w, (w / (T(1.0) + w)) * x.v);
}

// The root of h (returning value and slope, increasing through the root)
// between lo and hi, with h(lo) ≤ 0 ≤ h(hi): Newton steps, halving the
// bracket when a step would leave it.
template <class H>
double IncreasingRoot(H h, double lo, double hi, double start) {
  double x = start;
  for (int i = 0; i < 100; ++i) {
    const auto [value, slope] = h(x);
    if (value == 0.0) return x;
    if (value < 0.0) lo = x; else hi = x;
    double next = x - value / slope;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::fabs(next - x) <= 4e-16 * std::fabs(x) || hi - lo <= 4e-16 * std::fabs(hi)) {
      return next;
    }
    x = next;
  }
  return x;
}

// The fit's three uses of a model that solves its peak condition once per
// parameter set (Model::Solve gives an AtPeak with the curve, the area and
// ln s): parameters Tm [K], Im, E [eV] and the model's own.
template <class Model>
struct SolvedPeak {
  static constexpr int kParameters = 4;
  double boltzmannEvPerK;

  template <typename T>
  auto Prepare(const T* p) const {
    return Self().Solve(p).curve;
  }
  // ln ∫ I dT from 0 K.
  template <typename T>
  T LogArea(const T* p) const {
    return Self().Solve(p).LogArea(p[1]);
  }
  // ln s (1/s).
  template <typename T>
  T LogFrequencyFactor(const T* p, double heatingRateKPerS) const {
    return Self().Solve(p).LogFrequencyFactor(heatingRateKPerS);
  }

 protected:
  // Sets a curve's E/k and xm = E/kTm from the block; returns g(xm).
  template <typename T, class Curve>
  T SetPeakScale(const T* p, Curve& curve) const {
    curve.energyOverK = p[2] / boltzmannEvPerK;
    curve.xm = curve.energyOverK / p[0];
    return ScaledE2(curve.xm);
  }

 private:
  const Model& Self() const { return static_cast<const Model&>(*this); }
};

// OTOR's peak condition D·(1 + 2w)/(1 + w)² − xm·gm with w = ω(c + D).
template <typename T>
T OtorPeakCondition(const T& d, const T& c, const T& xmGm) {
  const T w = WrightOmega(c + d);
  return d * (T(1.0) + T(2.0) * w) / ((T(1.0) + w) * (T(1.0) + w)) - xmGm;
}

// D at the peak: the condition is at most 0 at D = xm·gm (its factor is at
// most 1) and rises to it beyond.
inline double OtorPeakDepletion(double c, double xmGm) {
  const auto h = [&](double d) {
    const double w = WrightOmega(c + d);
    const double q = (1.0 + 2.0 * w) / ((1.0 + w) * (1.0 + w));
    const double slope = q - 2.0 * d * w * w / ((1.0 + w) * (1.0 + w) * (1.0 + w) * (1.0 + w));
    return std::pair<double, double>(d * q - xmGm, slope);
  };
  double hi = xmGm;
  for (int i = 0; i < 60 && h(hi).first < 0.0; ++i) hi *= 4.0;
  return IncreasingRoot(h, xmGm, hi, xmGm);
}

template <typename T>
struct OtorCurve {
  T energyOverK, xm;
  T c;          // R/(1 − R) + ln(R/(1 − R))
  T lnDmOverTmGm;  // ln Dm − ln(Tm·gm)
  T offset;     // Dm − wm + ln(1 + wm)
  T im;

  T operator()(double tempK) const {
    using std::exp;
    using std::log;
    using std::log1p;
    const AboveTm<T> at = AboveTmAt(energyOverK, xm, tempK);
    const T d = at.d;
    const T lnD = at.LogScaledIntegral(lnDmOverTmGm, tempK);
    // Far above the peak the curve falls like exp(−2·ln D): zero in a double.
    if (ValueOf(lnD) > 600.0) return T(0.0);
    const T depletion = exp(lnD);
    const T w = WrightOmega(c + depletion);
    // −(D − Dm) + (w − wm) written as (c − ln w) + Dm − wm once w is large,
    // where D and w are both huge and nearly equal.
    if (ValueOf(w) < 1.0) return im * exp(d - depletion + w - log1p(w) + offset);
    return im * exp(d + c - log(w) - log1p(w) + offset);
  }
};

// Parameters: Tm [K], Im, E [eV], R (between 0 and 1, ends excluded).
struct OtorPeak : SolvedPeak<OtorPeak> {
  // What every use needs: the curve and the figures at its peak.
  template <typename T>
  struct AtPeak {
    OtorCurve<T> curve;
    T lnTmGm, dm, wm, ratio;

    // Every trapped carrier recombines, so the area is β·n0 and
    // Im = n0·rate(Tm).
    T LogArea(const T& im) const {
      using std::log;
      using std::log1p;
      return log(im) + lnTmGm + ratio / (T(1.0) - ratio) + dm - wm + log1p(wm) - log(dm);
    }
    // From F(Tm) = (1 − R)·Dm.
    T LogFrequencyFactor(double heatingRateKPerS) const {
      using std::log;
      using std::log1p;
      return log(T(heatingRateKPerS)) + log1p(-ratio) + log(dm) - lnTmGm + curve.xm;
    }
  };

  template <typename T>
  AtPeak<T> Solve(const T* p) const {
    using std::log;
    using std::log1p;
    AtPeak<T> atPeak;
    OtorCurve<T>& curve = atPeak.curve;
    const T gm = SetPeakScale(p, curve);
    const T xmGm = curve.xm * gm;
    const T r = p[3];
    curve.c = r / (T(1.0) - r) + log(r) - log1p(-r);
    const double d0 = OtorPeakDepletion(ValueOf(curve.c), ValueOf(xmGm));
    const double w0 = WrightOmega(ValueOf(curve.c) + d0);
    const double slope =
        (1.0 + 2.0 * w0) / ((1.0 + w0) * (1.0 + w0)) -
        2.0 * d0 * w0 * w0 / ((1.0 + w0) * (1.0 + w0) * (1.0 + w0) * (1.0 + w0));
    atPeak.dm = T(d0) - OtorPeakCondition(T(d0), curve.c, xmGm) / slope;
    atPeak.wm = WrightOmega(curve.c + atPeak.dm);
    atPeak.lnTmGm = log(p[0] * gm);
    atPeak.ratio = r;
    curve.lnDmOverTmGm = log(atPeak.dm) - atPeak.lnTmGm;
    curve.offset = atPeak.dm - atPeak.wm + log1p(atPeak.wm);
    curve.im = p[1];
    return atPeak;
  }
};

// Mixed order's peak condition G·(e^G + α)/(e^G − α) − xm·gm.
template <typename T>
T MixedOrderPeakCondition(const T& g, const T& alpha, const T& xmGm) {
  using std::expm1;
  const T e = expm1(g);
  return g * (e + T(1.0) + alpha) / (e + (T(1.0) - alpha)) - xmGm;
}

// G at the peak, between 0 (condition −xm·gm) and xm·gm (its factor is at least 1).
inline double MixedOrderPeakG(double alpha, double xmGm) {
  const auto h = [&](double g) {
    const double e = std::expm1(g);
    const double below = e + (1.0 - alpha);
    const double factor = (e + 1.0 + alpha) / below;
    const double slope = factor - g * 2.0 * alpha * (e + 1.0) / (below * below);
    return std::pair<double, double>(g * factor - xmGm, slope);
  };
  return IncreasingRoot(h, 0.0, xmGm, xmGm * (1.0 - alpha) / (1.0 + alpha));
}

template <typename T>
struct MixedOrderCurve {
  T energyOverK, xm;
  T alpha;
  T lnGmOverTmGm;  // ln Gm − ln(Tm·gm)
  T offset;        // −Gm + 2·ln(e^Gm − α)
  T im;

  T operator()(double tempK) const {
    using std::exp;
    const AboveTm<T> at = AboveTmAt(energyOverK, xm, tempK);
    const T d = at.d;
    const T lnG = at.LogScaledIntegral(lnGmOverTmGm, tempK);
    if (ValueOf(lnG) > 600.0) return T(0.0);  // exp(−G) with G beyond a double
    const T g = exp(lnG);
    return im * exp(d + g - T(2.0) * detail::LogExpMinusAlpha(g, alpha, ValueOf(g)) + offset);
  }
};

// Parameters: Tm [K], Im, E [eV], α (between 0 and 1, ends excluded).
struct MixedOrderPeak : SolvedPeak<MixedOrderPeak> {
  template <typename T>
  struct AtPeak {
    MixedOrderCurve<T> curve;
    T lnTmGm, gm;

    // Every carrier is released: area β·n0, Im = n0·rate(Tm).
    T LogArea(const T& im) const {
      using std::log;
      using std::log1p;
      return log(im) + lnTmGm + curve.offset - log1p(-curve.alpha) - log(gm);
    }
    // s = s′·(n0 + M), from F(Tm) = Gm/(1 − α).
    T LogFrequencyFactor(double heatingRateKPerS) const {
      using std::log;
      using std::log1p;
      return log(T(heatingRateKPerS)) + log(gm) - log1p(-curve.alpha) - lnTmGm + curve.xm;
    }
  };

  template <typename T>
  AtPeak<T> Solve(const T* p) const {
    using std::log;
    AtPeak<T> atPeak;
    MixedOrderCurve<T>& curve = atPeak.curve;
    const T gm = SetPeakScale(p, curve);
    const T xmGm = curve.xm * gm;
    curve.alpha = p[3];
    const double alpha = ValueOf(curve.alpha);
    const double g0 = MixedOrderPeakG(alpha, ValueOf(xmGm));
    const double e = std::expm1(g0);
    const double below = e + (1.0 - alpha);
    const double slope =
        (e + 1.0 + alpha) / below - g0 * 2.0 * alpha * (e + 1.0) / (below * below);
    atPeak.gm = T(g0) - MixedOrderPeakCondition(T(g0), curve.alpha, xmGm) / slope;
    atPeak.lnTmGm = log(p[0] * gm);
    curve.lnGmOverTmGm = log(atPeak.gm) - atPeak.lnTmGm;
    curve.offset = -atPeak.gm + T(2.0) * detail::LogExpMinusAlpha(atPeak.gm, curve.alpha, g0);
    curve.im = p[1];
    return atPeak;
  }
};

}  // namespace tsc::analysis::fit
