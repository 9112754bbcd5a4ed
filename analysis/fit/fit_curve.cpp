// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_curve.h"

#include "analysis/fit/background_models.h"
#include "analysis/message_fill.h"
#include "analysis/fit/curve_sum_cost.h"
#include "analysis/fit/fit_covariance.h"
#include "analysis/fit/fixed_parameters.h"
#include "analysis/fit/shaped_residuals.h"
#include "analysis/fit/peak_models.h"
#include "analysis/fit/start_values.h"
#include "text/fit_option_texts.h"
#include "text/fit_texts.h"

#include <ceres/ceres.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>

namespace tsc::analysis::fit {

namespace {

// Ends the solver at its next iteration once another thread has asked to
// stop (a failure), or once the fit has used up its work (a result to use
// with care). Work is counted in model values, never timed.
class LimitCallback : public ceres::IterationCallback {
 public:
  LimitCallback(const std::atomic<bool>* flag, const double* used, double limit)
      : flag_(flag), used_(used), limit_(limit) {}
  bool Cancelled() const { return flag_ && flag_->load(std::memory_order_relaxed); }
  bool OverBudget() const { return *used_ >= limit_; }
  ceres::CallbackReturnType operator()(const ceres::IterationSummary&) override {
    if (Cancelled()) return ceres::SOLVER_ABORT;
    return OverBudget() ? ceres::SOLVER_TERMINATE_SUCCESSFULLY : ceres::SOLVER_CONTINUE;
  }

 private:
  const std::atomic<bool>* flag_;
  const double* used_;
  double limit_;
};

std::string Num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

FitResult Refuse(std::string message) {
  FitResult result;
  result.status = FitStatus::Refused;
  result.message = std::move(message);
  return result;
}

// The fitted points, the data scaled to a top of 1 (so heights are of order
// one whatever the curve's unit), and the terms of the model.
struct Setup {
  std::vector<double> temperaturesK;
  std::vector<double> data;    // as given
  std::vector<double> scaled;  // data / scale
  double scale = 1.0;
  const PeakModel* peakModel = nullptr;
  const BackgroundModel* backgroundModel = nullptr;
  std::unique_ptr<CurveTerm> peakTerm;
  std::unique_ptr<CurveTerm> backgroundTerm;
  int peakCount = 0;
  double tmLowK = 0.0, tmHighK = 0.0;
  // Held at given values: the peak's rank by Tm (−1 every peak), the index
  // in its block, the value in scaled units.
  struct Fixed {
    int peak;
    int index;
    double value;
  };
  std::vector<Fixed> fixed;
  ResidualShape shape;  // weights and loss
};

struct Parameters {
  std::vector<std::vector<double>> peaks;
  std::vector<double> background;
};

std::vector<double*> Blocks(Parameters& p) {
  std::vector<double*> blocks;
  for (auto& peak : p.peaks) blocks.push_back(peak.data());
  if (!p.background.empty()) blocks.push_back(p.background.data());
  return blocks;
}

constexpr double kMinEnergyEv = 0.05;
constexpr double kMaxEnergyEv = 8.0;
constexpr double kMaxHeight = 20.0;  // times the curve's top

struct Bound {
  int index;
  double low, high;
};

std::vector<Bound> PeakBounds(const Setup& s) {
  std::vector<Bound> bounds = {{kTm, s.tmLowK, s.tmHighK},
                               {kIm, 0.0, kMaxHeight},
                               {kEnergy, kMinEnergyEv, kMaxEnergyEv}};
  if (!s.peakModel->fixedOrder) {
    bounds.push_back({kOrder, s.peakModel->fourthLow, s.peakModel->fourthHigh});
  }
  return bounds;
}

std::vector<Bound> BackgroundBounds(const Setup& s) {
  switch (s.backgroundModel->kind) {
    case BackgroundKind::Linear:
      return {{0, -kMaxHeight, kMaxHeight}};
    case BackgroundKind::Exponential:
      return {{0, -kMaxHeight, kMaxHeight},
              {1, 0.0, kMaxHeight},
              {2, kMinBackgroundScaleK, kMaxBackgroundScaleK}};
    case BackgroundKind::None:
      break;
  }
  return {};
}

// Indices, per block, of the parameters held fixed in a solve.
using Held = std::vector<std::vector<int>>;

std::unique_ptr<ceres::Problem> BuildProblem(const Setup& s, Parameters& p, double* modelValues,
                                             const Held* held = nullptr,
                                             CurveSumMemo* memo = nullptr) {
  auto problem = std::make_unique<ceres::Problem>();
  std::vector<const CurveTerm*> terms(p.peaks.size(), s.peakTerm.get());
  if (s.backgroundTerm) terms.push_back(s.backgroundTerm.get());
  std::vector<double*> blocks = Blocks(p);
  ceres::CostFunction* cost =
      new CurveSumCost(s.temperaturesK, s.scaled, terms, modelValues, memo);
  if (s.shape.active()) cost = new ShapedCost(cost, s.shape);
  problem->AddResidualBlock(cost, nullptr, blocks);
  for (auto& peak : p.peaks) {
    for (const Bound& b : PeakBounds(s)) {
      problem->SetParameterLowerBound(peak.data(), b.index, b.low);
      problem->SetParameterUpperBound(peak.data(), b.index, b.high);
    }
  }
  if (!p.background.empty()) {
    for (const Bound& b : BackgroundBounds(s)) {
      problem->SetParameterLowerBound(p.background.data(), b.index, b.low);
      problem->SetParameterUpperBound(p.background.data(), b.index, b.high);
    }
  }
  if (held) {
    for (std::size_t k = 0; k < held->size() && k < blocks.size(); ++k) {
      const std::vector<int>& fixed = (*held)[k];
      const int size = problem->ParameterBlockSize(blocks[k]);
      if (fixed.empty()) continue;
      if (static_cast<int>(fixed.size()) == size) {
        problem->SetParameterBlockConstant(blocks[k]);
      } else {
        problem->SetManifold(blocks[k], new ceres::SubsetManifold(size, fixed));
      }
    }
  }
  return problem;
}

// The parameters that sit on one of their bounds, per block.
Held OnBounds(const Setup& s, const Parameters& p) {
  Held held;
  const auto collect = [&](const std::vector<Bound>& bounds, const std::vector<double>& block) {
    std::vector<int> on;
    for (const Bound& b : bounds) {
      const double v = block[static_cast<std::size_t>(b.index)];
      const double margin = 1e-9 * (b.high - b.low);
      if (v <= b.low + margin || v >= b.high - margin) on.push_back(b.index);
    }
    held.push_back(on);
  };
  for (const auto& peak : p.peaks) collect(PeakBounds(s), peak);
  if (!p.background.empty()) collect(BackgroundBounds(s), p.background);
  return held;
}

// Sets the fixed parameters of the peaks (ranked by Tm) and returns them per
// block, as the solver is to hold them.
Held ApplyFixed(const Setup& s, Parameters& p) {
  Held held(p.peaks.size() + (p.background.empty() ? 0 : 1));
  if (s.fixed.empty()) return held;
  std::vector<std::size_t> byTm(p.peaks.size());
  std::iota(byTm.begin(), byTm.end(), 0);
  std::stable_sort(byTm.begin(), byTm.end(),
                   [&](std::size_t a, std::size_t b) { return p.peaks[a][kTm] < p.peaks[b][kTm]; });
  for (const Setup::Fixed& f : s.fixed) {
    for (std::size_t rank = 0; rank < byTm.size(); ++rank) {
      if (f.peak >= 0 && static_cast<std::size_t>(f.peak) != rank) continue;
      p.peaks[byTm[rank]][static_cast<std::size_t>(f.index)] = f.value;
      held[byTm[rank]].push_back(f.index);
    }
  }
  for (auto& indices : held) std::sort(indices.begin(), indices.end());
  return held;
}

bool AnyHeld(const Held& held) {
  return std::any_of(held.begin(), held.end(), [](const auto& h) { return !h.empty(); });
}

void ClampInside(const std::vector<Bound>& bounds, std::vector<double>& block) {
  for (const Bound& b : bounds) {
    const double margin = 1e-6 * (b.high - b.low);
    block[static_cast<std::size_t>(b.index)] =
        std::clamp(block[static_cast<std::size_t>(b.index)], b.low + margin, b.high - margin);
  }
}

Parameters FirstStart(const Setup& s, const std::vector<StartPeak>& starts) {
  Parameters p;
  for (const StartPeak& start : starts) {
    std::vector<double> block = {start.tmK, start.im / s.scale, start.energyEv};
    if (!s.peakModel->fixedOrder) block.push_back(s.peakModel->fourthStart);
    ClampInside(PeakBounds(s), block);
    p.peaks.push_back(block);
  }
  const double first = s.scaled.front();
  const double last = s.scaled.back();
  switch (s.backgroundModel->kind) {
    case BackgroundKind::Linear:
      p.background = {std::min(first, last), 0.0};
      break;
    case BackgroundKind::Exponential:
      p.background = {first, std::max(last - first, 0.01), 30.0};
      break;
    case BackgroundKind::None:
      break;
  }
  if (!p.background.empty()) ClampInside(BackgroundBounds(s), p.background);
  return p;
}

// Another start around the first: positions moved by about 1 %, heights and
// energies by 20–30 %, orders anywhere in their range. Seeded, so a fit with
// several starts gives the same answer every time.
Parameters PerturbedStart(const Setup& s, const Parameters& base, std::mt19937& random) {
  Parameters p = base;
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> order(s.peakModel->perturbLow, s.peakModel->perturbHigh);
  for (auto& block : p.peaks) {
    block[kTm] += 0.01 * block[kTm] * normal(random);
    block[kIm] *= std::exp(0.3 * normal(random));
    block[kEnergy] *= std::exp(0.2 * normal(random));
    if (!s.peakModel->fixedOrder) block[kOrder] = order(random);
    ClampInside(PeakBounds(s), block);
  }
  return p;
}

// Refuses what cannot be fitted; otherwise fills the points of the setup.
std::optional<std::string> CheckAndSelect(const FitDescription& d, Setup& s) {
  if (d.temperaturesK.size() != d.intensities.size()) {
    return FillMessage(text::kFitBadOption, {"temperaturesK / intensities"});
  }
  for (std::size_t i = 0; i < d.temperaturesK.size(); ++i) {
    if (!std::isfinite(d.temperaturesK[i]) || !std::isfinite(d.intensities[i]) ||
        !(d.temperaturesK[i] > 0.0)) {
      return FillMessage(text::kFitNotFinite, {std::to_string(i + 1)});
    }
    if (i > 0 && !(d.temperaturesK[i] > d.temperaturesK[i - 1])) {
      return FillMessage(text::kFitNotIncreasing, {std::to_string(i + 1)});
    }
  }
  const double low = d.rangeLowK.value_or(-HUGE_VAL);
  const double high = d.rangeHighK.value_or(HUGE_VAL);
  for (std::size_t i = 0; i < d.temperaturesK.size(); ++i) {
    if (d.temperaturesK[i] >= low && d.temperaturesK[i] <= high) {
      s.temperaturesK.push_back(d.temperaturesK[i]);
      s.data.push_back(d.intensities[i]);
    }
  }
  constexpr std::size_t kMinPoints = 5;
  if (s.data.size() < kMinPoints) {
    if (d.rangeLowK || d.rangeHighK) {
      return FillMessage(text::kFitBadRange, {Num(d.rangeLowK.value_or(0.0)),
                                       Num(d.rangeHighK.value_or(0.0))});
    }
    return FillMessage(text::kFitTooFewPoints, {std::to_string(s.data.size()), "-"});
  }
  const auto [minIt, maxIt] = std::minmax_element(s.data.begin(), s.data.end());
  const double top = std::max(std::fabs(*minIt), std::fabs(*maxIt));
  if (!(*maxIt - *minIt > 1e-9 * top)) return std::string(text::kFitFlatCurve);
  // A TSC current runs negative when the sample is poled the other way.
  if (!(*maxIt > 0.0)) return std::string(text::kFitNegativeCurve);
  // Squares of the signal (variances, χ², AIC) must stay within a double,
  // neither overflowing nor underflowing to 0.
  constexpr double kMaxSignal = 1e150;
  constexpr double kMinSignal = 1e-150;
  if (top > kMaxSignal) return std::string(text::kFitSignalTooLarge);
  if (*maxIt < kMinSignal) return std::string(text::kFitSignalTooSmall);
  s.scale = *maxIt;
  for (double y : s.data) s.scaled.push_back(y / s.scale);
  if (d.starts < 1 || d.starts > 1000) return FillMessage(text::kFitBadOption, {"starts"});
  if (d.maxIterations < 1 || !(d.maxModelValues > 0.0)) {
    return FillMessage(text::kFitBadOption, {"maxIterations / maxModelValues"});
  }
  // A rate whose logarithm is not a normal double (1e-320 K/s from a damaged
  // header) would make s meaningless; real rates lie many decades inside.
  constexpr double kMinRate = 1e-30, kMaxRate = 1e30;
  if (d.heatingRateKPerS &&
      !(std::isfinite(*d.heatingRateKPerS) && *d.heatingRateKPerS >= kMinRate &&
        *d.heatingRateKPerS <= kMaxRate)) {
    return FillMessage(text::kFitBadHeatingRate, {Num(d.heatingRateKPerS.value_or(0.0))});
  }
  return std::nullopt;
}

int ParameterCount(const Setup& s) {
  return s.peakCount * s.peakTerm->parameterCount() +
         (s.backgroundTerm ? s.backgroundTerm->parameterCount() : 0);
}

std::vector<double> TermValues(const CurveTerm& term, const double* params, const Setup& s) {
  std::vector<double> values(s.temperaturesK.size());
  if (!term.Evaluate(params, s.temperaturesK, values.data(), nullptr)) {
    std::fill(values.begin(), values.end(), 0.0);
  }
  for (double& v : values) v *= s.scale;
  return values;
}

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
  std::vector<std::size_t> orderByTm(p.peaks.size());
  std::iota(orderByTm.begin(), orderByTm.end(), 0);
  std::sort(orderByTm.begin(), orderByTm.end(),
            [&](std::size_t a, std::size_t b) { return p.peaks[a][kTm] < p.peaks[b][kTm]; });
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
      r.warnings.push_back(FillMessage(text::kFitPeakAtBound, {number, Num(peak.tmK), name}));
    }
    if (peak.vanished) r.warnings.push_back(FillMessage(text::kFitPeakVanished, {number, Num(peak.tmK)}));
    if (peak.frequencyOutOfRange) {
      r.warnings.push_back(FillMessage(text::kFitFrequencyOutOfRange, {number, Num(peak.tmK)}));
    }
  }
}

// The model in scaled units at every point.
std::vector<double> ModelScaled(const Setup& s, const Parameters& p) {
  std::vector<double> sum(s.temperaturesK.size(), 0.0);
  std::vector<double> values(s.temperaturesK.size());
  const auto add = [&](const CurveTerm& term, const double* params) {
    if (!term.Evaluate(params, s.temperaturesK, values.data(), nullptr)) return;
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += values[i];
  };
  for (const auto& peak : p.peaks) add(*s.peakTerm, peak.data());
  if (s.backgroundTerm && !p.background.empty()) add(*s.backgroundTerm, p.background.data());
  return sum;
}

// The variance of the data's noise in scaled units, from second differences
// (which a smooth curve sampled finely barely feeds): Var(y[i−1] − 2y[i] +
// y[i+1]) = 6σ² for independent noise.
double NoiseVariance(const Setup& s) {
  const std::vector<double>& y = s.scaled;
  double sum = 0.0;
  for (std::size_t i = 1; i + 1 < y.size(); ++i) {
    const double w = s.shape.weights.empty() ? 1.0 : s.shape.weights[i];
    const double second = w * (y[i - 1] - 2.0 * y[i] + y[i + 1]);
    sum += second * second;
  }
  return sum / (6.0 * static_cast<double>(y.size() - 2));
}

// One more peak where the smoothed residual of the fit `where` is largest,
// appended to `base` (which may be `where` without a peak): height and
// width from that residual.
Parameters AddPeakAtResidual(const Setup& s, const Parameters& base, const Parameters& where,
                             double boltzmannEvPerK) {
  const std::vector<double> model = ModelScaled(s, where);
  std::vector<double> residual(model.size());
  for (std::size_t i = 0; i < model.size(); ++i) residual[i] = s.scaled[i] - model[i];
  const std::vector<double> smooth = SmoothCurve(residual, DefaultHalfWidth(residual.size()), 3);
  const std::size_t at =
      static_cast<std::size_t>(std::max_element(smooth.begin(), smooth.end()) - smooth.begin());
  // What `base` leaves unexplained there, which includes a peak taken out.
  const std::vector<double> baseModel = ModelScaled(s, base);
  std::vector<double> left(model.size());
  for (std::size_t i = 0; i < model.size(); ++i) left[i] = std::max(s.scaled[i] - baseModel[i], 0.0);
  const double tm = s.temperaturesK[at];
  const StartPeak start =
      EstimateStartPeaks(s.temperaturesK, left, {tm}, s.peakModel->startOrder, boltzmannEvPerK)
          .front();
  std::vector<double> block = {tm, std::max(start.im, 1e-3), start.energyEv};
  if (!s.peakModel->fixedOrder) block.push_back(s.peakModel->fourthStart);
  ClampInside(PeakBounds(s), block);
  Parameters p = base;
  p.peaks.push_back(block);
  return p;
}

// A peak at the lowest energy spread wider than the data: without a
// background it follows the curve's floor (Refglow007, 008: one count),
// which the data determine well, so it is no sign of an unresolved fit.
bool IsFloor(const Setup& s, const std::vector<double>& block, double boltzmannEvPerK) {
  if (s.backgroundTerm) return false;
  const double span = s.temperaturesK.back() - s.temperaturesK.front();
  const double width = 2.5 * boltzmannEvPerK * block[kTm] * block[kTm] / block[kEnergy];
  return block[kEnergy] <= kMinEnergyEv * (1.0 + 1e-9) && width > span;
}

// A flat peak at the lowest energy as high as the curve's floor (the
// smoothed curve's tenth lowest decile), for a fit without a background
// whose floor the peaks at the residual's maximum cannot follow; nothing
// where the floor is not above zero or `fitted` already has one. `base`
// holds the other peaks' starts.
std::optional<Parameters> AddFloor(const Setup& s, const Parameters& fitted,
                                   const Parameters& base, double boltzmannEvPerK) {
  if (s.backgroundTerm) return std::nullopt;
  for (const auto& block : fitted.peaks) {
    if (IsFloor(s, block, boltzmannEvPerK)) return std::nullopt;
  }
  // Only where the fit leaves the curve's low parts clearly short: their
  // mean residual beyond three standard errors of the noise (Refglow003,
  // whose broad low-energy peak follows its floor, is not).
  const std::vector<double> model = ModelScaled(s, fitted);
  const double top = *std::max_element(s.scaled.begin(), s.scaled.end());
  double shortfall = 0.0;
  int low = 0;
  for (std::size_t i = 0; i < model.size(); ++i) {
    if (model[i] >= 0.01 * top) continue;
    shortfall += s.scaled[i] - model[i];
    ++low;
  }
  constexpr int kFewestLowPoints = 10;
  if (low < kFewestLowPoints ||
      !(shortfall / low > 3.0 * std::sqrt(NoiseVariance(s) / low))) {
    return std::nullopt;
  }
  std::vector<double> smooth = SmoothCurve(s.scaled, DefaultHalfWidth(s.scaled.size()), 3);
  const auto at = smooth.begin() + static_cast<std::ptrdiff_t>(smooth.size() / 10);
  std::nth_element(smooth.begin(), at, smooth.end());
  if (!(*at > 0.0)) return std::nullopt;
  std::vector<double> block = {0.5 * (s.temperaturesK.front() + s.temperaturesK.back()), *at,
                               kMinEnergyEv};
  if (!s.peakModel->fixedOrder) block.push_back(s.peakModel->fourthHigh);
  ClampInside(PeakBounds(s), block);
  Parameters p = base;
  p.peaks.push_back(block);
  return p;
}

// Shares of the peaks' areas (each of all), in the order of the blocks.
std::vector<double> AreaShares(const Setup& s, const Parameters& p, double boltzmannEvPerK) {
  std::vector<double> areas;
  double total = 0.0;
  for (const auto& block : p.peaks) {
    const double area = std::exp(s.peakModel->logArea(block.data(), boltzmannEvPerK));
    areas.push_back(std::isfinite(area) ? area : 0.0);
    total += areas.back();
  }
  for (double& a : areas) a = total > 0.0 ? a / total : 0.0;
  return areas;
}

// Every peak carries area, sits on no bound of its place or energy, and lies
// at least a quarter of a peak width from the others (width about
// 2.5·kTm²/E); otherwise the data cannot tell it apart. A floor is exempt
// from the bounds and the spacing.
bool AllResolved(const Setup& s, const Parameters& p, double boltzmannEvPerK) {
  for (double share : AreaShares(s, p, boltzmannEvPerK)) {
    if (share < 1e-3) return false;
  }
  std::vector<bool> floor;
  for (const auto& block : p.peaks) floor.push_back(IsFloor(s, block, boltzmannEvPerK));
  // A peak pressed against the bounds of its place or energy is fitting
  // noise or the curve's edge (a spike at 8 eV, a peak beyond the data).
  const Held onBounds = OnBounds(s, p);
  for (std::size_t k = 0; k < p.peaks.size(); ++k) {
    if (floor[k]) continue;
    for (int index : onBounds[k]) {
      if (index == kTm || index == kEnergy) return false;
    }
  }
  for (std::size_t a = 0; a < p.peaks.size(); ++a) {
    for (std::size_t b = a + 1; b < p.peaks.size(); ++b) {
      if (floor[a] || floor[b]) continue;
      const auto width = [&](const std::vector<double>& q) {
        return 2.5 * boltzmannEvPerK * q[kTm] * q[kTm] / q[kEnergy];
      };
      const double narrower = std::min(width(p.peaks[a]), width(p.peaks[b]));
      if (std::fabs(p.peaks[a][kTm] - p.peaks[b][kTm]) < 0.25 * narrower) return false;
    }
  }
  return true;
}

// How far a fit lies from another with the same number of peaks, peaks
// paired in order of Tm: the largest of each peak's moves in Tm (in peak
// widths, about kTm²/E), in height (of the curve's top), in energy
// (relative) and in order.
double Distance(const Setup& s, const Parameters& a, const Parameters& b, double boltzmannEvPerK) {
  if (a.peaks.size() != b.peaks.size()) return HUGE_VAL;
  const auto byTm = [](const Parameters& p) {
    std::vector<const std::vector<double>*> sorted;
    for (const auto& block : p.peaks) sorted.push_back(&block);
    std::sort(sorted.begin(), sorted.end(),
              [](const auto* x, const auto* y) { return (*x)[kTm] < (*y)[kTm]; });
    return sorted;
  };
  const auto sa = byTm(a), sb = byTm(b);
  double d = 0.0;
  for (std::size_t k = 0; k < sa.size(); ++k) {
    const std::vector<double>& x = *sa[k];
    const std::vector<double>& y = *sb[k];
    const double width = boltzmannEvPerK * y[kTm] * y[kTm] / y[kEnergy];
    d = std::max({d, std::fabs(x[kTm] - y[kTm]) / width, std::fabs(x[kIm] - y[kIm]),
                  std::fabs(x[kEnergy] - y[kEnergy]) / y[kEnergy]});
    if (!s.peakModel->fixedOrder) d = std::max(d, std::fabs(x[kOrder] - y[kOrder]));
  }
  for (std::size_t i = 0; i < a.background.size() && i < b.background.size(); ++i) {
    d = std::max(d, std::fabs(a.background[i] - b.background[i]));
  }
  return d;
}

// Ends a solve that has come back to a known minimum: an escape move that
// lands where it started from cannot do better, and the last approach
// takes most of its iterations.
class HomeCallback : public ceres::IterationCallback {
 public:
  // Different minima of the shipped curves lie 0.17 or more apart, a move
  // coming back gets within 0.01 some ten iterations before it converges.
  static constexpr double kHomeDistance = 0.01;
  HomeCallback(const Setup& s, const Parameters& moving, const Parameters& home, double kB)
      : s_(s), moving_(moving), home_(home), kB_(kB) {}
  ceres::CallbackReturnType operator()(const ceres::IterationSummary& it) override {
    if (it.iteration == 0 || !it.step_is_successful) return ceres::SOLVER_CONTINUE;
    if (Distance(s_, moving_, home_, kB_) < kHomeDistance) {
      returned_ = true;
      return ceres::SOLVER_TERMINATE_SUCCESSFULLY;
    }
    return ceres::SOLVER_CONTINUE;
  }
  bool returned() const { return returned_; }

 private:
  const Setup& s_;
  const Parameters& moving_;
  const Parameters& home_;
  double kB_;
  bool returned_ = false;
};

// Runs the solver on one start after another, with one count of the work.
class Solves {
 public:
  Solves(const Setup& s, const FitDescription& d)
      : s_(s),
        kB_(d.boltzmannEvPerK),
        limit_(d.cancelRequested.get(), &modelValues_, d.maxModelValues) {
    options_.minimizer_type = ceres::TRUST_REGION;
    options_.trust_region_strategy_type = ceres::LEVENBERG_MARQUARDT;
    // The normal equations of a few tens of parameters: a fifth of the
    // instructions of the QR of the whole Jacobian, the same iterations and
    // results on every shipped curve.
    options_.linear_solver_type = ceres::DENSE_NORMAL_CHOLESKY;
    options_.logging_type = ceres::SILENT;
    options_.num_threads = 1;
    options_.function_tolerance = 1e-10;
    options_.gradient_tolerance = 1e-12;
    options_.parameter_tolerance = 1e-10;
    options_.max_num_iterations = d.maxIterations;
    // A cautious first step: the default (1e4) lets overlapping peaks swap
    // roles or run off on the first iteration (measured LiF curves reach a
    // FOM of 2 to 20 % instead of 1 to 2 %).
    options_.initial_trust_region_radius = 10.0;
    // No projected line search after each step (Ceres runs one when there
    // are bounds): it evaluated the curve once more per iteration, and the
    // staged holds below keep steps off the bounds better (Refglow007 and
    // 008 reach the hand-started fits' FOM without it).
    options_.max_num_line_search_step_size_iterations = 0;
    options_.callbacks.push_back(&limit_);
  }

  struct Outcome {
    bool usable = false;
    double cost = HUGE_VAL;  // ½ Σ residual², scaled
    bool converged = false;
    int iterations = 0;
    bool returned = false;  // came back to `home`, stopped short of it
    bool loose = false;     // stopped at kMoveFunctionTolerance
  };
  static constexpr double kMoveFunctionTolerance = 1e-7;
  static constexpr double kIntermediateGain = 1e-4;

  // A bounded Levenberg–Marquardt step that runs into a bound is cut short
  // by the projection but judged by the uncut model, so the trust region
  // shrinks and the solver creeps along the bound for hundreds of
  // iterations (Refglow003: 500 iterations for the last 1.5 % of the cost).
  // So a solve that has not converged after its first iterations holds what
  // sits on a bound fixed and goes on in short stages, each holding what
  // has reached a bound since (one hold for the rest of the solve still
  // crept: Refglow005 with six peaks, 150 iterations for 0.2 %).
  // A solve that is to compete with a fit of cost `rival` and after those
  // first iterations still costs several times more stops there: going on
  // gains a few tens of per cent at most (Refglow003: a move to 0.145
  // against 0.0069 took 166 more iterations for 0.3 %).
  // A trial of one more peak that has to get below `ceiling` to count and
  // whose last stage gained less than a quarter of what it still lacks
  // stops as well: creeping on, it would not get there (Refglow003's six
  // peaks: 0.4 % a stage where 4 % were lacking).
  Outcome Run(Parameters& p, double rival = HUGE_VAL, const Parameters* home = nullptr,
              bool intermediate = false, double ceiling = -HUGE_VAL) {
    Outcome o;
    if (Stopped() || p.peaks.empty()) return o;
    constexpr int kFreeIterations = 50;
    constexpr int kStageIterations = 15;
    const int allowed = options_.max_num_iterations;
    std::optional<HomeCallback> back;
    ceres::Solver::Options options = options_;
    // An escape move only has to show whether it leads somewhere deeper;
    // the tail of its convergence is left to a polish of the winner.
    o.loose = home != nullptr;
    if (o.loose) options.function_tolerance = kMoveFunctionTolerance;
    if (home) {
      back.emplace(s_, p, *home, kB_);
      options.callbacks.push_back(&*back);
      options.update_state_every_iteration = true;
    }
    ceres::Solver::Options first = options;
    first.max_num_iterations = std::min(allowed, kFreeIterations);
    const Held fixed = ApplyFixed(s_, p);
    ceres::Solver::Summary summary = SolveOnce(first, p, AnyHeld(fixed) ? &fixed : nullptr);
    int used = static_cast<int>(summary.iterations.size()) - 1;
    constexpr double kHopeless = 3.0;
    const bool hopeless = summary.final_cost > kHopeless * rival;
    const auto returned = [&] { return back && back->returned(); };
    // A fit on the way to more peaks only shows where the next one goes:
    // it ends once a stage gains less than kIntermediateGain of its cost
    // (Refglow008 --peaks 5: the four-peak fit crept 40 iterations for 1e-5).
    const double gain = intermediate ? kIntermediateGain : 0.0;
    double before = HUGE_VAL;
    constexpr double kStagesToCeiling = 4.0;
    const auto outOfReach = [&] {
      return std::isfinite(ceiling) &&
             summary.final_cost - ceiling > kStagesToCeiling * (before - summary.final_cost);
    };
    while (summary.termination_type == ceres::NO_CONVERGENCE && used < allowed && !Stopped() &&
           !hopeless && !returned() && !(before - summary.final_cost < gain * before) &&
           !outOfReach()) {
      before = summary.final_cost;
      Held held = OnBounds(s_, p);
      for (std::size_t k = 0; k < fixed.size(); ++k) {
        held[k].insert(held[k].end(), fixed[k].begin(), fixed[k].end());
        std::sort(held[k].begin(), held[k].end());
        held[k].erase(std::unique(held[k].begin(), held[k].end()), held[k].end());
      }
      ceres::Solver::Options rest = options;
      rest.max_num_iterations = std::min(allowed - used, kStageIterations);
      summary = SolveOnce(rest, p, &held);
      used += static_cast<int>(summary.iterations.size()) - 1;
    }
    o.usable = summary.IsSolutionUsable() && std::isfinite(summary.final_cost) && !Cancelled();
    o.cost = o.usable ? summary.final_cost : HUGE_VAL;
    o.converged = summary.termination_type == ceres::CONVERGENCE;
    o.iterations = used;
    o.returned = returned();
    return o;
  }

  bool Cancelled() const { return limit_.Cancelled(); }
  ceres::Solver::Summary SolveOnce(const ceres::Solver::Options& options, Parameters& p,
                                   const Held* held) {
    auto problem = BuildProblem(s_, p, &modelValues_, held, &memo_);
    ceres::Solver::Summary summary;
    ceres::Solve(options, problem.get(), &summary);
    residualEvaluations_ += std::max(0, summary.num_residual_evaluations);
    jacobianEvaluations_ += std::max(0, summary.num_jacobian_evaluations);
    return summary;
  }
  bool OverBudget() const { return limit_.OverBudget(); }
  bool Stopped() const { return Cancelled() || OverBudget(); }
  double modelValues() const { return modelValues_; }
  int residualEvaluations() const { return residualEvaluations_; }
  int jacobianEvaluations() const { return jacobianEvaluations_; }

 private:
  const Setup& s_;
  double kB_;
  double modelValues_ = 0.0;
  LimitCallback limit_;
  ceres::Solver::Options options_;
  CurveSumMemo memo_;  // where the last solve stopped is where the next starts
  int residualEvaluations_ = 0;
  int jacobianEvaluations_ = 0;
};

struct Fitted {
  Parameters start;  // where the solve that gave p began
  Parameters p;
  Solves::Outcome o;
};

Fitted Attempt(Solves& solves, Parameters start, double rival = HUGE_VAL,
               const Parameters* home = nullptr, bool intermediate = false,
               double ceiling = -HUGE_VAL) {
  Fitted f;
  f.start = start;
  f.p = std::move(start);
  f.o = solves.Run(f.p, rival, home, intermediate, ceiling);
  return f;
}

double Bic(const Setup& s, double cost, int parameters) {
  const double n = static_cast<double>(s.scaled.size());
  // Below a relative residual of 1e-15 of the top a double cannot tell fits apart.
  const double ssr = std::max(2.0 * cost, n * 1e-30);
  return n * std::log(ssr / n) + parameters * std::log(n);
}

// The GLOCANIN figure of merit of a fit, in per cent.
double FomOf(const Setup& s, const Parameters& p) {
  const std::vector<double> model = ModelScaled(s, p);
  double absSum = 0.0, fitSum = 0.0;
  for (std::size_t i = 0; i < model.size(); ++i) {
    absSum += std::fabs(s.scaled[i] - model[i]);
    fitSum += model[i];
  }
  return fitSum > 0.0 ? 100.0 * absSum / fitSum : 100.0;
}

int ParametersOf(const Setup& s, const Parameters& p) {
  return static_cast<int>(p.peaks.size()) * s.peakTerm->parameterCount() +
         (s.backgroundTerm ? s.backgroundTerm->parameterCount() : 0);
}

// The points, models, bounds, the number of peaks (the most the automatic
// count may reach), the fixed parameters and the residuals' shape.
std::optional<std::string> Prepare(const FitDescription& d, Setup& s) {
  if (auto refusal = CheckAndSelect(d, s)) return refusal;
  s.peakModel = &PeakModelFor(d.order);
  s.backgroundModel = &BackgroundModelFor(d.background);
  s.peakTerm = s.peakModel->makeTerm(d.boltzmannEvPerK);
  s.backgroundTerm = s.backgroundModel->makeTerm(s.temperaturesK.front(), s.temperaturesK.back());
  const double span = s.temperaturesK.back() - s.temperaturesK.front();
  s.tmLowK = std::max(1.0, s.temperaturesK.front() - 0.05 * span);
  s.tmHighK = s.temperaturesK.back() + 0.05 * span;

  const std::vector<double>& handStarts = d.startPeakTemperaturesK;
  if (!d.exactStartPeaks.empty()) {
    s.peakCount = static_cast<int>(d.exactStartPeaks.size());
  } else if (handStarts.empty() && d.choosePeakCount) {
    s.peakCount = d.peakCount >= 1 && d.peakCount <= kMaxPeaks ? d.peakCount : kMaxPeaks;
  } else {
    s.peakCount = handStarts.empty() ? d.peakCount : static_cast<int>(handStarts.size());
  }
  if (s.peakCount < 1 || s.peakCount > kMaxPeaks) {
    return FillMessage(text::kFitNoPeaks, {std::to_string(kMaxPeaks)});
  }
  for (const auto& block : d.exactStartPeaks) {
    if (static_cast<int>(block.size()) != s.peakTerm->parameterCount()) {
      return FillMessage(text::kFitBadOption, {"exactStartPeaks"});
    }
  }

  for (const FixedParameter& f : d.fixedParameters) {
    const std::optional<int> index = FixableIndex(f.name, d.order);
    if (!index) {
      return FillMessage(text::kFitFixUnknownName,
                         {QuotableText(f.name), FixableNames(d.order)});
    }
    if (f.peak < 0 || f.peak > s.peakCount) {
      return FillMessage(text::kFitFixBadPeak, {std::to_string(f.peak), std::to_string(s.peakCount)});
    }
    const double unit = *index == kIm ? s.scale : 1.0;
    for (const Bound& b : PeakBounds(s)) {
      if (b.index != *index) continue;
      if (!(f.value / unit >= b.low && f.value / unit <= b.high)) {
        return FillMessage(text::kFitFixOutOfBounds,
                           {f.name, Num(f.value), Num(b.low * unit), Num(b.high * unit)});
      }
    }
    for (const Setup::Fixed& other : s.fixed) {
      if (other.index == *index && (other.peak < 0 || f.peak == 0 || other.peak == f.peak - 1)) {
        return FillMessage(text::kFitFixTwice,
                           {f.name, f.peak == 0 ? std::string(text::kFitFixAllPeaks)
                                                : std::to_string(f.peak)});
      }
    }
    s.fixed.push_back({f.peak - 1, *index, f.value / unit});
  }

  if (d.weighting == Weighting::Poisson) s.shape.weights = PoissonWeights(s.scaled, 1.0);
  s.shape.loss = d.loss;
  if (!(d.lossScaleSigmas >= 0.0 && d.lossScaleSigmas <= 1e6)) {
    return FillMessage(text::kFitBadOption, {"lossScaleSigmas"});
  }
  if (d.loss != LossKind::Linear) {
    const double sigmas = d.lossScaleSigmas > 0.0 ? d.lossScaleSigmas
                          : d.loss == LossKind::Huber ? kHuberScaleSigmas
                                                      : kCauchyScaleSigmas;
    // A noise-free curve has no noise to scale by: a millionth of the top.
    s.shape.scale = std::max(sigmas * RobustNoiseSigma(s.scaled, s.shape.weights), 1e-6);
  }
  return std::nullopt;
}

// The start the description gives block by block, in scaled units.
Parameters ExactStart(const Setup& s, const FitDescription& d) {
  Parameters p = FirstStart(s, {});
  for (std::vector<double> block : d.exactStartPeaks) {
    block[kIm] /= s.scale;
    ClampInside(PeakBounds(s), block);
    p.peaks.push_back(block);
  }
  if (d.exactStartBackground.size() == p.background.size() && !p.background.empty()) {
    for (std::size_t i = 0; i < p.background.size(); ++i) {
      const bool isScale = s.backgroundModel->kind == BackgroundKind::Exponential && i == 2;
      p.background[i] = d.exactStartBackground[i] / (isScale ? 1.0 : s.scale);
    }
    ClampInside(BackgroundBounds(s), p.background);
  }
  return p;
}

// The parameters the solver moves: all but the fixed ones.
int FreeParametersOf(const Setup& s, const Parameters& p) {
  Parameters copy = p;
  int held = 0;
  for (const auto& h : ApplyFixed(s, copy)) held += static_cast<int>(h.size());
  return ParametersOf(s, p) - held;
}

}  // namespace

std::optional<std::string> CheckFixedParameters(const FitDescription& d) {
  if (d.fixedParameters.empty()) return std::nullopt;
  // What the fit refuses for another reason it refuses itself, in its words.
  FitDescription without = d;
  without.fixedParameters.clear();
  Setup plain;
  if (Prepare(without, plain)) return std::nullopt;
  Setup s;
  return Prepare(d, s);
}

FitResult FitCurve(const FitDescription& d) {
  const auto started = std::chrono::steady_clock::now();
  const std::clock_t cpuStarted = std::clock();
  const auto stamp = [&](FitResult& r) {
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    r.cpuSeconds = static_cast<double>(std::clock() - cpuStarted) / CLOCKS_PER_SEC;
  };
  Setup s;
  if (auto refusal = Prepare(d, s)) return Refuse(*refusal);
  const std::vector<double>& handStarts = d.startPeakTemperaturesK;
  const bool exact = !d.exactStartPeaks.empty();
  const bool choose = handStarts.empty() && !exact && d.choosePeakCount;
  const int pointCount = static_cast<int>(s.data.size());
  if (choose) {
    // As many peaks as the points can carry, at least one.
    while (s.peakCount > 1 && ParameterCount(s) >= pointCount) --s.peakCount;
  }
  if (pointCount <= ParameterCount(s)) {
    return Refuse(FillMessage(text::kFitTooFewPoints,
                       {std::to_string(pointCount), std::to_string(ParameterCount(s))}));
  }
  for (double tm : handStarts) {
    if (!std::isfinite(tm) || tm < s.temperaturesK.front() || tm > s.temperaturesK.back()) {
      return Refuse(FillMessage(text::kFitStartOutside,
                         {Num(tm), Num(s.temperaturesK.front()), Num(s.temperaturesK.back())}));
    }
  }
  const double kB = d.boltzmannEvPerK;
  const auto startFrom = [&](std::vector<double> temps) {
    std::sort(temps.begin(), temps.end());
    return FirstStart(s, EstimateStartPeaks(s.temperaturesK, s.data, temps,
                                            s.peakModel->startOrder, kB));
  };

  FitResult r;
  r.order = d.order;
  r.background = d.background;
  r.pointCount = pointCount;
  Solves solves(s, d);
  Fitted best;
  const double noise = NoiseVariance(s);
  // Beyond the noise: the residual variance is well above the data's own.
  const auto structured = [&](const Fitted& f) {
    const int dof = pointCount - ParametersOf(s, f.p);
    return dof > 0 && 2.0 * f.o.cost / dof > 1.2 * noise;
  };

  if (exact) {
    best = Attempt(solves, ExactStart(s, d));
  } else if (!handStarts.empty()) {
    best = Attempt(solves, startFrom(handStarts));
  } else {
    const std::vector<PeakCandidate> found = FindPeakCandidates(s.temperaturesK, s.data);
    std::vector<double> temps;
    const double top = found.empty() ? 0.0 : found.front().height;
    for (const PeakCandidate& c : found) {
      // The automatic count starts from the clear maxima alone (a tenth of
      // the highest; noise makes small ones) and lets the criterion decide
      // on every further peak.
      if (choose && !temps.empty() && (c.shoulder || c.height < 0.1 * top)) continue;
      if (static_cast<int>(temps.size()) == s.peakCount) break;
      temps.push_back(c.tmK);
    }
    best = Attempt(solves, startFrom(temps), HUGE_VAL, nullptr,
                   !choose && static_cast<int>(temps.size()) < s.peakCount);
    if (best.p.peaks.empty()) best = Attempt(solves, AddPeakAtResidual(s, best.p, best.p, kB));
    if (choose) {
      double bic = Bic(s, best.o.cost, FreeParametersOf(s, best.p));
      r.peakCountTrials.push_back({static_cast<int>(best.p.peaks.size()), bic, FomOf(s, best.p),
                                   AllResolved(s, best.p, kB), false});
      // No test of the residual against the noise here: on curves whose
      // misfit is as small as their noise (Refglow007, 008 with a
      // background) it stopped one peak short where the BIC still fell by 20.
      while (static_cast<int>(best.p.peaks.size()) < s.peakCount && best.o.usable &&
             !solves.Stopped()) {
        Parameters more = AddPeakAtResidual(s, best.p, best.p, kB);
        if (ParametersOf(s, more) >= pointCount) break;
        // The cost at which the BIC falls by the 2 that count.
        const double n = static_cast<double>(pointCount);
        const auto ceilingOf = [&](const Parameters& q) {
          return 0.5 * n * std::exp((bic - 2.0 - FreeParametersOf(s, q) * std::log(n)) / n);
        };
        const double ceiling = ceilingOf(more);
        Fitted next = Attempt(solves, std::move(more), best.o.cost, nullptr, false, ceiling);
        double nextBic = Bic(s, next.o.cost, FreeParametersOf(s, next.p));
        bool resolved = AllResolved(s, next.p, kB);
        // A fall of the BIC by more than 2 is positive evidence for the
        // larger model (Kass and Raftery); less is a tie the fewer peaks win.
        const auto better = [&] { return next.o.usable && nextBic < bic - 2.0 && resolved; };
        if (!better() && !solves.Stopped()) {
          // The residual's maximum may be the floor the curve sits on,
          // which one more peak there cannot follow (Refglow008).
          // Its peaks start afresh at their places, as by hand: from where they
          // settled without the floor they stay in a poorer minimum
          // (Refglow008: FOM 0.875 % against 0.812 %).
          std::vector<double> places;
          for (const auto& block : best.p.peaks) places.push_back(block[kTm]);
          if (std::optional<Parameters> floor = AddFloor(s, best.p, startFrom(places), kB)) {
            const double floorCeiling = ceilingOf(*floor);
            Fitted onFloor =
                Attempt(solves, std::move(*floor), best.o.cost, nullptr, false, floorCeiling);
            const double floorBic = Bic(s, onFloor.o.cost, FreeParametersOf(s, onFloor.p));
            if (onFloor.o.usable && (!next.o.usable || floorBic < nextBic)) {
              next = std::move(onFloor);
              nextBic = floorBic;
              resolved = AllResolved(s, next.p, kB);
            }
          }
        }
        r.peakCountTrials.push_back({static_cast<int>(next.p.peaks.size()), nextBic,
                                     FomOf(s, next.p), resolved, false});
        if (!better()) break;
        best = next;
        bic = nextBic;
      }
    } else {
      while (static_cast<int>(best.p.peaks.size()) < s.peakCount && !solves.Stopped()) {
        best = Attempt(solves, AddPeakAtResidual(s, best.p, best.p, kB), HUGE_VAL, nullptr,
                       static_cast<int>(best.p.peaks.size()) + 1 < s.peakCount);
      }
    }
  }

  // An escape from a local minimum, tried only while the residual still
  // shows structure beyond the noise: the weakest peaks in turn move to
  // where the fit falls shortest. Overlapping LiF peaks otherwise settle
  // sharing a shoulder where a broad peak beneath them fits better.
  const int moves = std::min<int>(2, static_cast<int>(best.p.peaks.size()) - 1);
  for (int move = 0; move < moves && !exact && best.o.usable && structured(best) &&
                    !solves.Stopped();
       ++move) {
    const std::vector<double> shares = AreaShares(s, best.p, kB);
    std::vector<std::size_t> byShare(shares.size());
    std::iota(byShare.begin(), byShare.end(), 0);
    std::stable_sort(byShare.begin(), byShare.end(),
                     [&](std::size_t a, std::size_t b) { return shares[a] < shares[b]; });
    Parameters without = best.p;
    const std::size_t weakest = byShare[static_cast<std::size_t>(move)];
    without.peaks.erase(without.peaks.begin() + static_cast<std::ptrdiff_t>(weakest));
    const Fitted moved =
        Attempt(solves, AddPeakAtResidual(s, without, best.p, kB), best.o.cost, &best.p);
    if (moved.o.usable && !moved.o.returned && moved.o.cost < best.o.cost) best = moved;
    // A move that comes back shows a minimum that holds; the next would
    // most likely come back too (Refglow003, 004 with --peaks auto).
    if (moved.o.returned) break;
  }
  int startsTried = solves.Cancelled() ? 0 : 1;

  // More starts around the best, seeded, so that they too repeat exactly.
  std::mt19937 random(20261216u);
  const Parameters base = best.p;
  for (int attempt = 1; attempt < d.starts && !solves.Stopped(); ++attempt) {
    const Fitted other = Attempt(solves, PerturbedStart(s, base, random), best.o.cost);
    if (solves.Cancelled()) break;
    ++startsTried;
    if (other.o.usable && other.o.cost < best.o.cost) best = other;
  }

  // The winning escape move converged loosely: finish it.
  if (best.o.usable && best.o.loose && !solves.Stopped()) {
    Parameters polished = best.p;
    const Solves::Outcome o = solves.Run(polished);
    if (o.usable && o.cost <= best.o.cost) {
      best.p = std::move(polished);
      best.o.cost = o.cost;
      best.o.converged = o.converged;
      best.o.iterations += o.iterations;
    }
  }

  // Weights from the data favour the points whose noise fell low (Neyman's
  // χ², biased); weights from the fitted curve do not. Two refits from the
  // solution with those.
  for (int pass = 0; pass < 2 && d.weighting == Weighting::Poisson && best.o.usable &&
                     !solves.Stopped();
       ++pass) {
    s.shape.weights = PoissonWeights(ModelScaled(s, best.p), 1.0);
    Fitted refit = Attempt(solves, best.p);
    if (!refit.o.usable) break;
    refit.start = best.start;
    best = refit;
  }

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
    r.status = FitStatus::Failed;
    r.message = text::kFitCancelled;
    stamp(r);
    return r;
  }
  if (!best.o.usable) {
    r.status = FitStatus::Failed;
    r.message = solves.OverBudget()
                    ? FillMessage(text::kFitWorkLimitNoResult, {Num(d.maxModelValues)})
                    : std::string(text::kFitFailed);
    stamp(r);
    return r;
  }
  for (PeakCountTrial& trial : r.peakCountTrials) trial.chosen = trial.peaks == s.peakCount;
  r.iterations = best.o.iterations;
  if (best.o.converged) {
    r.status = FitStatus::Converged;
    r.message = text::kFitConverged;
  } else {
    r.status = FitStatus::NotConverged;
    r.message = solves.OverBudget() ? FillMessage(text::kFitWorkLimit, {Num(d.maxModelValues)})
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
  std::sort(r.startPeaks.begin(), r.startPeaks.end(),
            [](const PeakStartValues& a, const PeakStartValues& b) { return a.tmK < b.tmK; });

  // Covariance at the best fit, scaled by the residual variance.
  double variance = 2.0 * best.o.cost / (pointCount - parameterCount);
  if (d.weighting == Weighting::Poisson) {
    const double dof = PoissonEffectivePoints(ModelScaled(s, p), 1.0) - parameterCount;
    if (dof > 0.0) variance = 2.0 * best.o.cost / dof;
  }
  std::vector<std::vector<double>> peakCov;
  std::vector<double> backgroundCov;
  bool haveCov = false;
  {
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
    if (const auto covariance =
            UnscaledCovariance(terms, s.temperaturesK, AnyHeld(fixed) ? &fixed : nullptr,
                               s.shape.active() ? &rowFactors : nullptr)) {
      haveCov = true;
      const Eigen::Index P = s.peakTerm->parameterCount();
      Eigen::Index at = 0;
      for (std::size_t k = 0; k < p.peaks.size(); ++k, at += P) {
        const Eigen::MatrixXd block = covariance->block(at, at, P, P);
        peakCov.emplace_back(block.data(), block.data() + P * P);  // symmetric: order moot
      }
      const Eigen::Index B = static_cast<Eigen::Index>(p.background.size());
      if (B > 0) {
        const Eigen::MatrixXd block = covariance->block(at, at, B, B);
        backgroundCov.assign(block.data(), block.data() + B * B);
      }
    }
  }
  if (!haveCov) r.warnings.push_back(text::kFitNoCovariance);
  FillPeaks(d, s, p, haveCov ? &peakCov : nullptr, variance, fixed, r);

  // Background parameters in the curve's units (the exponential's scale in K).
  for (std::size_t i = 0; i < p.background.size(); ++i) {
    const bool isScale = s.backgroundModel->kind == BackgroundKind::Exponential && i == 2;
    const double unit = isScale ? 1.0 : s.scale;
    r.backgroundParameters.push_back(p.background[i] * unit);
    std::optional<double> sigma;
    if (haveCov) {
      const double v = backgroundCov[i * p.background.size() + i] * variance;
      if (v >= 0.0 && std::isfinite(v)) sigma = std::sqrt(v) * unit;
    }
    r.backgroundSigmas.push_back(sigma);
  }

  // Curves and figures in the curve's own units.
  FitCurves& c = r.curves;
  c.temperaturesK = s.temperaturesK;
  c.data = s.data;
  c.fit.assign(s.data.size(), 0.0);
  c.background.assign(s.data.size(), 0.0);
  std::vector<std::size_t> orderByTm(p.peaks.size());
  std::iota(orderByTm.begin(), orderByTm.end(), 0);
  std::sort(orderByTm.begin(), orderByTm.end(),
            [&](std::size_t a, std::size_t b) { return p.peaks[a][kTm] < p.peaks[b][kTm]; });
  for (std::size_t idx : orderByTm) {
    c.peaks.push_back(TermValues(*s.peakTerm, p.peaks[idx].data(), s));
    for (std::size_t i = 0; i < c.fit.size(); ++i) c.fit[i] += c.peaks.back()[i];
  }
  if (s.backgroundTerm) {
    c.background = TermValues(*s.backgroundTerm, p.background.data(), s);
    for (std::size_t i = 0; i < c.fit.size(); ++i) c.fit[i] += c.background[i];
  }
  // Sums on the scaled data, so that squares of large signals cannot overflow.
  double absSum = 0.0, fitSum = 0.0, ssr = 0.0, sst = 0.0;
  const double mean = std::accumulate(s.scaled.begin(), s.scaled.end(), 0.0) / pointCount;
  for (std::size_t i = 0; i < s.data.size(); ++i) {
    c.residual.push_back(s.data[i] - c.fit[i]);
    const double residual = c.residual.back() / s.scale;
    absSum += std::fabs(residual);
    fitSum += c.fit[i] / s.scale;
    ssr += residual * residual;
    sst += (s.scaled[i] - mean) * (s.scaled[i] - mean);
  }
  r.fomPercent = fitSum > 0.0 ? 100.0 * absSum / fitSum : 100.0;
  r.r2 = 1.0 - ssr / sst;
  r.reducedChi2 = ssr / (pointCount - parameterCount) * s.scale * s.scale;
  // In the curve's units: ln Σ(y − ŷ)² = ln Σ(scaled residual)² + 2 ln scale.
  const double bicScaled = Bic(s, best.o.cost, parameterCount);
  const double shift = 2.0 * pointCount * std::log(s.scale);
  r.bic = bicScaled + shift;
  r.aic = bicScaled - parameterCount * std::log(static_cast<double>(pointCount)) +
          2.0 * parameterCount + shift;
  for (PeakCountTrial& trial : r.peakCountTrials) trial.bic += shift;
  stamp(r);
  return r;
}

}  // namespace tsc::analysis::fit
