// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_covariance.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>

namespace tsc::analysis::fit {

// Builds the Jacobian of a sum of terms at a solution and inverts its normal matrix. Each term
// fills its own block of columns, row factors then scale the points, and held columns are left out
// before the inversion and put back as zeros after it. The inversion works on eigenvalues of the
// column-scaled matrix, which also tell whether it is singular. No noise variance is multiplied
// in.
std::optional<Eigen::MatrixXd> UnscaledCovariance(const std::vector<TermAt>& terms,
                                                  const std::vector<double>& temperaturesK,
                                                  const std::vector<std::vector<int>>* held,
                                                  const std::vector<double>* rowFactors) {
  const Eigen::Index n = static_cast<Eigen::Index>(temperaturesK.size());
  Eigen::Index p = 0;
  for (const TermAt& term : terms) p += term.term->ParameterCount();
  Eigen::MatrixXd jacobian(n, p);
  std::vector<double> values(temperaturesK.size());
  Eigen::Index column = 0;
  for (const TermAt& term : terms) {
    const int k = term.term->ParameterCount();
    std::vector<double> slopes(temperaturesK.size() * static_cast<std::size_t>(k));
    if (!term.term->Evaluate(term.parameters, temperaturesK, values.data(), slopes.data())) {
      return std::nullopt;
    }
    for (Eigen::Index i = 0; i < n; ++i) {
      // Slopes lie point by point: with k = 3, parameter 1 of point 2 is at 2 * 3 + 1 = 7.
      for (int j = 0; j < k; ++j) jacobian(i, column + j) = slopes[static_cast<std::size_t>(i * k + j)];
    }
    column += k;
  }
  if (rowFactors) {
    // Map reads n values without a length check, so rowFactors needs one per temperature.
    jacobian = Eigen::Map<const Eigen::VectorXd>(rowFactors->data(), n).asDiagonal() * jacobian;
  }
  if (held) {
    // Only the free columns take part; the fixed ones get zeros back.
    std::vector<Eigen::Index> free;
    Eigen::Index at = 0;
    for (std::size_t t = 0; t < terms.size(); ++t) {
      const int k = terms[t].term->ParameterCount();
      for (int j = 0; j < k; ++j) {
        // Terms past the end of `held` count as free. Two terms of three parameters with held
        // {{2}} leave columns 0, 1, 3, 4 and 5.
        const bool fixed = t < held->size() &&
                           std::find((*held)[t].begin(), (*held)[t].end(), j) != (*held)[t].end();
        if (!fixed) free.push_back(at + j);
      }
      at += k;
    }
    Eigen::MatrixXd reduced(n, static_cast<Eigen::Index>(free.size()));
    for (std::size_t j = 0; j < free.size(); ++j) {
      reduced.col(static_cast<Eigen::Index>(j)) = jacobian.col(free[j]);
    }
    // With nothing free the answer is all zeros, not "none"; the inversion below would read
    // lambda(0) of an empty vector.
    if (free.empty()) return Eigen::MatrixXd::Zero(p, p);
    const auto inner = CovarianceOfJacobian(reduced);
    if (!inner) return std::nullopt;
    Eigen::MatrixXd full = Eigen::MatrixXd::Zero(p, p);
    for (std::size_t a = 0; a < free.size(); ++a) {
      for (std::size_t b = 0; b < free.size(); ++b) {
        full(free[a], free[b]) = (*inner)(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(b));
      }
    }
    return full;
  }
  return CovarianceOfJacobian(jacobian);
}

std::optional<Eigen::MatrixXd> CovarianceOfJacobian(const Eigen::MatrixXd& jacobian) {
  const Eigen::Index p = jacobian.cols();
  const Eigen::MatrixXd normal = jacobian.transpose() * jacobian;
  Eigen::VectorXd scale(p);
  for (Eigen::Index j = 0; j < p; ++j) {
    // Written as a negation so that NaN is refused too; a zero diagonal means a parameter that
    // moves no point.
    if (!(normal(j, j) > 0.0) || !std::isfinite(normal(j, j))) return std::nullopt;
    scale(j) = 1.0 / std::sqrt(normal(j, j));
  }
  // The diagonal becomes 1, so the eigenvalue ratio no longer depends on the parameters' units.
  const Eigen::MatrixXd scaled = scale.asDiagonal() * normal * scale.asDiagonal();
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(scaled);
  if (eigen.info() != Eigen::Success) return std::nullopt;
  const Eigen::VectorXd lambda = eigen.eigenvalues();  // ascending
  // Two identical columns scale to [[1, 1], [1, 1]] with eigenvalues 0 and 2, and 0 > 2e-13 fails.
  // Slightly negative values from rounding fail as well.
  if (!(lambda(0) > 1e-13 * lambda(p - 1))) return std::nullopt;
  const Eigen::MatrixXd inverse =
      eigen.eigenvectors() * lambda.cwiseInverse().asDiagonal() * eigen.eigenvectors().transpose();
  // The same factors are applied again, not divided out: if S = D·N·D, then N⁻¹ = D·S⁻¹·D.
  return Eigen::MatrixXd(scale.asDiagonal() * inverse * scale.asDiagonal());
}

}  // namespace tsc::analysis::fit
