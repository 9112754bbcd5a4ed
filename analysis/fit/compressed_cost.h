// SPDX-License-Identifier: GPL-3.0-or-later
// A curve's n residuals handed to the solver as p + 1 numbers with the same
// normal equations. From the Gram matrix of [J r] (J the n × p Jacobian, r
// the residuals), M = [J r]ᵀ[J r] = R̃ᵀR̃ with R̃ = [F r̃; 0 ρ], the cost
// function returns the residuals (r̃, ρ) and the Jacobian F plus a zero row:
// FᵀF = JᵀJ, Fᵀr̃ = Jᵀr and |r̃|² + ρ² = |r|², so Levenberg–Marquardt takes
// the same steps (its Jacobian scaling uses column norms, also equal) and
// the cost is the same, while the solver's copies, checks, scaling and
// products over the dense n × p Jacobian shrink to (p + 1) × p.
// A value-only request returns (0, …, 0, |r|).
#pragma once

#include <ceres/cost_function.h>

#include <memory>
#include <vector>

namespace tsc::analysis::fit {

class CompressedCost final : public ceres::CostFunction {
 public:
  // Wraps `inner` (taken over), whose residuals it compresses.
  explicit CompressedCost(ceres::CostFunction* inner);
  bool Evaluate(double const* const* parameters, double* residuals,
                double** jacobians) const override;

  // The factor of a Gram matrix: for A (p × p, row-major, symmetric
  // positive semidefinite), g (p) and s ≥ gᵀA⁺g, writes F (p × p,
  // row-major, rows beyond the rank zero) and r̃ (p) with FᵀF = A, Fᵀr̃ = g,
  // and returns ρ = √(s − |r̃|²). Pivoted Cholesky of A scaled to a unit
  // diagonal, so a column whose rest (after the others) is below rounding
  // of its own length, or is zero (a peak without area), adds no row.
  static double Factor(int p, std::vector<double>& a, const std::vector<double>& g, double s,
                       double* f, double* rTilde);

 private:
  std::unique_ptr<ceres::CostFunction> inner_;
  int points_ = 0;
  int parameters_ = 0;
  mutable std::vector<double> residuals_;  // the inner's, n
  mutable std::vector<std::vector<double>> slopes_;  // the inner's, per block n × size
  mutable std::vector<double*> slopePointers_;
  mutable std::vector<double> jacobian_;  // column-major n × p
  mutable std::vector<double> gram_, gradient_, factor_;
};

}  // namespace tsc::analysis::fit
