// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_assembly.h"

#include <fmt/format.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "analysis/fit/fit_covariance.h"
#include "analysis/fit/fixed_parameters.h"
#include "analysis/fit/peak_search.h"
#include "analysis/fit/residual_sums.h"
#include "analysis/tm_order.h"
#include "analysis/message_fill.h"
#include "text/fit_texts.h"

namespace tsc::analysis::fit::detail {

namespace {

// Standard error of f(block) for f given as the gradient over the block.
std::optional<double> Propagate(const std::vector<double>& gradient,
                                const std::vector<double>& covariance) {
  const std::size_t n = gradient.size();
  double variance = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) variance += gradient[i] * covariance[i * n + j] * gradient[j];
  }
  if (!(variance >= 0.0) || !std::isfinite(variance)) return std::nullopt;
  return std::sqrt(variance);
}

bool AtBound(double value, double bound, double span) {
  return std::fabs(value - bound) <= 1e-5 * span;
}

void FillPeaks(const FitDescription& d, const Setup& s, const Parameters& p,
               const std::vector<std::vector<double>>* covariances, double variance,
               const Held& fixed, FitResult& r) {
  const int P = s.peakTerm->parameterCount();
  const double k = d.boltzmannEvPerK;
  const std::vector<std::size_t> orderByTm = OrderByTm(p.peaks, TmOfBlock);
  double totalArea = 0.0;
  for (std::size_t idx : orderByTm) {
    const std::vector<double>& block = p.peaks[idx];
    const std::vector<int>& held = fixed[idx];
    const auto isFixed = [&](int i) { return std::find(held.begin(), held.end(), i) != held.end(); };
    PeakFit peak;
    for (int i : held) peak.fixedParameters.push_back(FixableName(i, d.order));
    peak.tmK = block[kTm];
    peak.im = block[kIm] * s.scale;
    peak.energyEv = block[kEnergy];
    peak.orderFree = !s.peakModel->fixedOrder && s.peakModel->fourthIsOrder;
    if (s.peakModel->fixedOrder) peak.order = *s.peakModel->fixedOrder;
    if (peak.orderFree) peak.order = block[kOrder];
    if (!s.peakModel->fixedOrder && !s.peakModel->fourthIsOrder) {
      peak.modelParameter = block[kOrder];
    }
    const double area = std::exp(s.peakModel->logArea(block.data(), k));
    peak.area = std::isfinite(area) ? area * s.scale : 0.0;
    totalArea += peak.area;

    std::vector<double> cov;
    if (covariances) {
      cov = (*covariances)[idx];
      for (double& c : cov) c *= variance;
      const auto sigma = [&](int i) -> std::optional<double> {
        const double v = cov[static_cast<std::size_t>(i * P + i)];
        if (!(v >= 0.0) || !std::isfinite(v) || isFixed(i)) return std::nullopt;
        return std::sqrt(v);
      };
      peak.tmSigmaK = sigma(kTm);
      if (const auto im = sigma(kIm)) peak.imSigma = *im * s.scale;
      peak.energySigmaEv = sigma(kEnergy);
      if (peak.orderFree) peak.orderSigma = sigma(kOrder);
      if (peak.modelParameter) peak.modelParameterSigma = sigma(kOrder);
    }
    if (d.heatingRateKPerS) {
      using Jet = PeakJet;
      Jet j[4];
      for (int i = 0; i < 4; ++i) j[i] = Jet(i < P ? block[static_cast<std::size_t>(i)] : peak.order, i);
      const Jet lnS = s.peakModel->logFrequencyFactor(j, *d.heatingRateKPerS, k);
      const double sValue = std::exp(lnS.a);
      if (!(std::isfinite(sValue) && sValue > 0.0)) {
        peak.frequencyOutOfRange = true;
      } else {
        peak.frequencyPerS = sValue;
        if (covariances) {
          std::vector<double> gradient(static_cast<std::size_t>(P));
          for (int i = 0; i < P; ++i) gradient[static_cast<std::size_t>(i)] = lnS.v[i];
          if (const auto lnSigma = Propagate(gradient, cov)) {
            const double sigma = sValue * *lnSigma;
            if (std::isfinite(sigma)) peak.frequencySigmaPerS = sigma;
          }
        }
      }
    }
    if (d.heatingRateKPerS && d.tscScale && d.tscScale->electrodeAreaCm2 > 0.0) {
      const double charge = peak.area * d.tscScale->amperePerUnit / *d.heatingRateKPerS;
      const double density = charge / (d.elementaryChargeC * d.tscScale->electrodeAreaCm2);
      if (std::isfinite(charge) && std::isfinite(density)) {
        peak.chargeC = charge;
        peak.trapDensityPerCm2 = density;
      }
    }
    // A general-order peak that settles at b = 1 is a first-order peak, not
    // a peak held back by its bound; the other bounds are marked.
    for (const Bound& b : PeakBounds(s)) {
      if (isFixed(b.index)) continue;
      const double v = block[static_cast<std::size_t>(b.index)];
      const double span = b.high - b.low;
      const bool low = AtBound(v, b.low, span) && b.index != kOrder && b.index != kIm;
      if (low || AtBound(v, b.high, span)) {
        peak.atBound.push_back(s.peakModel->parameterNames[static_cast<std::size_t>(b.index)]);
      }
    }
    r.peaks.push_back(peak);
  }
  for (std::size_t i = 0; i < r.peaks.size(); ++i) {
    PeakFit& peak = r.peaks[i];
    peak.share = totalArea > 0.0 ? peak.area / totalArea : 0.0;
    // Below a thousandth of the total a peak carries nothing the data can show.
    peak.vanished = peak.share < 1e-3;
    const std::string number = std::to_string(i + 1);
    for (const std::string& name : peak.atBound) {
      r.warnings.push_back(fmt::format(text::kFitPeakAtBound, number, Num(peak.tmK), name));
    }
    if (peak.vanished)
      r.warnings.push_back(fmt::format(text::kFitPeakVanished, number, Num(peak.tmK)));
    if (peak.frequencyOutOfRange) {
      r.warnings.push_back(fmt::format(text::kFitFrequencyOutOfRange, number, Num(peak.tmK)));
    }
  }
}

// The covariance at the best fit, unscaled, split into the peaks' blocks
// and the background's; nothing where it cannot be had.
struct Covariances {
  std::vector<std::vector<double>> peaks;
  std::vector<double> background;
};

std::optional<Covariances> CovariancesAt(const Setup& s, const Parameters& p, const Held& fixed) {
  std::vector<TermAt> terms;
  for (const auto& peak : p.peaks) terms.push_back({s.peakTerm.get(), peak.data()});
  if (s.backgroundTerm) terms.push_back({s.backgroundTerm.get(), p.background.data()});
  std::vector<double> rowFactors;
  if (s.shape.active()) {
    const std::vector<double> model = ModelScaled(s, p);
    for (std::size_t i = 0; i < model.size(); ++i) {
      const double w = s.shape.weights.empty() ? 1.0 : s.shape.weights[i];
      rowFactors.push_back(w * ShapedSlope(s.shape, w * (model[i] - s.scaled[i])));
    }
  }
  const auto covariance = UnscaledCovariance(terms, s.temperaturesK,
                                             AnyHeld(fixed) ? &fixed : nullptr,
                                             s.shape.active() ? &rowFactors : nullptr);
  if (!covariance) return std::nullopt;
  Covariances c;
  {
    const Eigen::Index P = s.peakTerm->parameterCount();
    Eigen::Index at = 0;
    for (std::size_t k = 0; k < p.peaks.size(); ++k, at += P) {
      const Eigen::MatrixXd block = covariance->block(at, at, P, P);
      c.peaks.emplace_back(block.data(), block.data() + P * P);  // symmetric: order moot
    }
    const Eigen::Index B = static_cast<Eigen::Index>(p.background.size());
    if (B > 0) {
      const Eigen::MatrixXd block = covariance->block(at, at, B, B);
      c.background.assign(block.data(), block.data() + B * B);
    }
  }
  return c;
}

// The data, fit, peaks, background and residual in the curve's own units,
// the figures of merit and the information criteria.
void FillCurvesAndFigures(const Setup& s, const Parameters& p, double cost, int parameterCount,
                          FitResult& r) {
  const int pointCount = static_cast<int>(s.data.size());
  FitCurves& c = r.curves;
  c.temperaturesK = s.temperaturesK;
  c.data = s.data;
  c.fit.assign(s.data.size(), 0.0);
  c.background.assign(s.data.size(), 0.0);
  const std::vector<std::size_t> orderByTm = OrderByTm(p.peaks, TmOfBlock);
  for (std::size_t idx : orderByTm) {
    c.peaks.push_back(TermValues(*s.peakTerm, p.peaks[idx].data(), s));
    for (std::size_t i = 0; i < c.fit.size(); ++i) c.fit[i] += c.peaks.back()[i];
  }
  if (s.backgroundTerm) {
    c.background = TermValues(*s.backgroundTerm, p.background.data(), s);
    for (std::size_t i = 0; i < c.fit.size(); ++i) c.fit[i] += c.background[i];
  }
  const ResidualSums sums = SumResiduals(s.data, c.fit, s.scaled, s.scale, c.residual);
  r.fomPercent = sums.FomPercent();
  r.r2 = 1.0 - sums.squared / sums.total;
  r.reducedChi2 = sums.squared / (pointCount - parameterCount) * s.scale * s.scale;
  // In the curve's units: ln Σ(y − ŷ)² = ln Σ(scaled residual)² + 2 ln scale.
  const double bicScaled = Bic(s, cost, parameterCount);
  const double shift = 2.0 * pointCount * std::log(s.scale);
  r.bic = bicScaled + shift;
  r.aic = bicScaled - parameterCount * std::log(static_cast<double>(pointCount)) +
          2.0 * parameterCount + shift;
  for (PeakCountTrial& trial : r.peakCountTrials) trial.bic += shift;
}

}  // namespace

void AssembleResult(const FitDescription& d, Setup& s, const Solves& solves, const Fitted& best,
                    int startsTried, FitResult& r) {
  const int pointCount = static_cast<int>(s.data.size());
  s.peakCount = static_cast<int>(best.p.peaks.size());
  Parameters bestHeld = best.p;
  const Held fixed = ApplyFixed(s, bestHeld);  // the values are those already held
  int fixedCount = 0;
  for (const auto& h : fixed) fixedCount += static_cast<int>(h.size());
  const int parameterCount = ParameterCount(s) - fixedCount;
  r.parameterCount = parameterCount;
  r.startsTried = startsTried;
  r.residualEvaluations = solves.residualEvaluations();
  r.jacobianEvaluations = solves.jacobianEvaluations();
  r.modelValues = solves.modelValues();
  if (solves.Cancelled()) {
    r.status = FitStatus::kFailed;
    r.message = text::kFitCancelled;
    return;
  }
  if (!best.o.usable) {
    r.status = FitStatus::kFailed;
    r.message = solves.OverBudget()
                    ? fmt::format(text::kFitWorkLimitNoResult, Num(d.maxModelValues))
                    : std::string(text::kFitFailed);
    return;
  }
  for (PeakCountTrial& trial : r.peakCountTrials) trial.chosen = trial.peaks == s.peakCount;
  r.iterations = best.o.iterations;
  if (best.o.converged) {
    r.status = FitStatus::kConverged;
    r.message = text::kFitConverged;
  } else {
    r.status = FitStatus::kNotConverged;
    r.message = solves.OverBudget() ? fmt::format(text::kFitWorkLimit, Num(d.maxModelValues))
                                    : std::string(text::kFitNotConverged);
  }
  const Parameters& p = best.p;
  for (const auto& block : best.start.peaks) {
    PeakStartValues start{block[kTm], block[kIm] * s.scale, block[kEnergy], 1.0, std::nullopt};
    if (s.peakModel->fixedOrder) start.order = *s.peakModel->fixedOrder;
    if (s.peakModel->fourthIsOrder) start.order = block[kOrder];
    if (!s.peakModel->fixedOrder && !s.peakModel->fourthIsOrder) {
      start.modelParameter = block[kOrder];
    }
    r.startPeaks.push_back(start);
  }
  std::vector<PeakStartValues> starts;
  for (std::size_t k : OrderByTm(r.startPeaks, [](const PeakStartValues& v) { return v.tmK; })) {
    starts.push_back(r.startPeaks[k]);
  }
  r.startPeaks = std::move(starts);

  // Covariance at the best fit, scaled by the residual variance.
  double variance = 2.0 * best.o.cost / (pointCount - parameterCount);
  if (d.weighting == Weighting::kPoisson) {
    const double dof = PoissonEffectivePoints(ModelScaled(s, p), 1.0) - parameterCount;
    if (dof > 0.0) variance = 2.0 * best.o.cost / dof;
  }
  const std::optional<Covariances> cov = CovariancesAt(s, p, fixed);
  const bool haveCov = cov.has_value();
  if (!haveCov) r.warnings.push_back(text::kFitNoCovariance);
  FillPeaks(d, s, p, haveCov ? &cov->peaks : nullptr, variance, fixed, r);

  // Background parameters in the curve's units (the exponential's scale in K).
  for (std::size_t i = 0; i < p.background.size(); ++i) {
    const bool isScale = s.backgroundModel->kind == BackgroundKind::kExponential && i == 2;
    const double unit = isScale ? 1.0 : s.scale;
    r.backgroundParameters.push_back(p.background[i] * unit);
    std::optional<double> sigma;
    if (haveCov) {
      const double v = cov->background[i * p.background.size() + i] * variance;
      if (v >= 0.0 && std::isfinite(v)) sigma = std::sqrt(v) * unit;
    }
    r.backgroundSigmas.push_back(sigma);
  }

  FillCurvesAndFigures(s, p, best.o.cost, parameterCount, r);
}

}  // namespace tsc::analysis::fit::detail
