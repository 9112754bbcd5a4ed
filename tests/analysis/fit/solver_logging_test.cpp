// SPDX-License-Identifier: GPL-3.0-or-later
// Ceres logs through glog to standard error, in English with a time stamp
// and the process id; once silenced, neither glog's own lines nor a solve
// that fails on its first evaluation write anything there. Standard error
// is caught in a memory file for the test's length.
#include "analysis/fit/solver_logging.h"

#include <ceres/ceres.h>
#include <glog/logging.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace tsc::analysis::fit {
namespace {

// A residual that cannot be evaluated at all: Ceres stops with "Residual
// and Jacobian evaluation failed".
struct NeverEvaluates final : ceres::SizedCostFunction<1, 1> {
  bool Evaluate(double const* const*, double*, double**) const override { return false; }
};

std::string StandardErrorOf(void (*work)()) {
  const int file = memfd_create("solver_logging_test", 0);
  EXPECT_GE(file, 0);
  std::fflush(stderr);
  const int saved = dup(2);
  dup2(file, 2);
  work();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  char buffer[4096];
  lseek(file, 0, SEEK_SET);
  for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  close(file);
  return text;
}

TEST(SolverLogging, NothingReachesStandardErrorOnceSilenced) {
  const std::string written = StandardErrorOf([] {
    SilenceSolverLogging();
    SilenceSolverLogging();  // again: harmless
    LOG(INFO) << "info line";
    LOG(WARNING) << "warning line";
    LOG(ERROR) << "error line";
    double x = 1.0;
    ceres::Problem problem;
    problem.AddResidualBlock(new NeverEvaluates, nullptr, &x);
    ceres::Solver::Options options;
    options.logging_type = ceres::PER_MINIMIZER_ITERATION;  // as loud as Ceres gets
    ceres::Solver::Summary summary;
    ceres::Solve(options, &problem, &summary);
    EXPECT_FALSE(summary.IsSolutionUsable());
  });
  EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace tsc::analysis::fit
