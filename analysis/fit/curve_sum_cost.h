// SPDX-License-Identifier: GPL-3.0-or-later
// The residuals of a fit: the sum of all terms (peaks and background) minus
// the data, at every point, as one Ceres cost function with one parameter
// block per term.
#pragma once

#include "analysis/fit/curve_term.h"

#include <ceres/cost_function.h>

#include <utility>
#include <vector>

namespace tsc::analysis::fit {

// The last two points evaluated, with their residuals, and the slopes of
// one of them. A fit that runs one solve after another on the same curve
// shares one, so that a solve's first request (the point where the last
// stopped) costs a copy. One copy of the slopes is enough: the solver asks
// for a trial point's values and, when it takes the step, for the same
// point's slopes; a request for slopes at a point not held is written
// straight into the solver's buffer.
struct CurveSumMemo {
  struct Point {
    bool valid = false;
    std::vector<double> parameters;
    std::vector<int> sizes;  // the terms' parameter counts
    std::vector<double> residuals;
  };
  Point points[2];
  int newest = 0;
  int slopesOf = -1;  // the point whose slopes are held, -1 none
  std::vector<std::vector<double>> slopes;  // per term, points × parameters
};

class CurveSumCost final : public ceres::CostFunction {
 public:
  // The terms and vectors must outlive the cost function. When modelValues
  // is given, each evaluation adds points × the terms' value costs to it
  // (the fit's work limit).
  // A memo, when given, must belong to the same points, data and terms.
  // From kParallelPoints points on, the points are evaluated in blocks on up
  // to `jobs` threads; every point's value and slopes are its own and its
  // terms are summed in their order, so the result is the same to the bit.
  // A lean cost (see Lean) keeps no slopes: its values come without them
  // and its slopes are written straight into the solver's buffer when asked
  // for, so that the fit holds one copy of them (the solver's); it covers
  // the `count` points from `first` (all when count is 0), see
  // LeanRanges, and evaluates them in blocks on up to `jobs` threads.
  CurveSumCost(const std::vector<double>& temperaturesK, const std::vector<double>& data,
               const std::vector<const CurveTerm*>& terms, double* modelValues = nullptr,
               CurveSumMemo* memo = nullptr, unsigned jobs = 1, bool lean = false,
               std::size_t first = 0, std::size_t count = 0);

  static constexpr std::size_t kParallelPoints = 65536;
  static constexpr std::size_t kBlockPoints = 16384;
  // A fit of more points × parameters than this goes lean: one copy of the
  // slopes (the solver's Jacobian) instead of three, a fifth more time on
  // one thread (the slopes of a step taken are worked out again). Below, it
  // keeps one point's slopes and is faster.
  static constexpr double kLeanEntries = 12e6;
  static bool Lean(std::size_t points, int parameters) {
    return static_cast<double>(points) * parameters > kLeanEntries;
  }
  // A lean fit is given to the solver in residual blocks of this many
  // points, so that the solver's scratch for one block's slopes stays small
  // (its dense Jacobian is the one full copy). Fixed, so that the sums over
  // the blocks, and so the results, are the same for any number of threads.
  static constexpr std::size_t kResidualBlockPoints = 16 * kBlockPoints;
  // The (first, count) of each residual block of a lean fit of n points:
  // blocks of kResidualBlockPoints, the last shorter.
  static std::vector<std::pair<std::size_t, std::size_t>> LeanRanges(std::size_t n);

  bool Evaluate(double const* const* parameters, double* residuals,
                double** jacobians) const override;

 private:
  // The memo's slot holding the values at key_ for these terms and `points`
  // residuals (newest first), or -1.
  int HeldSlot(std::size_t points) const;
  // The memo's older slot made ready for the values at key_ (`points`
  // residuals, not yet valid, its slopes no longer held), their evaluation
  // counted in the work limit.
  int ClaimSlot(std::size_t points) const;
  bool EvaluateLean(double const* const* parameters, double* residuals,
                    double** jacobians) const;

  const std::vector<double>& temperaturesK_;
  const std::vector<double>& data_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  bool lean_ = false;
  const std::vector<const CurveTerm*> terms_;
  double* modelValues_;
  mutable std::vector<double> scratch_;  // one term's values; the solver runs on one thread
  // Every evaluation of a cost that is not lean works out the slopes too and keeps
  // them with the point: the solver asks for a trial point's values and,
  // when it takes the step, for the same point's slopes, which then cost a
  // copy.
  mutable CurveSumMemo ownMemo_;
  CurveSumMemo* memo_;
  mutable std::vector<double> key_;  // the parameters asked for, in one row
  unsigned jobs_ = 1;
  std::vector<std::vector<double>> blocks_;  // the temperatures in blocks, when on threads
  mutable std::vector<std::vector<double>> blockValues_;  // a lean cost's, per block
};

}  // namespace tsc::analysis::fit
