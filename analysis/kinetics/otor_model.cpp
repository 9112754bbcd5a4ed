// SPDX-License-Identifier: GPL-3.0-or-later
// OTOR with traps full at the start, in the Lambert W form of
// trap_models.h, worked in logarithms so that R near 0 or 1 and deep
// depletion neither overflow nor cancel.
#include <boost/math/special_functions/lambert_w.hpp>
#include <cmath>
#include <limits>

#include "analysis/kinetics/trap_model_terms.h"

namespace tsc::analysis {

double WrightOmega(double x) {
  if (x == -std::numeric_limits<double>::infinity()) return 0;
  // e^709 is the last finite power; beyond it w + ln w = x by Newton from
  // the asymptote x - ln x, whose error ln x / x is already below 1 %.
  if (!(x > 700)) return boost::math::lambert_w0(std::exp(x), detail::NoThrowPolicy());
  double w = x - std::log(x);
  for (int i = 0; i < 6; ++i) w -= (w + std::log(w) - x) / (1 + 1 / w);
  return w;
}

namespace detail {

double OtorLogRate(const LevelAt& level, double ratioR, double temperatureK) {
  if (!(temperatureK > 0) || temperatureK < level.startTemperatureK)
    return -std::numeric_limits<double>::infinity();
  const double r = ratioR;
  // The two ends are the classic orders; the W form divides by R or 1 - R.
  if (r == 0) return KineticOrderLogRate(level, 1, temperatureK);
  if (r == 1) return KineticOrderLogRate(level, 2, temperatureK);
  const double f = Depletion(level, temperatureK);
  const double boltzmann = std::log(level.frequencyFactorPerS) - level.a / temperatureK;
  const double x = r / (1 - r) + std::log(r) - std::log1p(-r) + f / (1 - r);
  const double w = WrightOmega(x);
  if (w >= std::numeric_limits<double>::min())
    return boltzmann + std::log(r) - 2 * std::log1p(-r) - std::log(w) - std::log1p(w);
  // w underflows (R tiny): ln w = x - w, so ln w -> x and the rate is
  // first-order-like, exp(-(R + F)/(1 - R)) / (1 - R).
  return boltzmann - std::log1p(-r) - (r + f) / (1 - r);
}

double OtorPeakGap(const LevelAt& level, double ratioR, double temperatureK) {
  // d ln I/dT = a/T^2 - (1 + 2w)/(1 + w)^2 (s/beta) e^(-a/T) / (1 - R),
  // from dw/dx = w/(1 + w).
  const double r = ratioR;
  const double t = temperatureK;
  const double logSOverBeta =
      std::log(level.frequencyFactorPerS) - std::log(level.heatingRateKPerS);
  const double lhs = std::log(level.a) - 2 * std::log(t);
  if (r == 1) return KineticOrderPeakGap(level, 2, t);
  double w = 0;
  if (r > 0) {
    const double f = Depletion(level, t);
    w = WrightOmega(r / (1 - r) + std::log(r) - std::log1p(-r) + f / (1 - r));
  }
  return lhs - (std::log1p(2 * w) - 2 * std::log1p(w) + logSOverBeta - level.a / t - std::log1p(-r));
}

}  // namespace detail
}  // namespace tsc::analysis
