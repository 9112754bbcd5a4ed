// SPDX-License-Identifier: GPL-3.0-or-later
// The covariance (JᵀJ)⁻¹ of all fitted parameters at a solution, from the
// terms' own automatic slopes. Done here rather than with ceres::Covariance so
// that a rank-deficient fit (more peaks than the data can tell apart) comes
// back as "none" for the result to mark, without a log line on stderr.
#pragma once

#include "analysis/fit/curve_term.h"

#include <Eigen/Core>

#include <optional>
#include <vector>

namespace tsc::analysis::fit {

struct TermAt {
  const CurveTerm* term;
  const double* parameters;
};

// Parameters in the order of the terms; empty when JᵀJ is singular or nearly
// so (reciprocal condition below 1e-13 after scaling each column to 1).
// `held` (per term, indices into its block) are fixed parameters: their rows
// and columns come back 0. `rowFactors` (per point) scale the Jacobian's rows,
// as weights and losses scale the residuals.
std::optional<Eigen::MatrixXd> UnscaledCovariance(
    const std::vector<TermAt>& terms, const std::vector<double>& temperaturesK,
    const std::vector<std::vector<int>>* held = nullptr,
    const std::vector<double>* rowFactors = nullptr);

// (JᵀJ)⁻¹ of a Jacobian (points × parameters), under the same condition.
std::optional<Eigen::MatrixXd> CovarianceOfJacobian(const Eigen::MatrixXd& jacobian);

}  // namespace tsc::analysis::fit
