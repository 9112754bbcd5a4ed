// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_solves.h"

#include "analysis/tm_order.h"

#include <ceres/ceres.h>

#include <algorithm>
#include <optional>

namespace tsc::analysis::fit::detail {

// How far a fit lies from another with the same number of peaks, peaks
// paired in order of Tm: the largest of each peak's moves in Tm (in peak
// widths, about kTm²/E), in height (of the curve's top), in energy
// (relative) and in order.
double Distance(const Setup& s, const Parameters& a, const Parameters& b, double boltzmannEvPerK) {
  if (a.peaks.size() != b.peaks.size()) return HUGE_VAL;
  const std::vector<std::size_t> ia = OrderByTm(a.peaks, TmOfBlock);
  const std::vector<std::size_t> ib = OrderByTm(b.peaks, TmOfBlock);
  double d = 0.0;
  for (std::size_t k = 0; k < ia.size(); ++k) {
    const std::vector<double>& x = a.peaks[ia[k]];
    const std::vector<double>& y = b.peaks[ib[k]];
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

namespace {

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

// Ends the free start of a solve once it creeps along a bound: a parameter
// not held by the user sits on one and the last few iterations gained
// little. The staged holds then take over sooner than after the fixed
// count of free iterations (Refglow003's six-peak trial gained 0.3 % in 47
// free iterations, then 2 % in its first held stage). A solve that gains
// well goes on freely, so a parameter that only touches a bound on the way
// is not held there.
class CreepCallback : public ceres::IterationCallback {
 public:
  static constexpr int kFirstIteration = 10;
  static constexpr int kWindow = 5;
  // Of the cost over the window; 3e-3 already held Refglow007's hand-started
  // peaks in a poorer minimum (FOM 0.753 % against 0.727 %).
  static constexpr double kGain = 1e-3;
  CreepCallback(const Setup& s, const Parameters& moving, const Held& fixed)
      : s_(s), moving_(moving), fixed_(fixed) {}
  ceres::CallbackReturnType operator()(const ceres::IterationSummary& it) override {
    costs_.push_back(it.cost);
    if (it.iteration < kFirstIteration || costs_.size() <= kWindow) return ceres::SOLVER_CONTINUE;
    const double before = costs_[costs_.size() - 1 - kWindow];
    if (!(before - it.cost < kGain * before)) return ceres::SOLVER_CONTINUE;
    const Held on = OnBounds(s_, moving_);
    for (std::size_t k = 0; k < on.size(); ++k) {
      for (int index : on[k]) {
        if (k < fixed_.size() && std::find(fixed_[k].begin(), fixed_[k].end(), index) != fixed_[k].end()) {
          continue;
        }
        creeping_ = true;
        return ceres::SOLVER_TERMINATE_SUCCESSFULLY;
      }
    }
    return ceres::SOLVER_CONTINUE;
  }
  bool creeping() const { return creeping_; }

 private:
  const Setup& s_;
  const Parameters& moving_;
  const Held& fixed_;
  std::vector<double> costs_;
  bool creeping_ = false;
};
}  // namespace

Solves::Solves(const Setup& s, const FitDescription& d)
    : s_(s),
      kB_(d.boltzmannEvPerK),
      limit_(d.cancelRequested.get(), &modelValues_, d.maxModelValues),
      // The normal equations of a few tens of parameters: a fifth of the
      // instructions of the QR of the whole Jacobian, the same iterations
      // and results on every shipped curve.
      options_(FitSolverOptions(d.maxIterations, ceres::DENSE_NORMAL_CHOLESKY, &limit_)) {
  // No projected line search after each step (Ceres runs one when there are
  // bounds): it evaluated the curve once more per iteration, and the staged
  // holds below keep steps off the bounds better (Refglow007 and 008 reach
  // the hand-started fits' FOM without it).
  options_.max_num_line_search_step_size_iterations = 0;
}

Solves::Outcome Solves::Run(Parameters& p, double rival, const Parameters* home, bool intermediate, double ceiling) {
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
  CreepCallback creep(s_, p, fixed);
  first.callbacks.push_back(&creep);
  first.update_state_every_iteration = true;  // the callback reads where p stands
  ceres::Solver::Summary summary = SolveOnce(first, p, AnyHeld(fixed) ? &fixed : nullptr);
  // Ended for creeping: not converged, the stages go on from here.
  if (creep.creeping()) summary.termination_type = ceres::NO_CONVERGENCE;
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

ceres::Solver::Summary Solves::SolveOnce(const ceres::Solver::Options& options, Parameters& p,
                                       const Held* held) {
  auto problem = BuildProblem(s_, p, &modelValues_, held, &memo_);
  ceres::Solver::Summary summary;
  ceres::Solve(options, problem.get(), &summary);
  residualEvaluations_ += std::max(0, summary.num_residual_evaluations);
  jacobianEvaluations_ += std::max(0, summary.num_jacobian_evaluations);
  return summary;
}

Fitted Attempt(Solves& solves, Parameters start, double rival,
               const Parameters* home, bool intermediate,
               double ceiling) {
  Fitted f;
  f.start = start;
  f.p = std::move(start);
  f.o = solves.Run(f.p, rival, home, intermediate, ceiling);
  return f;
}

}  // namespace tsc::analysis::fit::detail
