// SPDX-License-Identifier: GPL-3.0-or-later
// The fit's solves: one start after another under one count of the work,
// each staged so that it does not creep along the bounds.
#pragma once

#include "analysis/fit/curve_sum_cost.h"
#include "analysis/fit/fit_description.h"
#include "analysis/fit/fit_setup.h"
#include "analysis/fit/solver_options.h"

#include <ceres/solver.h>

#include <cmath>
#include <optional>
#include <vector>

namespace tsc::analysis::fit::detail {

// How far a fit lies from another with the same number of peaks, peaks
// paired in order of Tm: the largest of each peak's moves in Tm (in peak
// widths, about kTm²/E), in height (of the curve's top), in energy
// (relative) and in order.
double Distance(const Setup& setup, const Parameters& fit, const Parameters& other,
                double boltzmannEvPerK);

// Runs the solver on one start after another, with one count of the work.
class Solves {
 public:
  Solves(const Setup& setup, const FitDescription& description);

  struct Outcome {
    bool usable = false;
    double cost = HUGE_VAL;  // ½ Σ residual², scaled
    bool converged = false;
    int iterations = 0;
    bool returned = false;  // came back to `home`, stopped short of it
    bool loose = false;     // stopped at kMoveFunctionTolerance
    double firstCost = HUGE_VAL;  // after the free start, as judged against `rival`
  };
  static constexpr double kMoveFunctionTolerance = 1e-7;
  static constexpr double kIntermediateGain = 1e-4;
  // A solve that after its free start costs this many times its rival stops.
  static constexpr double kHopeless = 3.0;

  // A bounded Levenberg–Marquardt step that runs into a bound is cut short
  // by the projection but judged by the uncut model, so the trust region
  // shrinks and the solver creeps along the bound for hundreds of
  // iterations (Refglow003: 500 iterations for the last 1.5 % of the cost).
  // So a solve that has not converged after its first iterations, or that
  // creeps with a parameter on a bound before, holds what sits on a bound
  // fixed and goes on in short stages, each holding what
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
  Outcome Run(Parameters& params, double rival = HUGE_VAL, const Parameters* home = nullptr,
              bool intermediate = false, double ceiling = -HUGE_VAL);

  bool Cancelled() const { return limit_.Cancelled(); }
  double boltzmannEvPerK() const { return boltzmannEvPerK_; }
  ceres::Solver::Summary SolveOnce(const ceres::Solver::Options& options, Parameters& params,
                                   const Held* held);
  bool OverBudget() const { return limit_.OverBudget(); }
  bool Stopped() const { return Cancelled() || OverBudget(); }
  double modelValues() const { return modelValues_; }
  // A second Solves that goes on from this one's count of the work (not
  // its memo, which only saves evaluations), for a start on another thread.
  void ContinueFrom(const Solves& other) { modelValues_ = startedAt_ = other.modelValues_; }
  // Takes the work, evaluations and memo of `other`, which went on from
  // this one's count, as if its solves had run here.
  void Absorb(const Solves& other);
  double startedAt() const { return startedAt_; }
  // Threads for a long curve's points (the description's jobs; 1 where the
  // solves themselves already run side by side).
  void SetPointJobs(unsigned jobs) { pointJobs_ = jobs; }
  int residualEvaluations() const { return residualEvaluations_; }
  int jacobianEvaluations() const { return jacobianEvaluations_; }
  // Whether Run takes a solve it has run before from where it ran (on by
  // default; off where solves run side by side and one after another
  // alike, so that the count of evaluations does not depend on which).
  void Remember(bool on) { remember_ = on; }
  bool remembers() const { return remember_; }
  // What is remembered holds for the setup's data and weights as they are:
  // whoever changes the weights forgets it.
  void Forget() { remembered_.clear(); }

 private:
  // A solve as it ran: where the free start and each stage left it.
  struct Stage {
    Parameters params;
    double cost;
    ceres::TerminationType termination;
    bool usable;
    int used;  // iterations so far
  };
  struct Remembered {
    Parameters start;
    const BackgroundModel* model;
    LossKind loss;
    double scale;
    std::vector<Stage> stages;
    bool Matches(const Setup& setup, const Parameters& from) const;
  };
  static constexpr std::size_t kRemembered = 16;
  // The outcome a remembered solve from `params` gives with these stops,
  // where it ran far enough to tell; params set to where it ends.
  std::optional<Outcome> Replay(Parameters& params, double rival, bool intermediate,
                                double ceiling);

  const Setup& setup_;
  double boltzmannEvPerK_;
  double modelValues_ = 0.0;
  double startedAt_ = 0.0;  // modelValues_ taken over by ContinueFrom
  unsigned pointJobs_ = 1;
  WorkLimit limit_;
  ceres::Solver::Options options_;
  CurveSumMemo memo_;  // where the last solve stopped is where the next starts
  int residualEvaluations_ = 0;
  int jacobianEvaluations_ = 0;
  bool remember_ = true;
  std::vector<Remembered> remembered_;  // oldest first
};

struct Fitted {
  Parameters start;  // where the solve that gave params began
  Parameters params;
  Solves::Outcome outcome;
};

Fitted Attempt(Solves& solves, Parameters start, double rival = HUGE_VAL,
               const Parameters* home = nullptr, bool intermediate = false,
               double ceiling = -HUGE_VAL);

}  // namespace tsc::analysis::fit::detail
