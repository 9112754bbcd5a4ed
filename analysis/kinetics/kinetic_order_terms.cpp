// SPDX-License-Identifier: GPL-3.0-or-later
// The kinetic orders at one temperature, shared by the calculator's model,
// OTOR's ends and the first-order spread of depths.
#include <cmath>

#include "analysis/kinetics/kinetics_model.h"
#include "analysis/kinetics/trap_model_terms.h"

namespace tsc::analysis::detail {

// A NaN or non-positive integral gives 0, so at or below the start nothing counts as emptied.
double Depletion(const LevelAt& level, double temperatureK) {
  const double integral = BoltzmannIntegralK(level.a, level.startTemperatureK, temperatureK);
  if (!(integral > 0)) return 0;
  return level.frequencyFactorPerS / level.heatingRateKPerS * integral;
}

// With F from Depletion, the general order tends to -F as b nears 1, but b/(b - 1) divides by zero
// there, hence the separate branch; b = 2 gives -2 ln(1 + F).
double KineticOrderLogRate(const LevelAt& level, double b, double temperatureK) {
  const double depletion = Depletion(level, temperatureK);
  const double boltzmann = std::log(level.frequencyFactorPerS) - level.a / temperatureK;
  if (b == 1) return boltzmann - depletion;
  return boltzmann - b / (b - 1) * std::log1p((b - 1) * depletion);
}

double KineticOrderPeakGap(const LevelAt& level, double b, double temperatureK) {
  const double logSOverBeta =
      std::log(level.frequencyFactorPerS) - std::log(level.heatingRateKPerS);
  // ln(a/T^2) less ln(b (s/beta) e^(-a/T) / (1 + (b - 1)F)), the two terms of d(ln rate)/dT; at b
  // = 1 the log1p is 0 and F drops out.
  return std::log(level.a) - 2 * std::log(temperatureK) +
         std::log1p((b - 1) * Depletion(level, temperatureK)) - std::log(b) - logSOverBeta +
         level.a / temperatureK;
}

}  // namespace tsc::analysis::detail
