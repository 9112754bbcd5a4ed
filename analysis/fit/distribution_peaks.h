// SPDX-License-Identifier: GPL-3.0-or-later
// First-order traps with a Gaussian or exponential spread of depths
// (trap_models.h) in the fit's form: peak temperature Tm, peak height Im,
// E (the Gaussian's centre or the exponential's shallow edge) and σE.
//
// The shape depends on s only through s/β, so the peak works with β = 1:
// s′ = s/β is the root of the peak condition (the distribution's own
// d ln I/dT = 0 at Tm), found in doubles by the forward model's quadrature;
// one Newton step repeated in the scalar type carries its slopes, as in
// trap_model_peaks.h. Each value is a sum over the forward model's pieces of
// depth (placed in doubles for each temperature: moving them with the
// parameters would change the sum only by the quadrature's own error) with
// the fit's temperature integral from 0 K.
#pragma once

#include "analysis/fit/peak_shape.h"
#include "analysis/fit/temperature_integral.h"
#include "analysis/kinetics/trap_model_terms.h"
#include "analysis/kinetics/trap_models.h"

#include <boost/math/quadrature/gauss.hpp>

#include <cmath>
#include <vector>

namespace tsc::analysis::fit {

// The trap of a distribution peak with s′ = e^lnFactor, and the heating
// that goes with it (from 0 K at 1 K/s).
ModelTrapLevel DistributionTrap(bool gaussian, double energyEv, double widthEv, double lnFactor);
inline constexpr HeatingProgramme kUnitHeating{0.0, 1.0};

// ln s′ that puts the peak of (E, σE) at tmK, and the slope of the peak
// condition (the relative slope d ln I/dT at tmK) in ln s′ there. NaN when
// no root is found.
struct DistributionRoot {
  double lnFactor;
  double conditionSlope;
};
DistributionRoot SolveDistributionFactor(bool gaussian, double tmK, double energyEv,
                                         double widthEv, double kelvinPerEv);

// The forward model's pieces at tempK for (E, σE, ln s′); no pieces (a sum
// of 0) where they cannot be placed, as for parameters the fit wanders to.
detail::DepthPieces PiecesAt(bool gaussian, double energyEv, double widthEv, double lnFactor,
                             double kelvinPerEv, double tempK);

// Σ f(z)·w over the 10-point Gauss–Legendre nodes of each piece.
template <typename T, class F>
T SumOverPieces(const std::vector<double>& cuts, F f) {
  using Rule = boost::math::quadrature::gauss<double, 10>;
  const auto& x = Rule::abscissa();
  const auto& w = Rule::weights();
  T sum(0.0);
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double centre = 0.5 * (cuts[i] + cuts[i + 1]);
    const double half = 0.5 * (cuts[i + 1] - cuts[i]);
    for (std::size_t k = 0; k < x.size(); ++k) {
      if (x[k] == 0.0) {
        sum += f(centre) * (w[k] * half);
      } else {
        sum += (f(centre - half * x[k]) + f(centre + half * x[k])) * (w[k] * half);
      }
    }
  }
  return sum;
}

// The first-order release of the depth E + σE·z at tempK, over e^shift:
// s′·exp(−x − F), x = a/T, F = s′·T·e^(−x)·g(x), with the depths' weight.
template <typename T, typename TT>
T DepthRelease(const detail::DepthPieces& pieces, double z, const T& energyOverK,
               const T& widthOverK, const T& lnFactor, const TT& tempK) {
  using std::exp;
  const T a = energyOverK + widthOverK * z;
  const T x = a / tempK;
  const T released = exp(lnFactor - x) * tempK * ScaledE2(x);
  return pieces.Weight(z) * exp(lnFactor - x - released - T(pieces.shift));
}

template <typename T>
struct DistributionCurve {
  bool gaussian;
  double kelvinPerEv;
  double energyEv, widthEv, lnFactorValue;  // values, for the pieces
  T energyOverK, widthOverK, lnFactor;
  T lnPeakRelease;  // ln of the release at Tm (per carrier, K⁻¹ at 1 K/s)
  T im;

  T LogRelease(double tempK) const {
    using std::log;
    const detail::DepthPieces pieces =
        PiecesAt(gaussian, energyEv, widthEv, lnFactorValue, kelvinPerEv, tempK);
    const T sum = SumOverPieces<T>(pieces.cuts, [&](double z) {
      return DepthRelease(pieces, z, energyOverK, widthOverK, lnFactor, tempK);
    });
    return T(pieces.shift) + log(sum);
  }

  T operator()(double tempK) const {
    using std::exp;
    const T lnRelease = LogRelease(tempK);
    // Below the peak the release may underflow to 0 (ln −inf): so does the peak.
    if (!(ValueOf(lnRelease) > -700.0)) return T(0.0);
    return im * exp(lnRelease - lnPeakRelease);
  }
};

// Parameters: Tm [K], Im, E [eV], σE [eV].
template <bool kGaussian>
struct DistributionPeak {
  static constexpr int kParameters = 4;
  // A value costs 90 to 175 general-order ones (bench/fit_models_bench.cpp),
  // so the fit's work limit counts each as 150.
  static constexpr double kValueCost = 150.0;
  double boltzmannEvPerK;

  template <typename T>
  DistributionCurve<T> Prepare(const T* p) const {
    using std::log;
    DistributionCurve<T> curve;
    curve.gaussian = kGaussian;
    curve.kelvinPerEv = 1.0 / boltzmannEvPerK;
    curve.energyEv = ValueOf(p[2]);
    curve.widthEv = ValueOf(p[3]);
    curve.energyOverK = p[2] / boltzmannEvPerK;
    curve.widthOverK = p[3] / boltzmannEvPerK;
    curve.im = p[1];
    const double tm = ValueOf(p[0]);
    const DistributionRoot root =
        SolveDistributionFactor(kGaussian, tm, curve.energyEv, curve.widthEv, curve.kelvinPerEv);
    curve.lnFactorValue = root.lnFactor;
    // The peak condition in the scalar type at the root: Σ release·(a/Tm² −
    // s′e^(−a/Tm)) / Σ release.
    const detail::DepthPieces pieces =
        PiecesAt(kGaussian, curve.energyEv, curve.widthEv, root.lnFactor, curve.kelvinPerEv, tm);
    const T lnFactor0(root.lnFactor);
    const T& tmT = p[0];
    const T sum = SumOverPieces<T>(pieces.cuts, [&](double z) {
      return DepthRelease(pieces, z, curve.energyOverK, curve.widthOverK, lnFactor0, tmT);
    });
    const T slope = SumOverPieces<T>(pieces.cuts, [&](double z) {
      using std::exp;
      const T a = curve.energyOverK + curve.widthOverK * z;
      return DepthRelease(pieces, z, curve.energyOverK, curve.widthOverK, lnFactor0, tmT) *
             (a / (tmT * tmT) - exp(lnFactor0 - a / tmT));
    });
    const T condition = slope / sum;
    curve.lnFactor = lnFactor0 - condition / root.conditionSlope;
    const T peakSum = SumOverPieces<T>(pieces.cuts, [&](double z) {
      return DepthRelease(pieces, z, curve.energyOverK, curve.widthOverK, curve.lnFactor, tmT);
    });
    curve.lnPeakRelease = T(pieces.shift) + log(peakSum);
    return curve;
  }

  // Every trap empties: the area is β·n0 and Im = n0·β·release(Tm).
  template <typename T>
  T LogArea(const T* p) const {
    using std::log;
    return log(p[1]) - Prepare(p).lnPeakRelease;
  }

  template <typename T>
  T LogFrequencyFactor(const T* p, double heatingRateKPerS) const {
    using std::log;
    return log(T(heatingRateKPerS)) + Prepare(p).lnFactor;
  }
};

using GaussianDepthsPeak = DistributionPeak<true>;
using ExponentialDepthsPeak = DistributionPeak<false>;

}  // namespace tsc::analysis::fit
