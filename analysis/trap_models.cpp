// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/trap_models.h"

#include <algorithm>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "analysis/trap_model_terms.h"
#include "text/analysis_texts.h"

namespace tsc::analysis {
namespace {

bool PositiveFinite(double v) { return std::isfinite(v) && v > 0; }

// E/k in kelvin per eV, in joules first as the calculator does.
double KelvinPerEv(const PhysicalConstants& c) {
  // About 11604.5 K per eV, so a depth of 0.5 eV becomes about 5802 K.
  return c.joulePerElectronVolt / c.boltzmannJPerK;
}

void RequireModel(const ModelTrapLevel& trap, const HeatingProgramme& heating) {
  // Throws with the text of the first failed check, the trap's before the heating's. The public
  // functions call this before any rate is worked out.
  if (auto m = CheckModelTrapLevel(trap)) throw std::invalid_argument(*m);
  if (auto m = CheckHeatingProgramme(heating)) throw std::invalid_argument(*m);
}

detail::LevelAt LevelOf(const ModelTrapLevel& trap, const HeatingProgramme& heating,
                        const PhysicalConstants& constants) {
  // The depth goes in as a = E/k in kelvin, so that a/T is the dimensionless exponent.
  return {trap.activationEnergyEv * KelvinPerEv(constants), trap.frequencyFactorPerS,
          heating.heatingRateKPerS, heating.startTemperatureK};
}

// ln of the release rate per carrier trapped at the start.
double LogRate(const ModelTrapLevel& trap, const HeatingProgramme& heating,
               const PhysicalConstants& constants, double temperatureK) {
  const detail::LevelAt level = LevelOf(trap, heating, constants);
  // The rate stays a logarithm up to the caller's exp, so rates too small for a double can still
  // be compared in SearchPeak.
  switch (trap.model) {
    case TrapModel::kOtor:
      return detail::OtorLogRate(level, trap.modelParameter, temperatureK);
    case TrapModel::kMixedOrder:
      return detail::MixedOrderLogRate(level, trap.modelParameter, temperatureK);
    case TrapModel::kGaussianDepths:
    case TrapModel::kExponentialDepths:
      return detail::DistributionRate(trap, heating, KelvinPerEv(constants), temperatureK, false)
          .logRate;
  }
  // Reached by a model value without a case above: its release rate is exp(-infinity) = 0.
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
      // The slope is relative to the rate, which is positive, so it has the sign of the rate's own
      // derivative and the same zero.
      return detail::DistributionRate(trap, heating, KelvinPerEv(constants), temperatureK, true)
          .relativeSlopePerK;
  }
  // NaN fails the comparisons in SearchPeak, so an unlisted model ends there as a peak not found.
  return std::numeric_limits<double>::quiet_NaN();
}

// The first-order Tm of E and s: u = a/Tm with u^2 e^u = s a/beta, so
// u/2 = W0(sqrt(s a/beta)/2), taken through ln so that s a/beta may overflow.
double FirstOrderPeakK(const detail::LevelAt& level) {
  // This is ln(sqrt(s a/beta)/2), and WrightOmega(x) is W0(e^x). With a = 11604.5 K, s = 1e12 per
  // s and beta = 0.1 K/s it is about 18.95, W0 is about 16.17, u about 32.34 and Tm about 358.8 K.
  const double logHalfRoot = 0.5 * (std::log(level.frequencyFactorPerS) + std::log(level.a) -
                                    std::log(level.heatingRateKPerS)) -
                             std::log(2.0);
  return level.a / (2 * WrightOmega(logHalfRoot));
}

template <class F>
double RootBetween(F f, double lo, double hi) {
  // The solver takes the limit by reference and overwrites it with the number of steps used, so it
  // cannot be a constant. f must differ in sign at lo and hi, which the callers establish first.
  std::uintmax_t iterations = 200;
  const auto [x0, x1] = boost::math::tools::toms748_solve(
      f, lo, hi, boost::math::tools::eps_tolerance<double>(50), iterations,
      detail::NoThrowPolicy());
  return (x0 + x1) / 2;
}

ModelPeak SearchPeak(const ModelTrapLevel& trap, const HeatingProgramme& heating,
                     const PhysicalConstants& constants) {
  const double t0 = heating.startTemperatureK;
  const auto gap = [&](double t) { return PeakGap(trap, heating, constants, t); };
  const auto logRate = [&](double t) { return LogRate(trap, heating, constants, t); };

  // Every model here peaks near the first-order peak of the same E and s;
  // widen the bracket until the condition changes sign.
  const double guess = FirstOrderPeakK(LevelOf(trap, heating, constants));
  if (!(std::isfinite(guess) && guess > 0)) return {AnalysisStatus::Failed(text::kModelPeakNotFound)};
  // A guess of 300 K starts the bracket at 150 to 600 K, or at 200 to 600 K if the heating starts
  // at 200 K. A start of zero gives no usable lower end, so half the guess stands.
  double lo = std::max(guess / 2, t0 > 0 ? t0 : guess / 2);
  double hi = guess * 2;
  // Doubles the upper end until the curve no longer rises there; the next line halves the lower
  // end, but not below the start. The step limits keep both loops finite.
  for (int i = 0; i < 60 && gap(hi) > 0; ++i) hi *= 2;
  for (int i = 0; i < 60 && lo > t0 && gap(lo) < 0; ++i) lo = std::max(t0, lo / 2);
  // Written as a negation so that a NaN gap, which also ends the loops, is refused here.
  if (!(gap(hi) <= 0)) return {AnalysisStatus::Failed(text::kModelPeakNotFound)};
  // If the curve does not rise at the lower end even after the widening, it has no maximum between
  // the start and hi.
  if (!(lo > 0 && gap(lo) > 0)) return {AnalysisStatus::Failed(text::kModelPeakBelowStart)};
  const double tm = RootBetween(gap, lo, hi);
  if (!(tm > t0)) return {AnalysisStatus::Failed(text::kModelPeakBelowStart)};

  const double logPeak = logRate(tm);
  // Half the height is ln 2 lower in the logarithm. The trap density would shift both alike, so it
  // is not needed for the half-height temperatures.
  const double logHalf = logPeak - std::log(2.0);
  const auto aboveHalf = [&](double t) { return logRate(t) - logHalf; };
  double low = std::max(t0, tm / 2);
  // Moves down while the curve is still at or above half height. A curve that begins above half
  // height has no low half, which the next line reports.
  for (int i = 0; i < 60 && low > t0 && aboveHalf(low) >= 0; ++i) low = std::max(t0, low / 2);
  if (!(aboveHalf(low) < 0 && low > 0)) return {AnalysisStatus::Failed(text::kModelNoLowHalf)};
  double high = tm * 1.5;
  // Doubles the distance from the peak, not the temperature: for tm = 300 K it tries 450, 600, 900
  // and 1500 K.
  for (int i = 0; i < 200 && aboveHalf(high) > 0; ++i) high = tm + 2 * (high - tm);
  if (!(aboveHalf(high) < 0)) return {AnalysisStatus::Failed(text::kModelPeakNotFound)};

  ModelPeak peak;
  peak.status = AnalysisStatus::Ok();
  peak.peakTemperatureK = tm;
  peak.peakReleasePerCm2PerS = trap.trapDensityPerCm2 * std::exp(logPeak);
  // At tm aboveHalf is ln 2, so tm serves as the positive end of both brackets.
  peak.lowHalfTemperatureK = RootBetween(aboveHalf, low, tm);
  peak.highHalfTemperatureK = RootBetween(aboveHalf, tm, high);
  return peak;
}

}  // namespace

// Gives the text for the first value that fails, or nothing when all pass. NaN fails each test, as
// the range conditions are negated.
std::optional<std::string> CheckModelTrapLevel(const ModelTrapLevel& trap) {
  if (!PositiveFinite(trap.activationEnergyEv)) return std::string(text::kModelEnergyNotPositive);
  if (!PositiveFinite(trap.frequencyFactorPerS)) return std::string(text::kModelFactorNotPositive);
  if (!PositiveFinite(trap.trapDensityPerCm2)) return std::string(text::kModelDensityNotPositive);
  const double p = trap.modelParameter;
  switch (trap.model) {
    case TrapModel::kOtor:
      // Both ends are allowed here, while the mixed-order parameter below must lie strictly
      // between them: 0 passes for kOtor and is refused for kMixedOrder.
      if (!(p >= 0 && p <= 1)) return std::string(text::kModelRatioOutOfRange);
      break;
    case TrapModel::kMixedOrder:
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
  return std::exp(LogRate(trap, heating, constants, temperatureK));
}

std::vector<double> ModelGlowCurve(std::span<const ModelTrapLevel> traps,
                                   const HeatingProgramme& heating,
                                   std::span<const double> temperaturesK,
                                   const PhysicalConstants& constants) {
  std::vector<double> release(temperaturesK.size(), 0.0);
  for (const ModelTrapLevel& trap : traps) {
    // Checked trap by trap, so an empty list gives zeros without the heating being looked at. A
    // bad trap throws, and the sums made so far are lost.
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
  // Converted in place after the traps are summed, so the conversion runs once per temperature
  // whatever their number.
  for (double& v : current) v = TscCurrentFromReleaseA(v, electrodeAreaMm2, constants);
  return current;
}

ModelPeak ModelPeakOf(const ModelTrapLevel& trap, const HeatingProgramme& heating,
                      const PhysicalConstants& constants) {
  // Must stay outside the try: invalid_argument is a std::exception, so inside it bad input would
  // come back as a peak not found instead of being thrown.
  RequireModel(trap, heating);
  try {
    ModelPeak peak = SearchPeak(trap, heating, constants);
    const bool finite = std::isfinite(peak.peakTemperatureK) &&
                        std::isfinite(peak.peakReleasePerCm2PerS) &&
                        std::isfinite(peak.lowHalfTemperatureK) &&
                        std::isfinite(peak.highHalfTemperatureK);
    // Tests only a successful search; otherwise the more exact reason SearchPeak gave would be
    // overwritten.
    if (peak.status.ok && !finite) return {AnalysisStatus::Failed(text::kModelPeakNotFound)};
    return peak;
  } catch (const std::exception&) {
    // Root finding that meets no sign change, at the far ends of the ranges.
    return {AnalysisStatus::Failed(text::kModelPeakNotFound)};
  }
}

}  // namespace tsc::analysis
