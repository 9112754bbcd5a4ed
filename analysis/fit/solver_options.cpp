// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/solver_options.h"

namespace tsc::analysis::fit {

ceres::CallbackReturnType WorkLimit::operator()(const ceres::IterationSummary&) {
  if (Cancelled()) return ceres::SOLVER_ABORT;
  return OverBudget() ? ceres::SOLVER_TERMINATE_SUCCESSFULLY : ceres::SOLVER_CONTINUE;
}

ceres::Solver::Options FitSolverOptions(int maxIterations, ceres::LinearSolverType linearSolver,
                                        WorkLimit* limit) {
  ceres::Solver::Options options;
  options.minimizer_type = ceres::TRUST_REGION;
  options.trust_region_strategy_type = ceres::LEVENBERG_MARQUARDT;
  options.linear_solver_type = linearSolver;
  options.logging_type = ceres::SILENT;
  options.num_threads = 1;
  options.function_tolerance = 1e-10;
  options.gradient_tolerance = 1e-12;
  options.parameter_tolerance = 1e-10;
  options.max_num_iterations = maxIterations;
  // A cautious first step: the default (1e4) lets overlapping peaks swap
  // roles or run off on the first iteration (measured LiF curves reach a
  // FOM of 2 to 20 % instead of 1 to 2 %).
  options.initial_trust_region_radius = 10.0;
  options.callbacks.push_back(limit);
  return options;
}

}  // namespace tsc::analysis::fit
