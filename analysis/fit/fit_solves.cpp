// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_solves.h"

#include "analysis/common/tm_order.h"

#include <ceres/ceres.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace tsc::analysis::fit::detail {

// How far a fit lies from another with the same number of peaks, peaks
// paired in order of Tm: the largest of each peak's moves in Tm (in peak
// widths, about kTm²/E), in height (of the curve's top), in energy
// (relative) and in order.
double Distance(const Setup& setup, const Parameters& fit, const Parameters& other,
                double boltzmannEvPerK) {
  if (fit.peaks.size() != other.peaks.size()) return HUGE_VAL;
  const std::vector<std::size_t> fitByTm = OrderByTm(fit.peaks, TmOfBlock);
  const std::vector<std::size_t> otherByTm = OrderByTm(other.peaks, TmOfBlock);
  double distance = 0.0;
  for (std::size_t k = 0; k < fitByTm.size(); ++k) {
    const std::vector<double>& peak = fit.peaks[fitByTm[k]];
    const std::vector<double>& otherPeak = other.peaks[otherByTm[k]];
    const double width = boltzmannEvPerK * otherPeak[kTm] * otherPeak[kTm] / otherPeak[kEnergy];
    distance = std::max({distance, std::fabs(peak[kTm] - otherPeak[kTm]) / width,
                         std::fabs(peak[kIm] - otherPeak[kIm]),
                         std::fabs(peak[kEnergy] - otherPeak[kEnergy]) / otherPeak[kEnergy]});
    if (!setup.peakModel->fixedOrder)
      distance = std::max(distance, std::fabs(peak[kOrder] - otherPeak[kOrder]));
  }
  for (std::size_t i = 0; i < fit.background.size() && i < other.background.size(); ++i) {
    distance = std::max(distance, std::fabs(fit.background[i] - other.background[i]));
  }
  return distance;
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
  HomeCallback(const Setup& setup, const Parameters& moving, const Parameters& home,
               double boltzmannEvPerK)
      : setup_(setup), moving_(moving), home_(home), boltzmannEvPerK_(boltzmannEvPerK) {}
  ceres::CallbackReturnType operator()(const ceres::IterationSummary& summary) override {
    if (summary.iteration == 0 || !summary.step_is_successful) return ceres::SOLVER_CONTINUE;
    if (Distance(setup_, moving_, home_, boltzmannEvPerK_) < kHomeDistance) {
      returned_ = true;
      return ceres::SOLVER_TERMINATE_SUCCESSFULLY;
    }
    return ceres::SOLVER_CONTINUE;
  }
  bool returned() const { return returned_; }

 private:
  const Setup& setup_;
  const Parameters& moving_;
  const Parameters& home_;
  double boltzmannEvPerK_;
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
  CreepCallback(const Setup& setup, const Parameters& moving, const Held& fixed)
      : setup_(setup), moving_(moving), fixed_(fixed) {}
  ceres::CallbackReturnType operator()(const ceres::IterationSummary& summary) override {
    costs_.push_back(summary.cost);
    if (summary.iteration < kFirstIteration || costs_.size() <= kWindow)
      return ceres::SOLVER_CONTINUE;
    const double before = costs_[costs_.size() - 1 - kWindow];
    if (!(before - summary.cost < kGain * before)) return ceres::SOLVER_CONTINUE;
    const Held on = OnBounds(setup_, moving_);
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
  const Setup& setup_;
  const Parameters& moving_;
  const Held& fixed_;
  std::vector<double> costs_;
  bool creeping_ = false;
};
}  // namespace

Solves::Solves(const Setup& setup, const FitDescription& description)
    : setup_(setup),
      boltzmannEvPerK_(description.boltzmannEvPerK),
      limit_(description.cancelRequested.get(), &modelValues_, description.maxModelValues),
      // The normal equations of a few tens of parameters: a fifth of the
      // instructions of the QR of the whole Jacobian, the same iterations
      // and results on every shipped curve.
      options_(FitSolverOptions(description.maxIterations, ceres::DENSE_NORMAL_CHOLESKY, &limit_)) {
  // No projected line search after each step (Ceres runs one when there are
  // bounds): it evaluated the curve once more per iteration, and the staged
  // holds below keep steps off the bounds better (Refglow007 and 008 reach
  // the hand-started fits' FOM without it).
  options_.max_num_line_search_step_size_iterations = 0;
  pointJobs_ = std::max(1u, description.jobs);
  remember_ = description.reuseRepeatedSolves;
}

namespace {
// A trial stops once its last stage gained less than a quarter of what it
// still lacks to get below its ceiling.
constexpr double kStagesToCeiling = 4.0;

// Whether the staged solve goes on after a stage (or the free start) that
// left it at `cost`, the stage before at `before`: what the solve's own
// state and its arguments say, without the count of the work.
bool GoesOn(ceres::TerminationType termination, int used, int allowed, bool hopeless,
            double before, double cost, double gain, double ceiling) {
  const bool outOfReach =
      std::isfinite(ceiling) && cost - ceiling > kStagesToCeiling * (before - cost);
  return termination == ceres::NO_CONVERGENCE && used < allowed && !hopeless &&
         !(before - cost < gain * before) && !outOfReach;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

bool SameBits(const Parameters& a, const Parameters& b) {
  if (a.peaks.size() != b.peaks.size() || !SameBits(a.background, b.background)) return false;
  for (std::size_t k = 0; k < a.peaks.size(); ++k) {
    if (!SameBits(a.peaks[k], b.peaks[k])) return false;
  }
  return true;
}
}  // namespace

bool Solves::Remembered::Matches(const Setup& setup, const Parameters& from) const {
  return model == setup.backgroundModel && loss == setup.shape.loss &&
         scale == setup.shape.scale && SameBits(start, from);
}

std::optional<Solves::Outcome> Solves::Replay(Parameters& params, double rival,
                                              bool intermediate, double ceiling) {
  const auto found = std::find_if(remembered_.begin(), remembered_.end(),
                                  [&](const Remembered& r) { return r.Matches(setup_, params); });
  if (found == remembered_.end()) return std::nullopt;
  const std::vector<Stage>& stages = found->stages;
  const bool hopeless = stages.front().cost > kHopeless * rival;
  const double gain = intermediate ? kIntermediateGain : 0.0;
  double before = HUGE_VAL;
  for (std::size_t j = 0; j < stages.size(); ++j) {
    const Stage& stage = stages[j];
    if (GoesOn(stage.termination, stage.used, options_.max_num_iterations, hopeless, before,
               stage.cost, gain, ceiling)) {
      // The remembered solve stopped here for a reason of its own (its
      // rival, ceiling or gain, or the work): this one has to go on.
      if (j + 1 == stages.size()) return std::nullopt;
      before = stage.cost;
      continue;
    }
    params = stage.params;
    Outcome outcome;
    outcome.usable = stage.usable && std::isfinite(stage.cost) && !Cancelled();
    outcome.cost = outcome.usable ? stage.cost : HUGE_VAL;
    outcome.converged = stage.termination == ceres::CONVERGENCE;
    outcome.iterations = stage.used;
    outcome.firstCost = stages.front().cost;
    return outcome;
  }
  return std::nullopt;
}

Solves::Outcome Solves::Run(Parameters& params, double rival, const Parameters* home,
                            bool intermediate, double ceiling) {
  Outcome outcome;
  if (Stopped() || params.peaks.empty()) return outcome;
  // The search asks for some solves twice (a count grown back, then counted
  // on from the same fit): the same start, background, loss and stops give
  // the same bits, so the solve is taken from where it ran before.
  const bool remember = remember_ && home == nullptr;
  if (remember) {
    if (std::optional<Outcome> replayed = Replay(params, rival, intermediate, ceiling))
      return *replayed;
  }
  Remembered record;
  if (remember) {
    record.start = params;
    record.model = setup_.backgroundModel;
    record.loss = setup_.shape.loss;
    record.scale = setup_.shape.scale;
  }
  constexpr int kFreeIterations = 50;
  constexpr int kStageIterations = 15;
  const int allowed = options_.max_num_iterations;
  std::optional<HomeCallback> back;
  ceres::Solver::Options options = options_;
  // An escape move only has to show whether it leads somewhere deeper;
  // the tail of its convergence is left to a polish of the winner.
  outcome.loose = home != nullptr;
  if (outcome.loose) options.function_tolerance = kMoveFunctionTolerance;
  if (home) {
    back.emplace(setup_, params, *home, boltzmannEvPerK_);
    options.callbacks.push_back(&*back);
    options.update_state_every_iteration = true;
  }
  ceres::Solver::Options first = options;
  first.max_num_iterations = std::min(allowed, kFreeIterations);
  const Held fixed = ApplyFixed(setup_, params);
  CreepCallback creep(setup_, params, fixed);
  first.callbacks.push_back(&creep);
  first.update_state_every_iteration = true;  // the callback reads where params stands
  ceres::Solver::Summary summary = SolveOnce(first, params, AnyHeld(fixed) ? &fixed : nullptr);
  // Ended for creeping: not converged, the stages go on from here.
  if (creep.creeping()) summary.termination_type = ceres::NO_CONVERGENCE;
  int used = static_cast<int>(summary.iterations.size()) - 1;
  const auto note = [&] {
    if (remember) {
      record.stages.push_back({params, summary.final_cost, summary.termination_type,
                               summary.IsSolutionUsable(), used});
    }
  };
  note();
  outcome.firstCost = summary.final_cost;
  const bool hopeless = summary.final_cost > kHopeless * rival;
  const auto returned = [&] { return back && back->returned(); };
  // A fit on the way to more peaks only shows where the next one goes:
  // it ends once a stage gains less than kIntermediateGain of its cost
  // (Refglow008 --peaks 5: the four-peak fit crept 40 iterations for 1e-5).
  const double gain = intermediate ? kIntermediateGain : 0.0;
  double before = HUGE_VAL;
  while (GoesOn(summary.termination_type, used, allowed, hopeless, before, summary.final_cost,
                gain, ceiling) &&
         !Stopped() && !returned()) {
    before = summary.final_cost;
    Held held = OnBounds(setup_, params);
    for (std::size_t k = 0; k < fixed.size(); ++k) {
      held[k].insert(held[k].end(), fixed[k].begin(), fixed[k].end());
      std::sort(held[k].begin(), held[k].end());
      held[k].erase(std::unique(held[k].begin(), held[k].end()), held[k].end());
    }
    ceres::Solver::Options rest = options;
    rest.max_num_iterations = std::min(allowed - used, kStageIterations);
    summary = SolveOnce(rest, params, &held);
    used += static_cast<int>(summary.iterations.size()) - 1;
    note();
  }
  outcome.usable = summary.IsSolutionUsable() && std::isfinite(summary.final_cost) && !Cancelled();
  outcome.cost = outcome.usable ? summary.final_cost : HUGE_VAL;
  outcome.converged = summary.termination_type == ceres::CONVERGENCE;
  outcome.iterations = used;
  outcome.returned = returned();
  // A solve the cancel cut short is not what this start gives.
  if (remember && !Cancelled()) {
    if (remembered_.size() == kRemembered) remembered_.erase(remembered_.begin());
    remembered_.push_back(std::move(record));
  }
  return outcome;
}

ceres::Solver::Summary Solves::SolveOnce(const ceres::Solver::Options& options, Parameters& params,
                                         const Held* held) {
  auto problem = BuildProblem(setup_, params, &modelValues_, held, &memo_, pointJobs_);
  ceres::Solver::Summary summary;
  ceres::Solve(options, problem.get(), &summary);
  residualEvaluations_ += std::max(0, summary.num_residual_evaluations);
  jacobianEvaluations_ += std::max(0, summary.num_jacobian_evaluations);
  return summary;
}

void Solves::Absorb(const Solves& other) {
  modelValues_ += other.modelValues_ - other.startedAt_;  // whole numbers: exact
  residualEvaluations_ += other.residualEvaluations_;
  jacobianEvaluations_ += other.jacobianEvaluations_;
  // A slot the other did not fill keeps this one's newest point, as one
  // memo would have.
  CurveSumMemo merged = other.memo_;
  for (CurveSumMemo::Point& point : merged.points) {
    if (!point.valid) point = memo_.points[memo_.newest];
  }
  memo_ = std::move(merged);
}

Fitted Attempt(Solves& solves, Parameters start, double rival,
               const Parameters* home, bool intermediate,
               double ceiling) {
  Fitted fitted;
  fitted.start = start;
  fitted.params = std::move(start);
  fitted.outcome = solves.Run(fitted.params, rival, home, intermediate, ceiling);
  return fitted;
}

}  // namespace tsc::analysis::fit::detail
