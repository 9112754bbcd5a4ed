// SPDX-License-Identifier: GPL-3.0-or-later
// First-order traps whose depths follow a Gaussian or an exponential
// (trap_models.h), integrated over the depth. At a temperature T only the
// depths near E* (where (s/beta) times the integral is 1; kT W0(sT/beta)
// from 0 K) are being emptied: shallower ones are already empty, deeper ones
// still held, and the integrand is a spike a few kT wide, which one rule
// over the whole range can step over. So the range is cut where the spike
// has fallen to exp(-e^4.5) (shallower) and e^-40 (deeper; the Gaussian runs
// to its cut), split at E* + m kT and every 2 sigmaE (Gaussian) or 5 sigmaE
// (exponential), and each piece gets a fixed 10-point Gauss-Legendre rule:
// about 100 to 200 first-order values, a third of what an adaptive
// Gauss-Kronrod rule to 1e-8 spent, at the same accuracy (the round trips
// in trap_models_test.cpp).
#include <algorithm>
#include <array>
#include <boost/math/constants/constants.hpp>
#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/kinetics/trap_model_terms.h"

namespace tsc::analysis::detail {
namespace {

constexpr double kGaussianCutSigmas = 8;     // weight e^-32 at the cut
constexpr double kExponentialCutWidths = 40;  // weight e^-40 at the cut
// Where to split, in kT (as a = E/k, in T) around the depth emptying now;
// the ends are where the first-order rate falls to e^-40 of its top
// (shallower: exp(-e^4.5) already).
constexpr std::array<double, 10> kSplitsInKT = {-4.5, -2.5, -1, 0, 1, 2.5, 5, 10, 20, 40};
// Pieces no wider than this where the weight bends (Gaussian) or falls.
constexpr double kGaussianSplitInSigmas = 2;
constexpr double kExponentialSplitInWidths = 5;

double LogFirstOrderRate(const LevelAt& level, double temperatureK) {
  return KineticOrderLogRate(level, 1, temperatureK);
}

// a* = E*/k of the depth emptying now, where (s/beta) J(a*) = 1: from the
// start at 0 K, u e^u = sT/beta with u = a*/T; a later start empties less,
// so then the root below that (0 when even E = 0 is not emptied yet).
double EmptyingDepthK(const LevelAt& level, double temperatureK) {
  const double t = temperatureK;
  const double fromZeroK =
      t * WrightOmega(std::log(level.frequencyFactorPerS) + std::log(t) -
                      std::log(level.heatingRateKPerS));
  const auto logDepletion = [&](double a) {
    LevelAt l = level;
    l.a = a;
    return std::log(Depletion(l, t));
  };
  // Most of the time the start takes away little of the integral: then
  // E* moves by under 0.7 kT, well inside the pieces placed around it.
  LevelAt fromZero = level;
  fromZero.startTemperatureK = 0;
  fromZero.a = fromZeroK;
  if (level.startTemperatureK == 0 ||
      logDepletion(fromZeroK) > std::log(Depletion(fromZero, t)) - std::log(2.0))
    return fromZeroK;
  if (logDepletion(0) <= 0) return 0;
  std::uintmax_t iterations = 40;
  const auto [lo, hi] = boost::math::tools::toms748_solve(
      logDepletion, 0.0, fromZeroK, boost::math::tools::eps_tolerance<double>(20), iterations,
      NoThrowPolicy());
  return (lo + hi) / 2;
}

}  // namespace

DepthPieces DistributionPieces(const ModelTrapLevel& trap, const HeatingProgramme& heating,
                               double kelvinPerEv, double temperatureK) {
  const double t = temperatureK;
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
  LevelAt level{0, trap.frequencyFactorPerS, heating.heatingRateKPerS, heating.startTemperatureK};
  const auto levelAt = [&](double z) {
    LevelAt l = level;
    l.a = kelvinPerEv * (e0 + sigma * z);
    return l;
  };

  const double zStar = (EmptyingDepthK(level, t) / kelvinPerEv - e0) / sigma;
  const double zPerKT = t / kelvinPerEv / sigma;
  // Shallower than the spike by 4.5 kT the traps are emptied as
  // exp(-e^4.5); deeper by 40 kT they release e^-40 of its top. Where the
  // spike lies outside the depths, the end nearest it stands for it. The
  // Gaussian weight rises toward E0: deeper depths, though held, may
  // outweigh the spike (e^-40 against a weight up to e^32 higher), so its
  // range runs to the cut.
  const double spike = std::clamp(zStar, zLo, zHi);
  double from = std::max(zLo, spike + kSplitsInKT.front() * zPerKT);
  const double to = gaussian ? zHi : std::min(zHi, spike + kSplitsInKT.back() * zPerKT);
  std::vector<double> cuts;
  if (zStar > zHi) {
    // Past the peak, even the deepest traps are being emptied, F > 1 times
    // over: the rate falls as exp(-F y) away from them (y in kT), so the
    // pieces shrink by F.
    const double step = zPerKT / std::max(1.0, Depletion(levelAt(zHi), t));
    from = std::max(zLo, zHi - kSplitsInKT.back() * step);
    for (double m : kSplitsInKT) cuts.push_back(zHi - m * step);
  } else {
    for (double m : kSplitsInKT) cuts.push_back(spike + m * zPerKT);
  }
  cuts.push_back(from);
  cuts.push_back(to);
  const double weightSplit = gaussian ? kGaussianSplitInSigmas : kExponentialSplitInWidths;
  for (double z = zLo; z < zHi; z += weightSplit) cuts.push_back(z);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::remove_if(cuts.begin(), cuts.end(),
                            [&](double z) { return !(z >= from && z <= to); }),
             cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  // Scale by the first-order rate at the busiest depth in range, so that
  // the sum neither underflows far below the peak nor overflows.
  return {gaussian, norm, LogFirstOrderRate(levelAt(spike), t), std::move(cuts)};
}

DistributionAt DistributionRate(const ModelTrapLevel& trap, const HeatingProgramme& heating,
                                double kelvinPerEv, double temperatureK, bool withSlope) {
  const double t = temperatureK;
  if (!(t > 0) || t < heating.startTemperatureK)
    return {-std::numeric_limits<double>::infinity(), 0};
  const DepthPieces pieces = DistributionPieces(trap, heating, kelvinPerEv, t);
  const std::vector<double>& cuts = pieces.cuts;
  const double shift = pieces.shift;
  const double e0 = trap.activationEnergyEv;
  const double sigma = trap.modelParameter;
  const LevelAt level{0, trap.frequencyFactorPerS, heating.heatingRateKPerS,
                      heating.startTemperatureK};
  const auto levelAt = [&](double z) {
    LevelAt l = level;
    l.a = kelvinPerEv * (e0 + sigma * z);
    return l;
  };
  const double logSOverBeta =
      std::log(trap.frequencyFactorPerS) - std::log(heating.heatingRateKPerS);

  const auto density = [&](double z) {
    return pieces.Weight(z) * std::exp(LogFirstOrderRate(levelAt(z), t) - shift);
  };
  // d(first-order rate)/dT = rate * (a/T^2 - (s/beta) e^(-a/T)).
  const auto slope = [&](double z) {
    const double d = density(z);
    if (d == 0) return 0.0;
    const double a = levelAt(z).a;
    return d * (a / (t * t) - std::exp(logSOverBeta - a / t));
  };
  using Rule = boost::math::quadrature::gauss<double, 10>;
  double sum = 0;
  double slopeSum = 0;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    sum += Rule::integrate(density, cuts[i], cuts[i + 1]);
    if (withSlope) slopeSum += Rule::integrate(slope, cuts[i], cuts[i + 1]);
  }
  return {shift + std::log(sum), withSlope ? slopeSum / sum : 0.0};
}

}  // namespace tsc::analysis::detail
