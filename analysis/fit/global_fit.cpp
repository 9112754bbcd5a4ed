// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/global_fit.h"

#include "analysis/fit/fit_bounds.h"
#include "analysis/fit/fit_covariance.h"
#include "analysis/fit/background_models.h"
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/fit_setup.h"
#include "analysis/fit/peak_models.h"
#include "analysis/fit/peak_shape.h"
#include "analysis/fit/residual_sums.h"
#include "analysis/fit/solver_options.h"
#include "analysis/common/message_fill.h"
#include "analysis/common/tm_order.h"
#include "text/fit_option_texts.h"
#include "text/fit_doubt_texts.h"
#include "text/fit_texts.h"

#include <ceres/ceres.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

namespace tsc::analysis::fit {
namespace {

// A shared block: E [eV], ln s [ln(1/s)] and, for the general order, b
// (R or α for the models with their own parameter, in b's place).
enum SharedParameter { kSharedEnergy = 0, kSharedLogS = 1, kSharedOrder = 2 };

constexpr double kMinLogS = -10.0, kMaxLogS = 150.0;  // about 5e-5 to 1e65 1/s

using detail::Num;

// The peak condition f(ln Tm) = (value, d/d ln T), falling through zero, is
// solved for ln Tm by Newton steps kept inside a bracket that bisection
// narrows; nothing when no Tm in 1 K – 1e5 K fits.
template <typename Condition>
std::optional<double> SolvePeakTemperature(const Condition& condition, double energyEv, double logS,
                                           double k) {
  double low = 0.0, high = std::log(1e5);
  const double fLow = condition(low).first, fHigh = condition(high).first;
  if (!(fLow > 0.0 && fHigh < 0.0)) return std::nullopt;
  // The first-order condition without the slowly varying logarithm, as a start.
  double x = std::clamp(std::log(energyEv / (k * std::max(logS, 1.0))), low, high);
  for (int i = 0; i < 100; ++i) {
    const auto [value, slope] = condition(x);
    if (!std::isfinite(value)) return std::nullopt;
    if (value > 0.0) low = x; else high = x;
    double next = slope < 0.0 ? x - value / slope : 0.5 * (low + high);
    if (!(next > low && next < high)) next = 0.5 * (low + high);
    if (std::fabs(next - x) < 1e-14) return std::exp(next);
    x = next;
  }
  return std::exp(x);
}

// ln s − LogFrequencyFactor(Tm, ...) falls as Tm rises: more escapes per
// kelvin put the peak lower.
std::optional<double> PeakTemperature(double energyEv, double logS, double order, double rate,
                                      double k) {
  using Jet = ceres::Jet<double, 1>;
  // T alone carries a derivative here. Multiplying it by T turns d/dT into d/d ln T, the variable
  // the search works in.
  const auto f = [&](double lnT) {
    const Jet t(std::exp(lnT), 0);
    const Jet g = LogFrequencyFactor(t, Jet(energyEv), Jet(order), rate, k) - Jet(logS);
    return std::pair<double, double>(g.a, g.v[0] * t.a);  // value, d/d ln T
  };
  return SolvePeakTemperature(f, energyEv, logS, k);
}

// Tm as a jet of the shared block's parameters (and not of Im, slot 3):
// dTm/dθ = −(∂F/∂θ)/(∂F/∂Tm) for F(Tm, θ) = LogFrequencyFactor − ln s.
template <int N>
ceres::Jet<double, N> TmJet(double tm, const ceres::Jet<double, N>& e,
                            const ceres::Jet<double, N>& logS, const ceres::Jet<double, N>& b,
                            double rate, double k) {
  using Jet = ceres::Jet<double, N>;
  // Two passes give the two partial derivatives: here Tm is a constant and the parameters carry
  // slopes, below the parameters are constants and Tm carries the slope.
  const Jet g = LogFrequencyFactor(Jet(tm), e, b, rate, k) - logS;
  using One = ceres::Jet<double, 1>;
  const One byT = LogFrequencyFactor(One(tm, 0), One(e.a), One(b.a), rate, k);
  Jet result(tm);
  // A slot that none of the inputs uses, such as the height's, stays zero.
  for (int j = 0; j < N; ++j) result.v[j] = -g.v[j] / byT.v[0];
  return result;
}

// The same peak condition for a model of the table (OTOR, mixed order),
// through its own ln s(Tm, E, R/α); Im does not enter it.
PeakJet ModelLogFrequency(const PeakModel& model, double tm, double energyEv, double fourth,
                          double rate, double k) {
  // Each seeded input uses the derivative slot of its own block index, so callers read slopes as
  // g.v[kTm], g.v[kEnergy] and g.v[kOrder]. The height is a constant 1.
  const PeakJet block[4] = {PeakJet(tm, kTm), PeakJet(1.0), PeakJet(energyEv, kEnergy),
                            PeakJet(fourth, kOrder)};
  return model.logFrequencyFactor(block, rate, k);
}

// Counterpart of PeakTemperature. The model's factor does not contain ln s, so it is subtracted
// here and leaves the slope in T unchanged.
std::optional<double> ModelPeakTemperature(const PeakModel& model, double energyEv, double logS,
                                           double fourth, double rate, double k) {
  const auto f = [&](double lnT) {
    const double t = std::exp(lnT);
    const PeakJet g = ModelLogFrequency(model, t, energyEv, fourth, rate, k);
    return std::pair<double, double>(g.a - logS, g.v[kTm] * t);
  };
  return SolvePeakTemperature(f, energyEv, logS, k);
}

// dTm/d(E, ln s, R/α) by the implicit-function rule, as TmJet does.
std::array<double, 3> ModelTmSlopes(const PeakModel& model, double tm, double energyEv,
                                    double fourth, double rate, double k) {
  const PeakJet g = ModelLogFrequency(model, tm, energyEv, fourth, rate, k);
  const double byT = g.v[kTm];
  // ln s enters the condition as −ln s, with slope −1, so its entry is −(−1)/byT = 1/byT.
  return {-g.v[kEnergy] / byT, 1.0 / byT, -g.v[kOrder] / byT};
}

// One curve as the joint solve sees it. Dividing by its own largest value keeps a bright curve
// from outweighing a dim one: data with a top of 5000 get scale 5000 and a top of 1.
struct Curve {
  std::vector<double> temperaturesK;
  std::vector<double> scaled;  // data / scale
  double scale = 1.0;
  double rate = 1.0;
};

// The residuals of one curve: its peaks from the shared blocks and its own
// heights, plus its own background when it has one, minus its scaled data.
// Blocks: shared 0, Im 0, shared 1, Im 1, ..., then the background's.
class GlobalCurveCost final : public ceres::CostFunction {
 public:
  // model: null for the kinetic orders, else the table's row whose peaks
  // this curve's are (R or α shared in b's place).
  GlobalCurveCost(const Curve& curve, int peaks, int sharedSize, std::optional<double> fixedOrder,
                  double boltzmannEvPerK, double* modelValues, const PeakModel* model,
                  std::unique_ptr<CurveTerm> background)
      : curve_(curve), peaks_(peaks), shared_(sharedSize), fixedOrder_(fixedOrder),
        boltzmannEvPerK_(boltzmannEvPerK), modelValues_(modelValues), model_(model),
        term_(model ? model->makeTerm(boltzmannEvPerK) : nullptr),
        background_(std::move(background)) {
    set_num_residuals(static_cast<int>(curve.scaled.size()));
    for (int p = 0; p < peaks; ++p) {
      mutable_parameter_block_sizes()->push_back(sharedSize);
      mutable_parameter_block_sizes()->push_back(1);
    }
    if (background_) mutable_parameter_block_sizes()->push_back(background_->ParameterCount());
  }

  bool Evaluate(double const* const* parameters, double* residuals,
                double** jacobians) const override {
    const bool peaksOk = model_ ? EvaluateModel(parameters, residuals, jacobians)
                                : EvaluateOrders(parameters, residuals, jacobians);
    if (!peaksOk || !background_) return peaksOk;
    // The background's values added, its slopes its own block's Jacobian.
    const std::size_t n = curve_.scaled.size();
    *modelValues_ += static_cast<double>(n);
    std::vector<double> values(n);
    double* slopes = jacobians ? jacobians[2 * peaks_] : nullptr;
    if (!background_->Evaluate(parameters[2 * peaks_], curve_.temperaturesK, values.data(),
                               slopes)) {
      return false;
    }
    for (std::size_t i = 0; i < n; ++i) residuals[i] += values[i];
    return true;
  }

  bool EvaluateOrders(double const* const* parameters, double* residuals,
                      double** jacobians) const {
    using Jet = ceres::Jet<double, 4>;
    const std::size_t n = curve_.scaled.size();
    *modelValues_ += static_cast<double>(n) * peaks_;
    for (std::size_t i = 0; i < n; ++i) residuals[i] = -curve_.scaled[i];
    for (int p = 0; p < peaks_; ++p) {
      const double* shared = parameters[2 * p];
      const double im = parameters[2 * p + 1][0];
      const double order = fixedOrder_ ? *fixedOrder_ : shared[kSharedOrder];
      const auto tm = PeakTemperature(shared[kSharedEnergy], shared[kSharedLogS], order,
                                      curve_.rate, boltzmannEvPerK_);
      if (!tm) return false;
      const Jet e(shared[kSharedEnergy], 0), logS(shared[kSharedLogS], 1);
      const Jet b = fixedOrder_ ? Jet(order) : Jet(order, 2);
      const Jet height(im, 3);
      const auto peak = MakePeakCurve(TmJet(*tm, e, logS, b, curve_.rate, boltzmannEvPerK_), height,
                                      e, b, boltzmannEvPerK_);
      double* sharedJacobian = jacobians ? jacobians[2 * p] : nullptr;
      double* imJacobian = jacobians ? jacobians[2 * p + 1] : nullptr;
      // Value and slopes as one curve's fit works them out (the chain rule in
      // doubles, peak_shape.h), not through jets at every point.
      values_.resize(n);
      slopes_.resize(4 * n);
      ValuesAndSlopes(SlopePlanOf(peak), curve_.temperaturesK.data(), n, values_.data(),
                      slopes_.data(), 4);
      for (std::size_t i = 0; i < n; ++i) {
        const double value = values_[i];
        const double* slopes = slopes_.data() + 4 * i;
        if (!std::isfinite(value)) return false;
        residuals[i] += value;
        if (sharedJacobian) {
          for (int j = 0; j < shared_; ++j) sharedJacobian[i * shared_ + j] = slopes[j];
        }
        if (imJacobian) imJacobian[i] = slopes[3];
      }
    }
    return true;
  }

  // The model's peak over (Tm, Im, E, R/α) with its slopes, chained through
  // dTm/d(E, ln s, R/α) to the shared block.
  bool EvaluateModel(double const* const* parameters, double* residuals,
                     double** jacobians) const {
    const std::size_t n = curve_.scaled.size();
    *modelValues_ += static_cast<double>(n) * peaks_ * term_->ValueCost();
    for (std::size_t i = 0; i < n; ++i) residuals[i] = -curve_.scaled[i];
    std::vector<double> values(n), slopes(jacobians ? 4 * n : 0);
    for (int p = 0; p < peaks_; ++p) {
      const double* shared = parameters[2 * p];
      const double im = parameters[2 * p + 1][0];
      const double e = shared[kSharedEnergy], fourth = shared[kSharedOrder];
      const auto tm = ModelPeakTemperature(*model_, e, shared[kSharedLogS], fourth, curve_.rate,
                                           boltzmannEvPerK_);
      if (!tm) return false;
      const double block[4] = {*tm, im, e, fourth};
      if (!term_->Evaluate(block, curve_.temperaturesK, values.data(),
                           jacobians ? slopes.data() : nullptr)) {
        return false;
      }
      for (std::size_t i = 0; i < n; ++i) residuals[i] += values[i];
      if (!jacobians) continue;
      const auto dTm = ModelTmSlopes(*model_, *tm, e, fourth, curve_.rate, boltzmannEvPerK_);
      double* sharedJacobian = jacobians[2 * p];
      double* imJacobian = jacobians[2 * p + 1];
      for (std::size_t i = 0; i < n; ++i) {
        const double* row = &slopes[4 * i];
        if (sharedJacobian) {
          double* out = sharedJacobian + i * 3;
          out[kSharedEnergy] = row[kTm] * dTm[0] + row[kEnergy];
          out[kSharedLogS] = row[kTm] * dTm[1];
          out[kSharedOrder] = row[kTm] * dTm[2] + row[kOrder];
        }
        if (imJacobian) imJacobian[i] = row[kIm];
      }
    }
    return true;
  }

 private:
  const Curve& curve_;
  const int peaks_;
  const int shared_;
  const std::optional<double> fixedOrder_;
  const double boltzmannEvPerK_;
  double* modelValues_;
  const PeakModel* model_;
  std::unique_ptr<CurveTerm> term_;
  std::unique_ptr<CurveTerm> background_;
  mutable std::vector<double> values_, slopes_;  // one peak's; the solver runs on one thread
};

GlobalFitResult Refuse(std::string message) {
  return RefusedFit<GlobalFitResult>(std::move(message));
}

// Sorts its own copy. The list must not be empty, as the even case reads v[m − 1]; {1.0, 1.2}
// gives 1.1.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// What the stages of a global fit share: the model, each curve with its fit
// alone, and the parameter blocks the solver moves.
struct GlobalProblem {
  GlobalProblem(const GlobalFitDescription& d, const PeakModel& m)
      : description(d),
        peakModel(m),
        model(!m.fixedOrder && !m.fourthIsOrder ? &m : nullptr),
        fixedOrder(m.fixedOrder),
        sharedSize(m.fixedOrder ? 2 : 3),
        k(d.boltzmannEvPerK),
        backgroundModel(BackgroundModelFor(d.background)) {}

  const GlobalFitDescription& description;
  const PeakModel& peakModel;
  // R or α shared in b's place, its Tm from the model's own peak condition;
  // null for the kinetic orders.
  const PeakModel* model;
  const std::optional<double> fixedOrder;
  const int sharedSize;
  const double k;
  double used = 0.0;  // model values of the fits alone
  std::vector<FitResult> alone;
  std::vector<Curve> curves;
  std::vector<std::vector<double>> shared;                // a block a peak
  std::vector<std::vector<std::vector<double>>> heights;  // [curve][peak]: Im / scale
  // Each curve's own background in scaled units (empty without one), and
  // its bounds.
  const BackgroundModel& backgroundModel;
  std::vector<detail::Bound> backgroundBounds;
  std::vector<std::vector<double>> backgrounds;

  std::size_t Peaks() const { return shared.size(); }
  double OrderOf(std::size_t p) const { return fixedOrder ? *fixedOrder : shared[p][kSharedOrder]; }
  // Peak p's Tm at a heating rate; 0 where none fits.
  double TmAt(std::size_t p, double rate) const {
    const double e = shared[p][kSharedEnergy], lnS = shared[p][kSharedLogS];
    return (model ? ModelPeakTemperature(*model, e, lnS, OrderOf(p), rate, k)
                  : PeakTemperature(e, lnS, OrderOf(p), rate, k))
        .value_or(0.0);
  }
};

// The joint fit's memory bounded (kMaxJointFitEntries), before any curve
// is fitted.
std::optional<std::string> TooLarge(const GlobalFitDescription& description, int sharedSize) {
  double points = 0.0;
  for (const GlobalCurve& curve : description.curves)
    points += static_cast<double>(curve.temperaturesK.size());
  const int peakCount = description.startPeakTemperaturesK.empty()
                            ? description.peakCount
                            : static_cast<int>(description.startPeakTemperaturesK.size());
  const double parameters = static_cast<double>(std::max(peakCount, 1)) *
                            static_cast<double>(sharedSize + static_cast<int>(description.curves.size()));
  if (!(points * parameters > kMaxJointFitEntries)) return std::nullopt;
  return fmt::format(text::kFitTooLarge, fmt::format("{:.0f}", points),
                     fmt::format("{:.0f}", parameters), fmt::format("{:.0f}", points * parameters),
                     fmt::format("{:.0f}", kMaxJointFitEntries));
}

// Setup: each curve alone first; its peaks give the start of the shared
// ones. A refusal's message when a curve cannot be fitted or tied in.
std::optional<std::string> FitEachAlone(GlobalProblem& state) {
  const GlobalFitDescription& description = state.description;
  for (std::size_t c = 0; c < description.curves.size(); ++c) {
    const GlobalCurve& globalCurve = description.curves[c];
    const std::string number = std::to_string(c + 1);
    if (!(globalCurve.heatingRateKPerS > 0.0)) return fmt::format(text::kFitGlobalNoRate, number);
    if (auto refusal = HeatingRateRefusal(globalCurve.heatingRateKPerS))
      return number + ": " + *refusal;
    FitDescription one;
    one.temperaturesK = globalCurve.temperaturesK;
    one.intensities = globalCurve.intensities;
    one.order = description.order;
    one.background = description.background;
    one.heatingRateKPerS = globalCurve.heatingRateKPerS;
    one.boltzmannEvPerK = state.k;
    one.startPeakTemperaturesK = description.startPeakTemperaturesK;
    if (description.startPeakTemperaturesK.empty()) one.peakCount = description.peakCount;
    one.maxIterations = description.maxIterations;
    one.maxModelValues = std::max(description.maxModelValues - state.used, 1.0);
    one.cancelRequested = description.cancelRequested;
    FitResult result = FitCurve(one);
    state.used += result.modelValues;
    if (!result.Usable()) return fmt::format(text::kFitGlobalCurveFailed, number, result.message);
    if (!state.alone.empty() && result.peaks.size() != state.alone.front().peaks.size()) {
      return fmt::format(text::kFitGlobalPeakCounts, number, std::to_string(result.peaks.size()));
    }
    Curve curve;
    curve.temperaturesK = result.curves.temperaturesK;
    curve.scale = *std::max_element(result.curves.data.begin(), result.curves.data.end());
    for (double y : result.curves.data) curve.scaled.push_back(y / curve.scale);
    curve.rate = globalCurve.heatingRateKPerS;
    state.curves.push_back(std::move(curve));
    state.alone.push_back(std::move(result));
  }
  return std::nullopt;
}

// The shared blocks start at the medians of the fits alone, each height at
// its own curve's.
void StartShared(GlobalProblem& state) {
  const std::size_t peaks = state.alone.front().peaks.size();
  state.shared.assign(peaks, {});
  state.heights.assign(state.curves.size(), std::vector<std::vector<double>>(peaks));
  for (std::size_t p = 0; p < peaks; ++p) {
    std::vector<double> energies, logS, orders;
    for (const FitResult& result : state.alone) {
      energies.push_back(result.peaks[p].energyEv);
      if (result.peaks[p].frequencyPerS) logS.push_back(std::log(*result.peaks[p].frequencyPerS));
      orders.push_back(state.model
                           ? result.peaks[p].modelParameter.value_or(state.model->fourthStart)
                           : result.peaks[p].order);
    }
    state.shared[p] = {std::clamp(Median(energies), kMinEnergyEv, kMaxEnergyEv),
                       std::clamp(logS.empty() ? 30.0 : Median(logS), kMinLogS, kMaxLogS)};
    if (!state.fixedOrder) {
      state.shared[p].push_back(
          std::clamp(Median(orders), state.peakModel.fourthLow, state.peakModel.fourthHigh));
    }
    for (std::size_t c = 0; c < state.curves.size(); ++c) {
      state.heights[c][p] = {
          std::clamp(state.alone[c].peaks[p].im / state.curves[c].scale, 0.0, kMaxHeight)};
    }
  }
}

// Each curve's background from its own fit, in scaled units (a curve
// whose fit added one itself keeps it only in that fit).
std::optional<std::string> StartBackgrounds(GlobalProblem& state) {
  const BackgroundKind kind = state.description.background;
  detail::Setup bounds;
  bounds.backgroundModel = &state.backgroundModel;
  state.backgroundBounds = detail::BackgroundBounds(bounds);
  state.backgrounds.assign(state.curves.size(), {});
  for (std::size_t c = 0; c < state.curves.size() && kind != BackgroundKind::kNone; ++c) {
    const std::vector<double>& fitted = state.alone[c].backgroundParameters;
    if (state.alone[c].background != kind) {
      return fmt::format(text::kFitGlobalCurveFailed, std::to_string(c + 1), text::kFitFailed);
    }
    for (std::size_t i = 0; i < fitted.size(); ++i) {
      const bool free = BackgroundScaleFree(kind, i);
      state.backgrounds[c].push_back(fitted[i] / (free ? 1.0 : state.curves[c].scale));
    }
    detail::ClampInside(state.backgroundBounds, state.backgrounds[c]);
  }
  return std::nullopt;
}

// Solves: every curve's residuals on the shared blocks, its heights and its
// background, within the fit's bounds.
void AddCurves(GlobalProblem& state, ceres::Problem& problem, double* modelValues) {
  const std::size_t peaks = state.Peaks();
  for (std::size_t c = 0; c < state.curves.size(); ++c) {
    std::vector<double*> blocks;
    for (std::size_t p = 0; p < peaks; ++p) {
      blocks.push_back(state.shared[p].data());
      blocks.push_back(state.heights[c][p].data());
    }
    std::vector<double>& background = state.backgrounds[c];
    if (!background.empty()) blocks.push_back(background.data());
    const Curve& curve = state.curves[c];
    problem.AddResidualBlock(
        new GlobalCurveCost(curve, static_cast<int>(peaks), state.sharedSize, state.fixedOrder,
                            state.k, modelValues, state.model,
                            state.backgroundModel.makeTerm(curve.temperaturesK.front(),
                                                           curve.temperaturesK.back(), state.k)),
        nullptr, blocks);
    for (const detail::Bound& bound :
         background.empty() ? std::vector<detail::Bound>{} : state.backgroundBounds) {
      problem.SetParameterLowerBound(background.data(), bound.index, bound.low);
      problem.SetParameterUpperBound(background.data(), bound.index, bound.high);
    }
    for (std::size_t p = 0; p < peaks; ++p) {
      problem.SetParameterLowerBound(state.heights[c][p].data(), 0, 0.0);
      problem.SetParameterUpperBound(state.heights[c][p].data(), 0, kMaxHeight);
    }
  }
  for (std::size_t p = 0; p < peaks; ++p) {
    problem.SetParameterLowerBound(state.shared[p].data(), kSharedEnergy, kMinEnergyEv);
    problem.SetParameterUpperBound(state.shared[p].data(), kSharedEnergy, kMaxEnergyEv);
    problem.SetParameterLowerBound(state.shared[p].data(), kSharedLogS, kMinLogS);
    problem.SetParameterUpperBound(state.shared[p].data(), kSharedLogS, kMaxLogS);
    if (!state.fixedOrder) {
      problem.SetParameterLowerBound(state.shared[p].data(), kSharedOrder,
                                     state.peakModel.fourthLow);
      problem.SetParameterUpperBound(state.shared[p].data(), kSharedOrder,
                                     state.peakModel.fourthHigh);
    }
  }
}

// Covariance of all parameters from the Jacobian at the solution, in the
// order of the problem's blocks (the shared ones, the heights curve by
// curve, then the backgrounds, so that the heights keep their places),
// scaled by the residual variance; empty without one.
std::optional<Eigen::MatrixXd> CovarianceAt(GlobalProblem& state, ceres::Problem& problem,
                                            int dof) {
  std::vector<double*> order;
  for (std::vector<double>& block : state.shared) order.push_back(block.data());
  for (auto& curveHeights : state.heights) {
    for (std::vector<double>& height : curveHeights) order.push_back(height.data());
  }
  for (std::vector<double>& background : state.backgrounds) {
    if (!background.empty()) order.push_back(background.data());
  }
  ceres::Problem::EvaluateOptions evaluate;
  evaluate.parameter_blocks = order;
  double cost = 0.0;
  ceres::CRSMatrix crs;
  if (!(dof > 0 && problem.Evaluate(evaluate, &cost, nullptr, nullptr, &crs))) return std::nullopt;
  Eigen::MatrixXd jacobian = Eigen::MatrixXd::Zero(crs.num_rows, crs.num_cols);
  for (int row = 0; row < crs.num_rows; ++row) {
    for (int at = crs.rows[static_cast<std::size_t>(row)];
         at < crs.rows[static_cast<std::size_t>(row) + 1]; ++at) {
      jacobian(row, crs.cols[static_cast<std::size_t>(at)]) = crs.values[static_cast<std::size_t>(at)];
    }
  }
  std::optional<Eigen::MatrixXd> covariance = CovarianceOfJacobian(jacobian);
  if (covariance) *covariance *= 2.0 * cost / dof;
  return covariance;
}

// The standard error of parameter i; empty without a covariance or for a
// variance that is not a number.
std::optional<double> SigmaAt(const std::optional<Eigen::MatrixXd>& covariance, Eigen::Index i) {
  if (!covariance) return std::nullopt;
  const double v = (*covariance)(i, i);
  if (!(v >= 0.0) || !std::isfinite(v)) return std::nullopt;
  return std::sqrt(v);
}

// Assembly: the shared peaks in the order of byTm.
void AssemblePeaks(const GlobalProblem& state, const std::optional<Eigen::MatrixXd>& covariance,
                   const std::vector<std::size_t>& byTm, GlobalFitResult& result) {
  const Eigen::Index S = state.sharedSize;
  for (std::size_t p : byTm) {
    const std::vector<double>& shared = state.shared[p];
    const Eigen::Index at = static_cast<Eigen::Index>(p) * S;
    GlobalPeak peak;
    peak.energyEv = shared[kSharedEnergy];
    peak.energySigmaEv = SigmaAt(covariance, at + kSharedEnergy);
    peak.frequencyPerS = std::exp(shared[kSharedLogS]);
    peak.log10Frequency = shared[kSharedLogS] / std::log(10.0);
    if (const auto lnSigma = SigmaAt(covariance, at + kSharedLogS)) {
      peak.frequencySigmaPerS = peak.frequencyPerS * *lnSigma;
      peak.log10FrequencySigma = *lnSigma / std::log(10.0);
    }
    if (state.model) {
      peak.order = state.model->startOrder;
      peak.modelParameter = shared[kSharedOrder];
      peak.modelParameterSigma = SigmaAt(covariance, at + kSharedOrder);
    } else {
      peak.orderFree = !state.fixedOrder;
      peak.order = state.OrderOf(p);
      if (!state.fixedOrder) peak.orderSigma = SigmaAt(covariance, at + kSharedOrder);
    }
    // A shared parameter held by its bound: the data asked for more (a
    // single peak stretched over two gives b = 2.5). b = 1 is first order.
    const auto onBound = [](double v, double low, double high, bool lowCounts) {
      const double span = high - low;
      return (lowCounts && v - low <= 1e-6 * span) || high - v <= 1e-6 * span;
    };
    if (onBound(shared[kSharedEnergy], kMinEnergyEv, kMaxEnergyEv, true))
      peak.atBound.push_back(text::kFitParamEnergy);
    if (onBound(shared[kSharedLogS], kMinLogS, kMaxLogS, true))
      peak.atBound.push_back(text::kGlobalParamFrequency);
    if (!state.fixedOrder && onBound(shared[kSharedOrder], state.peakModel.fourthLow,
                                     state.peakModel.fourthHigh, state.model != nullptr))
      peak.atBound.push_back(state.peakModel.parameterNames[3]);
    result.peaks.push_back(peak);
  }
}

// The error of Tm at a rate, from the covariance of the shared block
// through dTm/d(E, ln s, b or R/α).
std::optional<double> TmSigma(const GlobalProblem& state, const Eigen::MatrixXd& covariance,
                              std::size_t p, double tm, double rate) {
  using Jet = ceres::Jet<double, 4>;
  const double e = state.shared[p][kSharedEnergy];
  const double lnS = state.shared[p][kSharedLogS];
  const double order = state.OrderOf(p);
  std::array<double, 3> slope{};
  if (state.model) {
    slope = ModelTmSlopes(*state.model, tm, e, order, rate, state.k);
  } else {
    const Jet tmJet = TmJet(tm, Jet(e, 0), Jet(lnS, 1),
                            state.fixedOrder ? Jet(order) : Jet(order, 2), rate, state.k);
    for (int j = 0; j < 3; ++j) slope[static_cast<std::size_t>(j)] = tmJet.v[j];
  }
  const Eigen::Index S = state.sharedSize;
  const Eigen::Index at = static_cast<Eigen::Index>(p) * S;
  double variance = 0.0;
  for (Eigen::Index a = 0; a < S; ++a) {
    for (Eigen::Index b = 0; b < S; ++b) {
      variance += slope[static_cast<std::size_t>(a)] * covariance(at + a, at + b) *
                  slope[static_cast<std::size_t>(b)];
    }
  }
  if (variance >= 0.0 && std::isfinite(variance)) return std::sqrt(variance);
  return std::nullopt;
}

// Assembly: curve c's peaks (Tm at its rate, Im), their curves, its
// background (its parameters from backgroundAt in the covariance, moved on
// past them) and its figures of merit; returns its sum of squared scaled
// residuals.
double AssembleCurve(const GlobalProblem& state, const std::optional<Eigen::MatrixXd>& covariance,
                     const std::vector<std::size_t>& byTm, std::size_t c,
                     Eigen::Index& backgroundAt, GlobalFitResult& result) {
  const Curve& curve = state.curves[c];
  const std::size_t peaks = state.Peaks();
  GlobalCurveFit fit;
  fit.heatingRateKPerS = curve.rate;
  FitCurves& out = fit.curves;
  out.temperaturesK = curve.temperaturesK;
  const std::size_t n = curve.scaled.size();
  for (double y : curve.scaled) out.data.push_back(y * curve.scale);
  out.fit.assign(n, 0.0);
  out.background.assign(n, 0.0);
  for (std::size_t p : byTm) {
    const double order = state.OrderOf(p);
    const double e = state.shared[p][kSharedEnergy];
    const double tm = state.TmAt(p, curve.rate);
    GlobalCurvePeak peak;
    peak.tmK = tm;
    peak.im = state.heights[c][p][0] * curve.scale;
    const Eigen::Index imAt = static_cast<Eigen::Index>(peaks) * state.sharedSize +
                              static_cast<Eigen::Index>(c * peaks + p);
    if (const auto sigma = SigmaAt(covariance, imAt)) peak.imSigma = *sigma * curve.scale;
    if (covariance && tm > 0.0) peak.tmSigmaK = TmSigma(state, *covariance, p, tm, curve.rate);
    fit.peaks.push_back(peak);
    std::vector<double> values(n);
    if (state.model) {
      const double block[4] = {tm, peak.im, e, order};
      if (tm <= 0.0 || !state.model->makeTerm(state.k)->Evaluate(block, curve.temperaturesK,
                                                                  values.data(), nullptr)) {
        values.assign(n, 0.0);
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      const double v = state.model ? values[i]
                                   : PeakIntensity(curve.temperaturesK[i], tm, peak.im, e, order,
                                                   state.k);
      values[i] = std::isfinite(v) ? v : 0.0;
      out.fit[i] += values[i];
    }
    out.peaks.push_back(std::move(values));
  }
  const std::vector<double>& background = state.backgrounds[c];
  if (!background.empty()) {
    const std::unique_ptr<CurveTerm> term = state.backgroundModel.makeTerm(
        curve.temperaturesK.front(), curve.temperaturesK.back(), state.k);
    if (!term->Evaluate(background.data(), curve.temperaturesK, out.background.data(), nullptr)) {
      out.background.assign(n, 0.0);
    }
    for (std::size_t i = 0; i < n; ++i) {
      out.background[i] *= curve.scale;
      out.fit[i] += out.background[i];
    }
    for (std::size_t i = 0; i < background.size(); ++i) {
      const double unit =
          BackgroundScaleFree(state.description.background, i) ? 1.0 : curve.scale;
      fit.backgroundParameters.push_back(background[i] * unit);
      std::optional<double> sigma = SigmaAt(covariance, backgroundAt + static_cast<Eigen::Index>(i));
      if (sigma) *sigma *= unit;
      fit.backgroundSigmas.push_back(sigma);
    }
    backgroundAt += static_cast<Eigen::Index>(background.size());
  }
  const ResidualSums sums = SumResiduals(out.data, out.fit, curve.scaled, curve.scale, out.residual);
  fit.fomPercent = sums.FomPercent();
  fit.r2 = sums.total > 0.0 ? 1.0 - sums.squared / sums.total : 0.0;
  fit.reducedChi2 = sums.squared / static_cast<double>(n) * curve.scale * curve.scale;
  result.curves.push_back(std::move(fit));
  return sums.squared;
}

}  // namespace

GlobalFitResult GlobalFit(const GlobalFitDescription& description) {
  if (description.curves.size() < 2 ||
      description.curves.size() > static_cast<std::size_t>(kMaxGlobalCurves)) {
    return Refuse(text::kFitGlobalNeedsFiles);
  }
  const PeakModel& peakModel = PeakModelFor(description.order);
  if (!peakModel.global || peakModel.order != description.order)
    return Refuse(text::kFitGlobalOrder);
  GlobalProblem state(description, peakModel);
  if (auto refusal = TooLarge(description, state.sharedSize)) return Refuse(std::move(*refusal));
  if (auto refusal = FitEachAlone(state)) return Refuse(std::move(*refusal));
  StartShared(state);
  if (auto refusal = StartBackgrounds(state)) return Refuse(std::move(*refusal));

  ceres::Problem problem;
  double modelValues = 0.0;
  AddCurves(state, problem, &modelValues);
  const double budget = std::max(description.maxModelValues - state.used, 1.0);
  WorkLimit limit(description.cancelRequested.get(), &modelValues, budget);
  const ceres::Solver::Options options =
      FitSolverOptions(description.maxIterations, ceres::DENSE_NORMAL_CHOLESKY, &limit);
  ceres::Solver::Summary summary;
  ceres::Solve(options, &problem, &summary);

  GlobalFitResult result;
  result.iterations = static_cast<int>(summary.iterations.size()) - 1;
  result.modelValues = state.used + modelValues;
  if (limit.Cancelled()) return Refuse(text::kFitCancelled);
  if (!summary.IsSolutionUsable() || !std::isfinite(summary.final_cost)) {
    result.status = FitStatus::kFailed;
    result.message = text::kFitFailed;
    return result;
  }
  if (summary.termination_type == ceres::CONVERGENCE) {
    result.status = FitStatus::kConverged;
    result.message = text::kFitConverged;
  } else {
    result.status = FitStatus::kNotConverged;
    result.message = modelValues >= budget
                         ? fmt::format(text::kFitWorkLimit, Num(description.maxModelValues))
                         : std::string(text::kFitNotConverged);
  }
  const std::size_t peaks = state.Peaks();
  for (const Curve& curve : state.curves)
    result.pointCount += static_cast<int>(curve.scaled.size());
  result.parameterCount =
      static_cast<int>(peaks) * (state.sharedSize + static_cast<int>(state.curves.size()));
  for (const auto& background : state.backgrounds)
    result.parameterCount += static_cast<int>(background.size());
  result.background = description.background;

  const std::optional<Eigen::MatrixXd> covariance =
      CovarianceAt(state, problem, result.pointCount - result.parameterCount);
  if (!covariance) result.warnings.push_back(text::kFitNoCovariance);

  // Peaks sorted by their Tm at the first curve's rate.
  std::vector<double> firstTm(peaks, 0.0);
  for (std::size_t p = 0; p < peaks; ++p) firstTm[p] = state.TmAt(p, state.curves.front().rate);
  const std::vector<std::size_t> byTm = OrderByTm(firstTm);
  AssemblePeaks(state, covariance, byTm, result);
  for (std::size_t i = 0; i < result.peaks.size(); ++i)
    for (const std::string& name : result.peaks[i].atBound)
      result.warnings.push_back(fmt::format(
          text::kGlobalPeakAtBound, i + 1, Num(firstTm[byTm[i]]), name));
  double ssrAll = 0.0;
  Eigen::Index backgroundAt = static_cast<Eigen::Index>(peaks) * state.sharedSize +
                              static_cast<Eigen::Index>(state.curves.size() * peaks);
  for (std::size_t c = 0; c < state.curves.size(); ++c)
    ssrAll += AssembleCurve(state, covariance, byTm, c, backgroundAt, result);
  const double n = result.pointCount;
  const double logLike = n * std::log(std::max(ssrAll, n * 1e-30) / n);
  result.aic = logLike + 2.0 * result.parameterCount;
  result.bic = logLike + result.parameterCount * std::log(n);
  return result;
}

}  // namespace tsc::analysis::fit
