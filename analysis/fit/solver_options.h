// SPDX-License-Identifier: GPL-3.0-or-later
// What every fit asks of Ceres: the same minimizer, tolerances and first
// step, and the same way to stop on a cancel or at the end of its work.
#pragma once

#include <ceres/iteration_callback.h>
#include <ceres/solver.h>

#include <atomic>

namespace tsc::analysis::fit {

// Ends the solver at its next iteration once another thread has asked to
// stop (a failure), or once the fit has used up its work (a result to use
// with care). Work is counted in model values, never timed.
class WorkLimit : public ceres::IterationCallback {
 public:
  // flag may be null (no cancel); used is read at each iteration.
  WorkLimit(const std::atomic<bool>* flag, const double* used, double limit)
      : flag_(flag), used_(used), limit_(limit) {}
  bool Cancelled() const { return flag_ && flag_->load(std::memory_order_relaxed); }
  bool OverBudget() const { return *used_ >= limit_; }
  ceres::CallbackReturnType operator()(const ceres::IterationSummary&) override;

 private:
  const std::atomic<bool>* flag_;
  const double* used_;
  double limit_;
};

// Levenberg-Marquardt, silent, on one thread (the same result on any
// machine), at most maxIterations, with the linear solver given and limit
// asked after every iteration.
ceres::Solver::Options FitSolverOptions(int maxIterations, ceres::LinearSolverType linearSolver,
                                        WorkLimit* limit);

}  // namespace tsc::analysis::fit
