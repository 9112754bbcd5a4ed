// SPDX-License-Identifier: GPL-3.0-or-later
// The residuals of a fit: the sum of all terms (peaks and background) minus
// the data, at every point, as one Ceres cost function with one parameter
// block per term.
#pragma once

#include "analysis/fit/curve_term.h"

#include <ceres/cost_function.h>

#include <vector>

namespace tsc::analysis::fit {

// The last two points evaluated, with residuals and slopes. A fit that
// runs one solve after another on the same curve shares one, so that a
// solve's first request (the point where the last stopped) costs a copy.
struct CurveSumMemo {
  struct Point {
    bool valid = false;
    std::vector<double> parameters;
    std::vector<double> residuals;
    std::vector<std::vector<double>> slopes;  // per term, points × parameters
  };
  Point points[2];
  int newest = 0;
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
  CurveSumCost(const std::vector<double>& temperaturesK, const std::vector<double>& data,
               const std::vector<const CurveTerm*>& terms, double* modelValues = nullptr,
               CurveSumMemo* memo = nullptr, unsigned jobs = 1);

  static constexpr std::size_t kParallelPoints = 65536;
  static constexpr std::size_t kBlockPoints = 16384;

  bool Evaluate(double const* const* parameters, double* residuals,
                double** jacobians) const override;

 private:
  const std::vector<double>& temperaturesK_;
  const std::vector<double>& data_;
  const std::vector<const CurveTerm*> terms_;
  double* modelValues_;
  mutable std::vector<double> scratch_;  // one term's values; the solver runs on one thread
  // Every evaluation works out the slopes too and keeps them with the point:
  // the solver asks for a trial point's values and, when it takes the step,
  // for the same point's slopes, which then cost a copy.
  mutable CurveSumMemo ownMemo_;
  CurveSumMemo* memo_;
  mutable std::vector<double> key_;  // the parameters asked for, in one row
  unsigned jobs_ = 1;
  std::vector<std::vector<double>> blocks_;  // the temperatures in blocks, when on threads
};

}  // namespace tsc::analysis::fit
