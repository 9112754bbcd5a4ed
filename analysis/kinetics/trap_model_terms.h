// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of trap_models.h's models, one file each: ln of the release
// rate and the peak condition, for trap_models.cpp to sum and search.
#pragma once

#include <boost/math/constants/constants.hpp>
#include <cmath>
#include <vector>

#include "analysis/common/no_throw_policy.h"
#include "analysis/kinetics/trap_models.h"

namespace tsc::analysis::detail {

// What every model needs at one temperature: a = E/k in kelvin, s/beta and
// the start of the integral.
struct LevelAt {
  double a = 0;
  double frequencyFactorPerS = 0;
  double heatingRateKPerS = 1;
  double startTemperatureK = 0;
};

// (s/beta) times the temperature integral from the start; 0 while the
// integral is, even when s/beta overflows.
double Depletion(const LevelAt& level, double temperatureK);

// The kinetic orders (b = 1 first, 2 second, else general order), which
// the other models reach at their ends: ln(rate) above the start, and the
// peak condition ln(a/T^2) + ln(1 + (b-1)(s/beta)J) - ln(b s/beta) + a/T,
// positive below the peak and negative above.
double KineticOrderLogRate(const LevelAt& level, double b, double temperatureK);
double KineticOrderPeakGap(const LevelAt& level, double b, double temperatureK);

// ln(rate) of each single-level model; -inf at or below the start.
double OtorLogRate(const LevelAt& level, double ratioR, double temperatureK);
double MixedOrderLogRate(const LevelAt& level, double alpha, double temperatureK);

// ln(e^G - alpha) of the mixed order without cancelling: near the start
// (G small, alpha near 1) as expm1(G) + (1 - alpha), later as
// G + ln(1 - alpha e^-G). Templated for the fit's automatic derivatives;
// gValue is G's value, which picks the branch.
template <typename T>
T LogExpMinusAlpha(const T& g, const T& alpha, double gValue) {
  using std::exp;
  using std::expm1;
  using std::log;
  using std::log1p;
  if (gValue < 1) return log(expm1(g) + (T(1.0) - alpha));
  return g + log1p(-alpha * exp(-g));
}

// d(ln rate)/dT as a log-difference: positive below the peak, negative above.
double OtorPeakGap(const LevelAt& level, double ratioR, double temperatureK);
double MixedOrderPeakGap(const LevelAt& level, double alpha, double temperatureK);

// A distribution of first-order depths at one temperature: ln of the rate
// and (d rate/dT) / rate, from one quadrature each.
struct DistributionAt {
  double logRate = 0;
  double relativeSlopePerK = 0;
};
// Where the quadrature over depths cuts the range at one temperature, in
// z = (E' - E)/sigmaE (sorted; the first and last are its ends), the
// depths' weight, and the shift (ln of the first-order rate at the depth
// emptying now) that keeps the sum within a double. The fit sums its own
// scalar type over the same pieces.
struct DepthPieces {
  bool gaussian = true;
  double norm = 1;
  double shift = 0;
  std::vector<double> cuts;
  double Weight(double z) const {
    return gaussian ? std::exp(-z * z / 2) / (boost::math::constants::root_two_pi<double>() * norm)
                    : std::exp(-z) / norm;
  }
};
DepthPieces DistributionPieces(const ModelTrapLevel& trap, const HeatingProgramme& heating,
                               double kelvinPerEv, double temperatureK);

DistributionAt DistributionRate(const ModelTrapLevel& trap, const HeatingProgramme& heating,
                                double kelvinPerEv, double temperatureK, bool withSlope);

}  // namespace tsc::analysis::detail
