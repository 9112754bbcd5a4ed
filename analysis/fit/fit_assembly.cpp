// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_assembly.h"

#include <fmt/format.h>

#include <Eigen/Dense>
#include <algorithm>
#include <optional>
#include <cmath>
#include <functional>
#include <numeric>

#include "analysis/fit/fit_covariance.h"
#include "analysis/fit/fixed_parameters.h"
#include "analysis/fit/residual_sums.h"
#include "analysis/common/tm_order.h"
#include "analysis/common/message_fill.h"
#include "text/fit_texts.h"

namespace tsc::analysis::fit::detail {

namespace {

// Standard error of f(block) for f given as the gradient over the block.
std::optional<double> Propagate(const std::vector<double>& gradient,
                                const std::vector<double>& covariance) {
  // Computes gᵀCg, with the covariance as an n × n block in a flat vector.
  const std::size_t n = gradient.size();
  double variance = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) variance += gradient[i] * covariance[i * n + j] * gradient[j];
  }
  // The negated comparison rejects NaN as well as a variance that rounding has pushed below zero,
  // so the square root is not taken of either.
  if (!(variance >= 0.0) || !std::isfinite(variance)) return std::nullopt;
  return std::sqrt(variance);
}

bool AtBound(double value, double bound, double span) {
  // The tolerance follows the width of the range: with a span of 200, a value within 0.002 of the
  // bound counts as lying on it.
  return std::fabs(value - bound) <= 1e-5 * span;
}

// A peak's values in the curve's units, its area and its held parameters' names.
PeakFit PeakValues(const FitDescription& description, const Setup& setup,
                   const std::vector<double>& block, const std::vector<int>& held) {
  PeakFit peak;
  for (int i : held) peak.fixedParameters.push_back(FixableName(i, description.order));
  peak.tmK = block[kTm];
  peak.im = block[kIm] * setup.scale;
  peak.energyEv = block[kEnergy];
  peak.orderFree = !setup.peakModel->fixedOrder && setup.peakModel->fourthIsOrder;
  if (setup.peakModel->fixedOrder) peak.order = *setup.peakModel->fixedOrder;
  if (peak.orderFree) peak.order = block[kOrder];
  if (!setup.peakModel->fixedOrder && !setup.peakModel->fourthIsOrder) {
    peak.modelParameter = block[kOrder];
  }
  const double area = std::exp(setup.peakModel->logArea(block.data(), description.boltzmannEvPerK));
  peak.area = std::isfinite(area) ? area * setup.scale : 0.0;
  return peak;
}

// The standard errors from the block's covariance (scaled by the residual
// variance); none for a held parameter.
void PeakErrors(const Setup& setup, const std::vector<double>& cov,
                const std::function<bool(int)>& isFixed, PeakFit& peak) {
  const int P = setup.peakTerm->ParameterCount();
  const auto sigma = [&](int i) -> std::optional<double> {
    const double v = cov[static_cast<std::size_t>(i * P + i)];
    if (!(v >= 0.0) || !std::isfinite(v) || isFixed(i)) return std::nullopt;
    return std::sqrt(v);
  };
  peak.tmSigmaK = sigma(kTm);
  if (const auto im = sigma(kIm)) peak.imSigma = *im * setup.scale;
  peak.energySigmaEv = sigma(kEnergy);
  if (peak.orderFree) peak.orderSigma = sigma(kOrder);
  if (peak.modelParameter) peak.modelParameterSigma = sigma(kOrder);
}

// s at the heating rate, with its error through ln s's gradient when there
// is a covariance; marked when it is not a positive double.
void PeakFrequency(const FitDescription& description, const Setup& setup,
                   const std::vector<double>& block, const std::vector<double>* cov,
                   PeakFit& peak) {
  const int P = setup.peakTerm->ParameterCount();
  using Jet = PeakJet;
  Jet j[4];
  for (int i = 0; i < 4; ++i) j[i] = Jet(i < P ? block[static_cast<std::size_t>(i)] : peak.order, i);
  const Jet lnS = setup.peakModel->logFrequencyFactor(j, *description.heatingRateKPerS,
                                                      description.boltzmannEvPerK);
  const double sValue = std::exp(lnS.a);
  if (!(std::isfinite(sValue) && sValue > 0.0)) {
    peak.frequencyOutOfRange = true;
    return;
  }
  peak.frequencyPerS = sValue;
  if (!cov) return;
  std::vector<double> gradient(static_cast<std::size_t>(P));
  for (int i = 0; i < P; ++i) gradient[static_cast<std::size_t>(i)] = lnS.v[i];
  if (const auto lnSigma = Propagate(gradient, *cov)) {
    const double sigma = sValue * *lnSigma;
    if (std::isfinite(sigma)) peak.frequencySigmaPerS = sigma;
  }
}

// The charge and trap density of peak `number` (1-based) when the electrode
// area and the rate are known; left out, but said, where they overflow (a
// tiny --area once made Nt vanish in silence).
void PeakCharge(const FitDescription& description, std::size_t number, PeakFit& peak,
                std::vector<std::string>& warnings) {
  const double charge =
      peak.area * description.tscScale->amperePerUnit / *description.heatingRateKPerS;
  const double density =
      charge / (description.elementaryChargeC * description.tscScale->electrodeAreaCm2);
  if (std::isfinite(charge) && std::isfinite(density)) {
    peak.chargeC = charge;
    peak.trapDensityPerCm2 = density;
  } else {
    warnings.push_back(
        fmt::format(text::kFitChargeOutOfRange, std::to_string(number), Num(peak.tmK)));
  }
}

// The bounds the peak's free parameters reached. A general-order peak that
// settles at b = 1 is a first-order peak, not a peak held back by its bound;
// the other bounds are marked.
void PeakAtBounds(const Setup& setup, const std::vector<double>& block,
                  const std::function<bool(int)>& isFixed, PeakFit& peak) {
  for (const Bound& bound : PeakBounds(setup)) {
    if (isFixed(bound.index)) continue;
    const double v = block[static_cast<std::size_t>(bound.index)];
    const double span = bound.high - bound.low;
    const bool low = AtBound(v, bound.low, span) && bound.index != kOrder && bound.index != kIm;
    if (low || AtBound(v, bound.high, span)) {
      peak.atBound.push_back(setup.peakModel->parameterNames[static_cast<std::size_t>(bound.index)]);
    }
  }
}

// Each peak's share of the whole area, and the warnings the peaks call for.
void SharesAndWarnings(double totalArea, FitResult& result) {
  for (std::size_t i = 0; i < result.peaks.size(); ++i) {
    PeakFit& peak = result.peaks[i];
    peak.share = totalArea > 0.0 ? peak.area / totalArea : 0.0;
    // Below a thousandth of the total a peak carries nothing the data can show.
    peak.vanished = peak.share < 1e-3;
    const std::string number = std::to_string(i + 1);
    for (const std::string& name : peak.atBound) {
      result.warnings.push_back(fmt::format(text::kFitPeakAtBound, number, Num(peak.tmK), name));
    }
    if (peak.vanished)
      result.warnings.push_back(fmt::format(text::kFitPeakVanished, number, Num(peak.tmK)));
    if (peak.frequencyOutOfRange) {
      result.warnings.push_back(fmt::format(text::kFitFrequencyOutOfRange, number, Num(peak.tmK)));
    }
  }
}

void FillPeaks(const FitDescription& description, const Setup& setup, const Parameters& params,
               const std::vector<std::vector<double>>* covariances, double variance,
               const Held& fixed, FitResult& result) {
  const std::vector<std::size_t> orderByTm = OrderByTm(params.peaks, TmOfBlock);
  double totalArea = 0.0;
  for (std::size_t idx : orderByTm) {
    const std::vector<double>& block = params.peaks[idx];
    const std::vector<int>& held = fixed[idx];
    const std::function<bool(int)> isFixed = [&](int i) {
      return std::find(held.begin(), held.end(), i) != held.end();
    };
    PeakFit peak = PeakValues(description, setup, block, held);
    totalArea += peak.area;
    std::vector<double> cov;
    if (covariances) {
      cov = (*covariances)[idx];
      for (double& c : cov) c *= variance;
      PeakErrors(setup, cov, isFixed, peak);
    }
    if (description.heatingRateKPerS)
      PeakFrequency(description, setup, block, covariances ? &cov : nullptr, peak);
    if (description.heatingRateKPerS && description.tscScale &&
        description.tscScale->electrodeAreaCm2 > 0.0) {
      PeakCharge(description, result.peaks.size() + 1, peak, result.warnings);
    }
    PeakAtBounds(setup, block, isFixed, peak);
    result.peaks.push_back(peak);
  }
  SharesAndWarnings(totalArea, result);
}

// The covariance at the best fit, unscaled, split into the peaks' blocks
// and the background's; nothing where it cannot be had.
struct Covariances {
  // One P × P block per peak, in the order of Parameters::peaks and not by temperature.
  // Covariances between different peaks, or between a peak and the background, are not kept.
  std::vector<std::vector<double>> peaks;
  std::vector<double> background;
};

std::optional<Covariances> CovariancesAt(const Setup& setup, const Parameters& params,
                                         const Held& fixed) {
  std::vector<TermAt> terms;
  for (const auto& peak : params.peaks) terms.push_back({setup.peakTerm.get(), peak.data()});
  if (setup.backgroundTerm) terms.push_back({setup.backgroundTerm.get(), params.background.data()});
  std::vector<double> rowFactors;
  if (setup.shape.Active()) {
    const std::vector<double> model = ModelScaled(setup, params);
    for (std::size_t i = 0; i < model.size(); ++i) {
      const double w = setup.shape.weights.empty() ? 1.0 : setup.shape.weights[i];
      rowFactors.push_back(w * ShapedSlope(setup.shape, w * (model[i] - setup.scaled[i])));
    }
  }
  const auto covariance =
      UnscaledCovariance(terms, setup.temperaturesK, AnyHeld(fixed) ? &fixed : nullptr,
                         setup.shape.Active() ? &rowFactors : nullptr);
  if (!covariance) return std::nullopt;
  Covariances covariances;
  {
    const Eigen::Index P = setup.peakTerm->ParameterCount();
    Eigen::Index at = 0;
    for (std::size_t k = 0; k < params.peaks.size(); ++k, at += P) {
      const Eigen::MatrixXd block = covariance->block(at, at, P, P);
      covariances.peaks.emplace_back(block.data(), block.data() + P * P);  // symmetric: order moot
    }
    const Eigen::Index B = static_cast<Eigen::Index>(params.background.size());
    if (B > 0) {
      const Eigen::MatrixXd block = covariance->block(at, at, B, B);
      covariances.background.assign(block.data(), block.data() + B * B);
    }
  }
  return covariances;
}

// The data, fit, peaks, background and residual in the curve's own units,
// the figures of merit and the information criteria.
void FillCurvesAndFigures(const Setup& setup, const Parameters& params, double cost,
                          int parameterCount, FitResult& result) {
  const int pointCount = static_cast<int>(setup.data.size());
  FitCurves& curves = result.curves;
  curves.temperaturesK = setup.temperaturesK;
  curves.data = setup.data;
  curves.fit.assign(setup.data.size(), 0.0);
  curves.background.assign(setup.data.size(), 0.0);
  const std::vector<std::size_t> orderByTm = OrderByTm(params.peaks, TmOfBlock);
  for (std::size_t idx : orderByTm) {
    curves.peaks.push_back(TermValues(*setup.peakTerm, params.peaks[idx].data(), setup));
    for (std::size_t i = 0; i < curves.fit.size(); ++i) curves.fit[i] += curves.peaks.back()[i];
  }
  if (setup.backgroundTerm) {
    curves.background = TermValues(*setup.backgroundTerm, params.background.data(), setup);
    for (std::size_t i = 0; i < curves.fit.size(); ++i) curves.fit[i] += curves.background[i];
  }
  const ResidualSums sums =
      SumResiduals(setup.data, curves.fit, setup.scaled, setup.scale, curves.residual);
  result.fomPercent = sums.FomPercent();
  result.r2 = 1.0 - sums.squared / sums.total;
  result.reducedChi2 = sums.squared / (pointCount - parameterCount) * setup.scale * setup.scale;
  // In the curve's units: ln Σ(y − ŷ)² = ln Σ(scaled residual)² + 2 ln scale.
  const double bicScaled = Bic(setup, cost, parameterCount);
  const double shift = 2.0 * pointCount * std::log(setup.scale);
  result.bic = bicScaled + shift;
  result.aic = bicScaled - parameterCount * std::log(static_cast<double>(pointCount)) +
               2.0 * parameterCount + shift;
  for (PeakCountTrial& trial : result.peakCountTrials) trial.bic += shift;
}

}  // namespace

void AssembleResult(const FitDescription& description, Setup& setup, const Solves& solves,
                    const Fitted& best, int startsTried, FitResult& result) {
  const int pointCount = static_cast<int>(setup.data.size());
  setup.peakCount = static_cast<int>(best.params.peaks.size());
  Parameters bestHeld = best.params;
  const Held fixed = ApplyFixed(setup, bestHeld);  // the values are those already held
  int fixedCount = 0;
  for (const auto& indices : fixed) fixedCount += static_cast<int>(indices.size());
  const int parameterCount = ParameterCount(setup) - fixedCount;
  result.parameterCount = parameterCount;
  result.startsTried = startsTried;
  result.residualEvaluations = solves.residualEvaluations();
  result.jacobianEvaluations = solves.jacobianEvaluations();
  result.modelValues = solves.modelValues();
  if (solves.Cancelled()) {
    result.status = FitStatus::kFailed;
    result.message = text::kFitCancelled;
    return;
  }
  if (!best.outcome.usable) {
    result.status = FitStatus::kFailed;
    result.message = solves.OverBudget()
                         ? fmt::format(text::kFitWorkLimitNoResult, Num(description.maxModelValues))
                         : std::string(text::kFitFailed);
    return;
  }
  // The chosen trial: the last of the count with the background the fit
  // ended with (a count may be listed before and after a background came).
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < result.peakCountTrials.size(); ++i) {
    const PeakCountTrial& trial = result.peakCountTrials[i];
    if (trial.peaks != setup.peakCount) continue;
    if (!chosen || trial.background == setup.backgroundModel->kind ||
        result.peakCountTrials[*chosen].background != setup.backgroundModel->kind) {
      chosen = i;
    }
  }
  if (chosen) result.peakCountTrials[*chosen].chosen = true;
  result.iterations = best.outcome.iterations;
  if (best.outcome.converged) {
    result.status = FitStatus::kConverged;
    result.message = text::kFitConverged;
  } else {
    result.status = FitStatus::kNotConverged;
    result.message = solves.OverBudget()
                         ? fmt::format(text::kFitWorkLimit, Num(description.maxModelValues))
                         : std::string(text::kFitNotConverged);
  }
  const Parameters& params = best.params;
  result.startPeaks = StartValuesOf(setup, best.start);

  // Covariance at the best fit, scaled by the residual variance.
  double variance = 2.0 * best.outcome.cost / (pointCount - parameterCount);
  if (description.weighting == Weighting::kPoisson) {
    const double dof = PoissonEffectivePoints(ModelScaled(setup, params), 1.0) - parameterCount;
    if (dof > 0.0) variance = 2.0 * best.outcome.cost / dof;
  }
  const std::optional<Covariances> cov = CovariancesAt(setup, params, fixed);
  const bool haveCov = cov.has_value();
  if (!haveCov) result.warnings.push_back(text::kFitNoCovariance);
  FillPeaks(description, setup, params, haveCov ? &cov->peaks : nullptr, variance, fixed, result);

  // Background parameters in the curve's units (the exponential's scale in
  // K, the thermal one's energy in eV).
  for (std::size_t i = 0; i < params.background.size(); ++i) {
    const double unit = BackgroundScaleFree(setup.backgroundModel->kind, i) ? 1.0 : setup.scale;
    result.backgroundParameters.push_back(params.background[i] * unit);
    std::optional<double> sigma;
    if (haveCov) {
      const double v = cov->background[i * params.background.size() + i] * variance;
      if (v >= 0.0 && std::isfinite(v)) sigma = std::sqrt(v) * unit;
    }
    result.backgroundSigmas.push_back(sigma);
  }

  FillCurvesAndFigures(setup, params, best.outcome.cost, parameterCount, result);
  // The chosen count is listed with the fit it ended with: escape moves, a
  // second search of that count and the background found afterwards may
  // have taken it below its trial.
  for (PeakCountTrial& trial : result.peakCountTrials) {
    if (trial.chosen && result.bic < trial.bic) {
      trial.bic = result.bic;
      trial.fomPercent = result.fomPercent;
    }
  }
}

}  // namespace tsc::analysis::fit::detail
