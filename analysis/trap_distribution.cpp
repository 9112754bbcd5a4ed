// SPDX-License-Identifier: GPL-3.0-or-later
// First-order traps whose depths follow a Gaussian or an exponential
// (trap_models.h), integrated over the depth. At a temperature T only the
// depths near E* = kT W0(sT/beta) are being emptied (shallower ones are
// already empty, deeper ones still held): the integrand is a spike a few kT
// wide, which one adaptive rule over the whole range can step over. So the
// range is split at E* + m kT and each piece gets its own Gauss-Kronrod rule.
#include <algorithm>
#include <array>
#include <boost/math/constants/constants.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/trap_model_terms.h"

namespace tsc::analysis::detail {
namespace {

constexpr double kGaussianCutSigmas = 8;     // weight e^-32 at the cut
constexpr double kExponentialCutWidths = 40;  // weight e^-40 at the cut
// Where to split, in kT (as a = E/k, in T) around the depth emptying now.
constexpr std::array<double, 9> kSplitsInKT = {-30, -10, -4, -1.5, 0, 1.5, 4, 10, 30};
constexpr unsigned kMaxDepth = 6;
constexpr double kTolerance = 1e-8;

double LogFirstOrderRate(const LevelAt& level, double temperatureK) {
  return std::log(level.frequencyFactorPerS) - level.a / temperatureK -
         Depletion(level, temperatureK);
}

}  // namespace

DistributionAt DistributionRate(const ModelTrapLevel& trap, const HeatingProgramme& heating,
                                double kelvinPerEv, double temperatureK, bool withSlope) {
  const double t = temperatureK;
  if (!(t > 0) || t < heating.startTemperatureK)
    return {-std::numeric_limits<double>::infinity(), 0};
  const bool gaussian = trap.model == TrapModel::kGaussianDepths;
  const double e0 = trap.activationEnergyEv;
  const double sigma = trap.modelParameter;
  // z = (E' - E0) / sigmaE; Gaussian depths stay above 0 eV.
  const double zLo = gaussian ? std::max(-kGaussianCutSigmas, -e0 / sigma) : 0.0;
  const double zHi = gaussian ? kGaussianCutSigmas : kExponentialCutWidths;
  const double norm =
      gaussian ? 0.5 * (boost::math::erf(zHi / std::sqrt(2.0), NoThrowPolicy()) -
                        boost::math::erf(zLo / std::sqrt(2.0), NoThrowPolicy()))
               : -std::expm1(-kExponentialCutWidths);
  const auto weight = [&](double z) {
    return gaussian ? std::exp(-z * z / 2) / (boost::math::constants::root_two_pi<double>() * norm) : std::exp(-z) / norm;
  };
  LevelAt level{0, trap.frequencyFactorPerS, heating.heatingRateKPerS, heating.startTemperatureK};
  const auto levelAt = [&](double z) {
    LevelAt l = level;
    l.a = kelvinPerEv * (e0 + sigma * z);
    return l;
  };

  // The depth emptying now, in z: u e^u = sT/beta with u = a*/T.
  const double logST = std::log(trap.frequencyFactorPerS) + std::log(t) -
                       std::log(heating.heatingRateKPerS);
  const double zStar = (t * WrightOmega(logST) / kelvinPerEv - e0) / sigma;
  const double zPerKT = t / kelvinPerEv / sigma;
  std::vector<double> cuts{zLo};
  for (double m : kSplitsInKT) {
    const double z = zStar + m * zPerKT;
    if (z > zLo && z < zHi) cuts.push_back(z);
  }
  cuts.push_back(zHi);
  // Scale by the first-order rate at the busiest depth in range, so that
  // the sum neither underflows far below the peak nor overflows.
  const double shift = LogFirstOrderRate(levelAt(std::clamp(zStar, zLo, zHi)), t);
  const double logSOverBeta =
      std::log(trap.frequencyFactorPerS) - std::log(heating.heatingRateKPerS);

  const auto density = [&](double z) {
    return weight(z) * std::exp(LogFirstOrderRate(levelAt(z), t) - shift);
  };
  // d(first-order rate)/dT = rate * (a/T^2 - (s/beta) e^(-a/T)).
  const auto slope = [&](double z) {
    const double d = density(z);
    if (d == 0) return 0.0;
    const double a = levelAt(z).a;
    return d * (a / (t * t) - std::exp(logSOverBeta - a / t));
  };
  using Rule = boost::math::quadrature::gauss_kronrod<double, 15>;
  double sum = 0;
  double slopeSum = 0;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    sum += Rule::integrate(density, cuts[i], cuts[i + 1], kMaxDepth, kTolerance);
    if (withSlope) slopeSum += Rule::integrate(slope, cuts[i], cuts[i + 1], kMaxDepth, kTolerance);
  }
  return {shift + std::log(sum), withSlope ? slopeSum / sum : 0.0};
}

}  // namespace tsc::analysis::detail
