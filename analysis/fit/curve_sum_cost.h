// SPDX-License-Identifier: GPL-3.0-or-later
// The residuals of a fit: the sum of all terms (peaks and background) minus
// the data, at every point, as one Ceres cost function with one parameter
// block per term.
#pragma once

#include "analysis/fit/curve_term.h"

#include <ceres/cost_function.h>

#include <vector>

namespace tsc::analysis::fit {

class CurveSumCost final : public ceres::CostFunction {
 public:
  // The terms and vectors must outlive the cost function. When modelValues
  // is given, each evaluation adds points × terms to it (the fit's work limit).
  CurveSumCost(const std::vector<double>& temperaturesK, const std::vector<double>& data,
               const std::vector<const CurveTerm*>& terms, double* modelValues = nullptr);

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
  mutable std::vector<double> lastParameters_;
  mutable std::vector<double> lastResiduals_;
  mutable bool haveLast_ = false;
  mutable std::vector<std::vector<double>> lastSlopes_;  // per term, points × parameters
};

}  // namespace tsc::analysis::fit
