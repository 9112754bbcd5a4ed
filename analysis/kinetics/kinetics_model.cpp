// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/kinetics/kinetics_model.h"

#include <boost/math/special_functions/expint.hpp>
#include <boost/math/special_functions/lambert_w.hpp>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <utility>
#include <limits>
#include <stdexcept>

#include "analysis/kinetics/model_tm_search.h"
#include "analysis/common/no_throw_policy.h"
#include "analysis/kinetics/trap_model_terms.h"
#include "text/analysis_texts.h"

namespace tsc::analysis {
namespace {

using NoThrow = detail::NoThrowPolicy;

bool PositiveFinite(double v) { return std::isfinite(v) && v > 0; }

// E/k in kelvin. In joules first, as the calculator does, so that the
// classic constants give its exponent.
double EnergyOverBoltzmannK(const TrapLevel& trap, const PhysicalConstants& constants) {
  return trap.activationEnergyEv * constants.joulePerElectronVolt / constants.boltzmannJPerK;
}

void RequireModel(const TrapLevel& trap, const HeatingProgramme& heating) {
  if (auto m = CheckTrapLevel(trap)) throw std::invalid_argument(*m);
  if (auto m = CheckHeatingProgramme(heating)) throw std::invalid_argument(*m);
}

// The other models are refused by CheckTrapLevel.
bool IsKineticOrder(const TrapLevel& trap) {
  return trap.order == PeakOrder::kFirst || trap.order == PeakOrder::kSecond ||
         trap.order == PeakOrder::kGeneral;
}

double OrderB(const TrapLevel& trap) {
  switch (trap.order) {
    case PeakOrder::kFirst: return 1;
    case PeakOrder::kSecond: return 2;
    case PeakOrder::kGeneral: return trap.kineticOrderB;
    default: break;  // the other models, refused by CheckTrapLevel
  }
  return 1;
}

detail::LevelAt LevelOf(const TrapLevel& trap, const HeatingProgramme& heating, double a) {
  return {a, trap.frequencyFactorPerS, heating.heatingRateKPerS, heating.startTemperatureK};
}

// ln of the release rate; -inf where nothing is released (at or below the
// start, or so cold that exp(-E/kT) vanishes).
double LogReleaseRate(const TrapLevel& trap, const HeatingProgramme& heating, double a,
                      double temperatureK) {
  if (!(temperatureK > 0) || temperatureK < heating.startTemperatureK || !IsKineticOrder(trap))
    return -std::numeric_limits<double>::infinity();
  return detail::KineticOrderLogRate(LevelOf(trap, heating, a), OrderB(trap), temperatureK);
}

// d(ln rate)/dT written as a log-difference, positive below the peak and
// negative above.
double PeakConditionGap(const TrapLevel& trap, const HeatingProgramme& heating, double a,
                        double temperatureK) {
  return detail::KineticOrderPeakGap(LevelOf(trap, heating, a), OrderB(trap), temperatureK);
}

// First order: beta*a/Tm^2 = s*exp(-a/Tm). With u = a/Tm this is
// u^2 e^u = s*a/beta, so u/2 = W0(sqrt(s*a/beta)/2). Where s*a/beta
// overflows, u + 2 ln u = ln(s*a/beta) by Newton's method instead: the
// left side rises and bends down, so from u = ln(s*a/beta) the first step
// lands below the root and the next climb to it, all within [1, ln(s*a/beta)].
double FirstOrderPeakK(const TrapLevel& trap, const HeatingProgramme& heating, double a) {
  const double w = std::sqrt(trap.frequencyFactorPerS / heating.heatingRateKPerS * a) / 2;
  if (std::isfinite(w)) return a / (2 * boost::math::lambert_w0(w, NoThrow()));
  const double logC =
      std::log(trap.frequencyFactorPerS) + std::log(a) - std::log(heating.heatingRateKPerS);
  const auto condition = [logC](double u) {
    return std::pair<double, double>(u + 2 * std::log(u) - logC, 1 + 2 / u);
  };
  std::uintmax_t iterations = 50;
  const double u = boost::math::tools::newton_raphson_iterate(
      condition, logC, 1.0, logC, std::numeric_limits<double>::digits, iterations);
  return a / u;
}

}  // namespace

std::optional<std::string> CheckTrapLevel(const TrapLevel& trap) {
  if (trap.order != PeakOrder::kFirst && trap.order != PeakOrder::kSecond &&
      trap.order != PeakOrder::kGeneral)
    return std::string(text::kModelNotKineticOrder);
  if (!PositiveFinite(trap.activationEnergyEv)) return std::string(text::kModelEnergyNotPositive);
  if (!PositiveFinite(trap.frequencyFactorPerS)) return std::string(text::kModelFactorNotPositive);
  if (!PositiveFinite(trap.trapDensityPerCm2)) return std::string(text::kModelDensityNotPositive);
  if (trap.order == PeakOrder::kGeneral &&
      !(std::isfinite(trap.kineticOrderB) && trap.kineticOrderB > 1))
    return std::string(text::kModelOrderNotAboveOne);
  return std::nullopt;
}

std::optional<std::string> CheckHeatingProgramme(const HeatingProgramme& heating) {
  if (!(std::isfinite(heating.startTemperatureK) && heating.startTemperatureK >= 0))
    return std::string(text::kModelStartNegative);
  if (!PositiveFinite(heating.heatingRateKPerS)) return std::string(text::kModelRateNotPositive);
  return std::nullopt;
}

double BoltzmannIntegralK(double energyOverBoltzmannK, double fromK, double toK) {
  if (!(toK > fromK)) return 0;
  // T * E2(a/T) is the integral from absolute zero; it tends to 0 there.
  const auto fromZero = [a = energyOverBoltzmannK](double t) {
    return t > 0 ? t * boost::math::expint(2, a / t, NoThrow()) : 0.0;
  };
  // A curve asks for one trap's integral from the same start at every
  // temperature: the start's term is kept from the last call (on this
  // thread), the same value computed once instead of at each point (it
  // took three quarters of `model`'s instructions).
  thread_local double lastA = std::numeric_limits<double>::quiet_NaN();
  thread_local double lastFromK = std::numeric_limits<double>::quiet_NaN();
  thread_local double lastStart = 0.0;
  if (!(energyOverBoltzmannK == lastA && fromK == lastFromK)) {
    lastStart = fromZero(fromK);
    lastA = energyOverBoltzmannK;
    lastFromK = fromK;
  }
  return fromZero(toK) - lastStart;
}

double ReleaseRatePerS(const TrapLevel& trap, const HeatingProgramme& heating,
                       double temperatureK, const PhysicalConstants& constants) {
  RequireModel(trap, heating);
  return std::exp(
      LogReleaseRate(trap, heating, EnergyOverBoltzmannK(trap, constants), temperatureK));
}

std::vector<double> GlowCurve(std::span<const TrapLevel> traps, const HeatingProgramme& heating,
                              std::span<const double> temperaturesK,
                              const PhysicalConstants& constants) {
  std::vector<double> release(temperaturesK.size(), 0.0);
  for (const TrapLevel& trap : traps) {
    RequireModel(trap, heating);
    const double a = EnergyOverBoltzmannK(trap, constants);
    for (std::size_t i = 0; i < temperaturesK.size(); ++i)
      release[i] +=
          trap.trapDensityPerCm2 * std::exp(LogReleaseRate(trap, heating, a, temperaturesK[i]));
  }
  return release;
}

std::vector<double> TscCurrentCurveA(std::span<const TrapLevel> traps,
                                     const HeatingProgramme& heating, double electrodeAreaMm2,
                                     std::span<const double> temperaturesK,
                                     const PhysicalConstants& constants) {
  std::vector<double> current = GlowCurve(traps, heating, temperaturesK, constants);
  for (double& v : current) v = TscCurrentFromReleaseA(v, electrodeAreaMm2, constants);
  return current;
}

std::optional<std::string> CheckModelValues(std::span<const double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return std::string(text::kModelCurveOverflow);
  }
  return std::nullopt;
}

double TscCurrentFromReleaseA(double releasePerCm2PerS, double electrodeAreaMm2,
                              const PhysicalConstants& constants) {
  // cm-2 to m-2 and mm2 to m2, as the calculator scales them.
  return releasePerCm2PerS * 10000 * constants.elementaryChargeC * (electrodeAreaMm2 * 1e-6);
}

ModelPeak ModelPeakOf(const TrapLevel& trap, const HeatingProgramme& heating,
                      const PhysicalConstants& constants) {
  RequireModel(trap, heating);
  const double a = EnergyOverBoltzmannK(trap, constants);
  detail::ModelTmSearch search;
  // The first order's Tm is exact; the others' is the root of the condition.
  if (trap.order != PeakOrder::kFirst)
    search.gap = [&](double t) { return PeakConditionGap(trap, heating, a, t); };
  search.logRate = [&](double t) { return LogReleaseRate(trap, heating, a, t); };
  search.firstOrderTmK = FirstOrderPeakK(trap, heating, a);
  search.startTemperatureK = heating.startTemperatureK;
  search.trapDensityPerCm2 = trap.trapDensityPerCm2;
  return detail::SearchModelTm(search);
}

}  // namespace tsc::analysis
