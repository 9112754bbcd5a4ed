// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/kinetics/trap_models.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "analysis/kinetics/model_tm_search.h"
#include "analysis/kinetics/trap_model_terms.h"
#include "text/analysis_texts.h"

namespace tsc::analysis {
namespace {

// NaN and infinity both fail isfinite, so a value that passes has a finite logarithm, which
// FirstOrderPeakK needs for E and s.
bool PositiveFinite(double v) { return std::isfinite(v) && v > 0; }

// E/k in kelvin per eV, in joules first as the calculator does.
double KelvinPerEv(const PhysicalConstants& constants) {
  return constants.joulePerElectronVolt / constants.boltzmannJPerK;
}

// Turns a check's message into the exception the header promises. The trap is checked first, so
// its message wins when both are refused. The public functions call this before LogRate or
// PeakGap, which do no checking of their own.
void RequireModel(const ModelTrapLevel& trap, const HeatingProgramme& heating) {
  if (auto m = CheckModelTrapLevel(trap)) throw std::invalid_argument(*m);
  if (auto m = CheckHeatingProgramme(heating)) throw std::invalid_argument(*m);
}

// The braces fill LevelAt by position: a in kelvin, s, beta, start temperature. All four are
// doubles, so reordering the struct's fields would swap values here without a compile error.
detail::LevelAt LevelOf(const ModelTrapLevel& trap, const HeatingProgramme& heating,
                        const PhysicalConstants& constants) {
  return {trap.activationEnergyEv * KelvinPerEv(constants), trap.frequencyFactorPerS,
          heating.heatingRateKPerS, heating.startTemperatureK};
}

// ln of the release rate per carrier trapped at the start.
double LogRate(const ModelTrapLevel& trap, const HeatingProgramme& heating,
               const PhysicalConstants& constants, double temperatureK) {
  const detail::LevelAt level = LevelOf(trap, heating, constants);
  switch (trap.model) {
    case TrapModel::kOtor:
      return detail::OtorLogRate(level, trap.modelParameter, temperatureK);
    case TrapModel::kMixedOrder:
      return detail::MixedOrderLogRate(level, trap.modelParameter, temperatureK);
    // Both distributions take the trap itself, since its modelParameter is their width in eV. The
    // last argument, withSlope, is false because only PeakGap reads the slope.
    case TrapModel::kGaussianDepths:
    case TrapModel::kExponentialDepths:
      return detail::DistributionRate(trap, heating, KelvinPerEv(constants), temperatureK, false)
          .logRate;
  }
  // A model value outside the four cases ends here, and std::exp turns the -inf into a rate of 0.
  return -std::numeric_limits<double>::infinity();
}

// Positive below the peak, negative above; only its sign and root matter.
double PeakGap(const ModelTrapLevel& trap, const HeatingProgramme& heating,
               const PhysicalConstants& constants, double temperatureK) {
  const detail::LevelAt level = LevelOf(trap, heating, constants);
  switch (trap.model) {
    case TrapModel::kOtor:
      return detail::OtorPeakGap(level, trap.modelParameter, temperatureK);
    case TrapModel::kMixedOrder:
      return detail::MixedOrderPeakGap(level, trap.modelParameter, temperatureK);
    case TrapModel::kGaussianDepths:
    case TrapModel::kExponentialDepths:
      return detail::DistributionRate(trap, heating, KelvinPerEv(constants), temperatureK, true)
          .relativeSlopePerK;
  }
  // NaN is neither above nor below 0, so an unknown model gives no sign that could pass for a side
  // of the peak.
  return std::numeric_limits<double>::quiet_NaN();
}

// The first-order Tm of E and s: u = a/Tm with u^2 e^u = s a/beta, so
// u/2 = W0(sqrt(s a/beta)/2), taken through ln so that s a/beta may overflow.
double FirstOrderPeakK(const detail::LevelAt& level) {
  // The square root of u^2 e^u = s a/beta, halved, is (u/2) e^(u/2), so this is the ln of W0's
  // argument, the form WrightOmega takes. With a = 10000 K, s = 1e12 and beta = 0.1 it is 0.5 *
  // 39.144 - 0.693 = 18.879; omega is then 16.10 and Tm = 10000 / 32.2, about 310.6 K.
  const double logHalfRoot = 0.5 * (std::log(level.frequencyFactorPerS) + std::log(level.a) -
                                    std::log(level.heatingRateKPerS)) -
                             std::log(2.0);
  return level.a / (2 * WrightOmega(logHalfRoot));
}

}  // namespace

// Reports the first fault only, in the order E, s, Nt, then the model's own parameter.
std::optional<std::string> CheckModelTrapLevel(const ModelTrapLevel& trap) {
  if (!PositiveFinite(trap.activationEnergyEv)) return std::string(text::kModelEnergyNotPositive);
  if (!PositiveFinite(trap.frequencyFactorPerS)) return std::string(text::kModelFactorNotPositive);
  if (!PositiveFinite(trap.trapDensityPerCm2)) return std::string(text::kModelDensityNotPositive);
  const double p = trap.modelParameter;
  switch (trap.model) {
    case TrapModel::kOtor:
      // Written as "not inside the range" so that NaN, which fails every comparison, is refused
      // too. Both ends are allowed, as they are the exact first and second orders.
      if (!(p >= 0 && p <= 1)) return std::string(text::kModelRatioOutOfRange);
      break;
    case TrapModel::kMixedOrder:
      // The ends are shut out here, unlike R's: at alpha = 1 the header's rate has G = 0 and
      // becomes 0/0.
      if (!(p > 0 && p < 1)) return std::string(text::kModelAlphaOutOfRange);
      break;
    case TrapModel::kGaussianDepths:
    case TrapModel::kExponentialDepths:
      if (!PositiveFinite(p)) return std::string(text::kModelWidthNotPositive);
      break;
  }
  return std::nullopt;
}

double ModelReleaseRatePerS(const ModelTrapLevel& trap, const HeatingProgramme& heating,
                            double temperatureK, const PhysicalConstants& constants) {
  RequireModel(trap, heating);
  // At or below the start a single-level model's ln(rate) is -inf, which gives a rate of exactly
  // 0.
  return std::exp(LogRate(trap, heating, constants, temperatureK));
}

std::vector<double> ModelGlowCurve(std::span<const ModelTrapLevel> traps,
                                   const HeatingProgramme& heating,
                                   std::span<const double> temperaturesK,
                                   const PhysicalConstants& constants) {
  // The sum starts from zeros, one per temperature, and that is also the result when there are no
  // traps.
  std::vector<double> release(temperaturesK.size(), 0.0);
  for (const ModelTrapLevel& trap : traps) {
    // Checked once per trap, ahead of the inner loop. A refused trap late in the list throws, and
    // the sum built so far is lost with it.
    RequireModel(trap, heating);
    for (std::size_t i = 0; i < temperaturesK.size(); ++i)
      release[i] +=
          trap.trapDensityPerCm2 * std::exp(LogRate(trap, heating, constants, temperaturesK[i]));
  }
  return release;
}

std::vector<double> ModelTscCurrentCurveA(std::span<const ModelTrapLevel> traps,
                                          const HeatingProgramme& heating,
                                          double electrodeAreaMm2,
                                          std::span<const double> temperaturesK,
                                          const PhysicalConstants& constants) {
  std::vector<double> current = ModelGlowCurve(traps, heating, temperaturesK, constants);
  // Converted after the traps are summed, so the work is one conversion per temperature however
  // many traps there are.
  for (double& v : current) v = TscCurrentFromReleaseA(v, electrodeAreaMm2, constants);
  return current;
}

ModelPeak ModelPeakOf(const ModelTrapLevel& trap, const HeatingProgramme& heating,
                      const PhysicalConstants& constants) {
  RequireModel(trap, heating);
  // Every model here peaks near the first-order peak of the same E and s.
  detail::ModelTmSearch search;
  // The lambdas hold references to this function's parameters, so the search must not outlive the
  // call. RequireModel has already run, which spares each evaluation the checks.
  search.gap = [&](double t) { return PeakGap(trap, heating, constants, t); };
  search.logRate = [&](double t) { return LogRate(trap, heating, constants, t); };
  // For a distribution E is the centre or edge, so this is the peak that one depth would have
  // alone.
  search.firstOrderTmK = FirstOrderPeakK(LevelOf(trap, heating, constants));
  search.startTemperatureK = heating.startTemperatureK;
  // The density travels separately because logRate is per carrier trapped at the start.
  search.trapDensityPerCm2 = trap.trapDensityPerCm2;
  return detail::SearchModelTm(search);
}

}  // namespace tsc::analysis
