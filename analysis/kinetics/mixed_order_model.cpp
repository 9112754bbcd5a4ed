// SPDX-License-Identifier: GPL-3.0-or-later
// Chen's mixed-order kinetics in closed form (trap_models.h), in logarithms.
#include <cmath>
#include <limits>

#include "analysis/kinetics/trap_model_terms.h"

namespace tsc::analysis::detail {

double MixedOrderLogRate(const LevelAt& level, double alpha, double temperatureK) {
  if (!(temperatureK > 0) || temperatureK < level.startTemperatureK)
    return -std::numeric_limits<double>::infinity();
  const double g = (1 - alpha) * Depletion(level, temperatureK);
  return std::log(level.frequencyFactorPerS) + 2 * std::log1p(-alpha) - level.a / temperatureK +
         g - 2 * LogExpMinusAlpha(g, alpha, g);
}

double MixedOrderPeakGap(const LevelAt& level, double alpha, double temperatureK) {
  // d ln I/dT = a/T^2 - (1 - alpha)(s/beta) e^(-a/T) (e^G + alpha)/(e^G - alpha).
  const double t = temperatureK;
  const double g = (1 - alpha) * Depletion(level, t);
  const double logSOverBeta =
      std::log(level.frequencyFactorPerS) - std::log(level.heatingRateKPerS);
  return std::log(level.a) - 2 * std::log(t) -
         (std::log1p(-alpha) + logSOverBeta - level.a / t + g + std::log1p(alpha * std::exp(-g)) -
          LogExpMinusAlpha(g, alpha, g));
}

}  // namespace tsc::analysis::detail
