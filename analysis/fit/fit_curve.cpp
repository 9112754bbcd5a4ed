#include "analysis/fit/fit_curve.h"

#include "analysis/fit/background_models.h"
#include "analysis/message_fill.h"
#include "analysis/fit/curve_sum_cost.h"
#include "analysis/fit/fit_covariance.h"
#include "analysis/fit/peak_models.h"
#include "analysis/fit/start_values.h"
#include "text/fit_texts.h"

#include <ceres/ceres.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>

namespace tsc::analysis::fit {

namespace {

// Ends the solver at its next iteration once another thread has asked to stop.
class CancelCallback : public ceres::IterationCallback {
 public:
  explicit CancelCallback(const std::atomic<bool>* flag) : flag_(flag) {}
  bool Requested() const { return flag_ && flag_->load(std::memory_order_relaxed); }
  ceres::CallbackReturnType operator()(const ceres::IterationSummary&) override {
    return Requested() ? ceres::SOLVER_ABORT : ceres::SOLVER_CONTINUE;
  }

 private:
  const std::atomic<bool>* flag_;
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
  if (!s.peakModel->fixedOrder) bounds.push_back({kOrder, kMinOrder, kMaxOrder});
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

std::unique_ptr<ceres::Problem> BuildProblem(const Setup& s, Parameters& p) {
  auto problem = std::make_unique<ceres::Problem>();
  std::vector<const CurveTerm*> terms(p.peaks.size(), s.peakTerm.get());
  if (s.backgroundTerm) terms.push_back(s.backgroundTerm.get());
  std::vector<double*> blocks = Blocks(p);
  problem->AddResidualBlock(new CurveSumCost(s.temperaturesK, s.scaled, terms), nullptr, blocks);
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
  return problem;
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
    if (!s.peakModel->fixedOrder) block.push_back(s.peakModel->startOrder);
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
  std::uniform_real_distribution<double> order(kMinOrder, 2.2);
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
  if (!(*maxIt > 0.0) || !(*maxIt - *minIt > 1e-9 * top)) return std::string(text::kFitFlatCurve);
  // Squares of the signal (variances, χ²) must stay within a double.
  constexpr double kMaxSignal = 1e150;
  if (top > kMaxSignal) return std::string(text::kFitSignalTooLarge);
  s.scale = *maxIt;
  for (double y : s.data) s.scaled.push_back(y / s.scale);
  if (d.starts < 1 || d.starts > 1000) return FillMessage(text::kFitBadOption, {"starts"});
  if (d.maxIterations < 1 || !(d.maxSeconds > 0.0)) {
    return FillMessage(text::kFitBadOption, {"maxIterations / maxSeconds"});
  }
  if (d.heatingRateKPerS && !(std::isfinite(*d.heatingRateKPerS) && *d.heatingRateKPerS > 0.0)) {
    return FillMessage(text::kFitBadOption, {"heatingRateKPerS"});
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
               FitResult& r) {
  const int P = s.peakTerm->parameterCount();
  const double k = d.boltzmannEvPerK;
  std::vector<std::size_t> orderByTm(p.peaks.size());
  std::iota(orderByTm.begin(), orderByTm.end(), 0);
  std::sort(orderByTm.begin(), orderByTm.end(),
            [&](std::size_t a, std::size_t b) { return p.peaks[a][kTm] < p.peaks[b][kTm]; });
  double totalArea = 0.0;
  for (std::size_t idx : orderByTm) {
    const std::vector<double>& block = p.peaks[idx];
    PeakFit peak;
    peak.tmK = block[kTm];
    peak.im = block[kIm] * s.scale;
    peak.energyEv = block[kEnergy];
    peak.orderFree = !s.peakModel->fixedOrder;
    peak.order = peak.orderFree ? block[kOrder] : *s.peakModel->fixedOrder;
    const double area = std::exp(LogPeakArea(block[kTm], block[kIm], block[kEnergy], peak.order, k));
    peak.area = std::isfinite(area) ? area * s.scale : 0.0;
    totalArea += peak.area;

    std::vector<double> cov;
    if (covariances) {
      cov = (*covariances)[idx];
      for (double& c : cov) c *= variance;
      const auto sigma = [&](int i) -> std::optional<double> {
        const double v = cov[static_cast<std::size_t>(i * P + i)];
        if (!(v >= 0.0) || !std::isfinite(v)) return std::nullopt;
        return std::sqrt(v);
      };
      peak.tmSigmaK = sigma(kTm);
      if (const auto im = sigma(kIm)) peak.imSigma = *im * s.scale;
      peak.energySigmaEv = sigma(kEnergy);
      if (peak.orderFree) peak.orderSigma = sigma(kOrder);
    }
    if (d.heatingRateKPerS) {
      using Jet = ceres::Jet<double, 4>;
      Jet j[4];
      for (int i = 0; i < 4; ++i) j[i] = Jet(i < P ? block[static_cast<std::size_t>(i)] : peak.order, i);
      const Jet lnS = LogFrequencyFactor(j[kTm], j[kEnergy], j[kOrder], *d.heatingRateKPerS, k);
      const double sValue = std::exp(lnS.a);
      if (std::isfinite(sValue)) {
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
  }
}

}  // namespace

FitResult FitCurve(const FitDescription& d) {
  const auto started = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  Setup s;
  if (auto refusal = CheckAndSelect(d, s)) return Refuse(*refusal);
  s.peakModel = &PeakModelFor(d.order);
  s.backgroundModel = &BackgroundModelFor(d.background);
  s.peakTerm = s.peakModel->makeTerm(d.boltzmannEvPerK);
  s.backgroundTerm = s.backgroundModel->makeTerm(s.temperaturesK.front(), s.temperaturesK.back());
  const double span = s.temperaturesK.back() - s.temperaturesK.front();
  s.tmLowK = std::max(1.0, s.temperaturesK.front() - 0.05 * span);
  s.tmHighK = s.temperaturesK.back() + 0.05 * span;

  std::vector<double> startTemps = d.startPeakTemperaturesK;
  s.peakCount = startTemps.empty() ? d.peakCount : static_cast<int>(startTemps.size());
  if (s.peakCount < 1 || s.peakCount > kMaxPeaks) {
    return Refuse(FillMessage(text::kFitNoPeaks, {std::to_string(kMaxPeaks)}));
  }
  const int parameterCount = ParameterCount(s);
  const int pointCount = static_cast<int>(s.data.size());
  if (pointCount <= parameterCount) {
    return Refuse(FillMessage(text::kFitTooFewPoints,
                       {std::to_string(pointCount), std::to_string(parameterCount)}));
  }
  for (double tm : startTemps) {
    if (!std::isfinite(tm) || tm < s.temperaturesK.front() || tm > s.temperaturesK.back()) {
      return Refuse(FillMessage(text::kFitStartOutside,
                         {Num(tm), Num(s.temperaturesK.front()), Num(s.temperaturesK.back())}));
    }
  }
  if (startTemps.empty()) {
    startTemps = FindPeakTemperatures(s.temperaturesK, s.data);
    if (static_cast<int>(startTemps.size()) < s.peakCount) {
      return Refuse(FillMessage(text::kFitPeaksNotFound,
                         {std::to_string(startTemps.size()), std::to_string(s.peakCount)}));
    }
    startTemps.resize(static_cast<std::size_t>(s.peakCount));
    std::sort(startTemps.begin(), startTemps.end());
  }
  const std::vector<StartPeak> starts = EstimateStartPeaks(
      s.temperaturesK, s.data, startTemps, s.peakModel->startOrder, d.boltzmannEvPerK);

  ceres::Solver::Options options;
  options.minimizer_type = ceres::TRUST_REGION;
  options.trust_region_strategy_type = ceres::LEVENBERG_MARQUARDT;
  options.linear_solver_type = ceres::DENSE_QR;
  options.logging_type = ceres::SILENT;
  options.num_threads = 1;
  options.function_tolerance = 1e-10;
  options.gradient_tolerance = 1e-12;
  options.parameter_tolerance = 1e-10;
  options.max_num_iterations = d.maxIterations;
  // A cautious first step: the default (1e4) lets overlapping peaks swap
  // roles or run off on the first iteration (measured LiF curves reach a
  // FOM of 2 to 20 % instead of 1 to 2 %).
  options.initial_trust_region_radius = 10.0;
  CancelCallback cancel(d.cancelRequested.get());
  if (d.cancelRequested) options.callbacks.push_back(&cancel);

  FitResult r;
  r.order = d.order;
  r.background = d.background;
  r.pointCount = pointCount;
  r.parameterCount = parameterCount;

  const Parameters base = FirstStart(s, starts);
  for (const auto& block : base.peaks) {
    r.startPeaks.push_back({block[kTm], block[kIm] * s.scale, block[kEnergy],
                            s.peakModel->fixedOrder ? *s.peakModel->fixedOrder : block[kOrder]});
  }
  std::sort(r.startPeaks.begin(), r.startPeaks.end(),
            [](const PeakStartValues& a, const PeakStartValues& b) { return a.tmK < b.tmK; });
  std::mt19937 random(20261216u);
  std::optional<Parameters> best;
  ceres::Solver::Summary bestSummary;
  bool timedOut = false;
  for (int attempt = 0; attempt < d.starts && !cancel.Requested(); ++attempt) {
    const double remaining = d.maxSeconds - elapsed();
    if (remaining <= 0.0) {
      timedOut = true;
      break;
    }
    options.max_solver_time_in_seconds = remaining;
    const auto keep = [&](Parameters& p, const ceres::Solver::Summary& summary) {
      r.residualEvaluations += std::max(0, summary.num_residual_evaluations);
      r.jacobianEvaluations += std::max(0, summary.num_jacobian_evaluations);
      if (!summary.IsSolutionUsable() || !std::isfinite(summary.final_cost)) return;
      if (!best || summary.final_cost < bestSummary.final_cost) {
        best = p;
        bestSummary = summary;
      }
    };
    Parameters p = attempt == 0 ? base : PerturbedStart(s, base, random);
    // The first start also runs with non-monotonic steps on a second thread:
    // allowed to climb for a few steps, the solver often leaves the basin
    // where overlapping LiF peaks share a shoulder and finds the lower minimum
    // with a broad low-energy peak beneath them (Refglow003 and 004: FOM
    // 1.7 % down to 1.06 %); on other curves the plain run is the better one.
    Parameters wandering = p;
    ceres::Solver::Summary wanderingSummary;
    std::thread second;
    if (attempt == 0) {
      ceres::Solver::Options wanderingOptions = options;
      wanderingOptions.use_nonmonotonic_steps = true;
      // It finds that minimum within about 150 iterations or not at all;
      // the cap keeps it from doubling the time of a slow curve (Refglow005).
      wanderingOptions.max_num_iterations = std::min(options.max_num_iterations, 150);
      second = std::thread([&, wanderingOptions] {
        auto problem = BuildProblem(s, wandering);
        ceres::Solve(wanderingOptions, problem.get(), &wanderingSummary);
      });
    }
    auto problem = BuildProblem(s, p);
    ceres::Solver::Summary summary;
    ceres::Solve(options, problem.get(), &summary);
    ++r.startsTried;
    keep(p, summary);
    if (second.joinable()) {
      second.join();
      const bool lower = wanderingSummary.IsSolutionUsable() &&
                         wanderingSummary.final_cost < summary.final_cost;
      if (lower && wanderingSummary.termination_type == ceres::NO_CONVERGENCE &&
          elapsed() < d.maxSeconds) {
        // Capped in the slow tail of its minimum: plain steps finish it.
        r.residualEvaluations += std::max(0, wanderingSummary.num_residual_evaluations);
        r.jacobianEvaluations += std::max(0, wanderingSummary.num_jacobian_evaluations);
        auto polish = BuildProblem(s, wandering);
        options.max_solver_time_in_seconds = d.maxSeconds - elapsed();
        ceres::Solve(options, polish.get(), &wanderingSummary);
      }
      keep(wandering, wanderingSummary);
    }
  }
  if (cancel.Requested()) {
    r.status = FitStatus::Failed;
    r.message = text::kFitCancelled;
    r.seconds = elapsed();
    return r;
  }
  if (!best) {
    r.status = FitStatus::Failed;
    r.message = text::kFitFailed;
    r.seconds = elapsed();
    return r;
  }
  r.iterations = static_cast<int>(bestSummary.iterations.size()) - 1;
  if (bestSummary.termination_type == ceres::CONVERGENCE) {
    r.status = FitStatus::Converged;
    r.message = text::kFitConverged;
  } else {
    r.status = FitStatus::NotConverged;
    const bool outOfTime = timedOut || elapsed() >= d.maxSeconds;
    r.message = outOfTime ? FillMessage(text::kFitTimeLimit, {Num(d.maxSeconds)})
                          : std::string(text::kFitNotConverged);
  }

  // Covariance at the best fit, scaled by the residual variance.
  Parameters& p = *best;
  const double variance = 2.0 * bestSummary.final_cost / (pointCount - parameterCount);
  std::vector<std::vector<double>> peakCov;
  std::vector<double> backgroundCov;
  bool haveCov = false;
  {
    std::vector<TermAt> terms;
    for (const auto& peak : p.peaks) terms.push_back({s.peakTerm.get(), peak.data()});
    if (s.backgroundTerm) terms.push_back({s.backgroundTerm.get(), p.background.data()});
    if (const auto covariance = UnscaledCovariance(terms, s.temperaturesK)) {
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
  FillPeaks(d, s, p, haveCov ? &peakCov : nullptr, variance, r);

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
  r.seconds = elapsed();
  return r;
}

}  // namespace tsc::analysis::fit
