// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_covariance.h"

#include <Eigen/Eigenvalues>

#include <cmath>

namespace tsc::analysis::fit {

std::optional<Eigen::MatrixXd> UnscaledCovariance(const std::vector<TermAt>& terms,
                                                  const std::vector<double>& temperaturesK) {
  const Eigen::Index n = static_cast<Eigen::Index>(temperaturesK.size());
  Eigen::Index p = 0;
  for (const TermAt& t : terms) p += t.term->parameterCount();
  Eigen::MatrixXd jacobian(n, p);
  std::vector<double> values(temperaturesK.size());
  Eigen::Index column = 0;
  for (const TermAt& t : terms) {
    const int k = t.term->parameterCount();
    std::vector<double> slopes(temperaturesK.size() * static_cast<std::size_t>(k));
    if (!t.term->Evaluate(t.parameters, temperaturesK, values.data(), slopes.data())) {
      return std::nullopt;
    }
    for (Eigen::Index i = 0; i < n; ++i) {
      for (int j = 0; j < k; ++j) jacobian(i, column + j) = slopes[static_cast<std::size_t>(i * k + j)];
    }
    column += k;
  }
  const Eigen::MatrixXd normal = jacobian.transpose() * jacobian;
  Eigen::VectorXd scale(p);
  for (Eigen::Index j = 0; j < p; ++j) {
    if (!(normal(j, j) > 0.0) || !std::isfinite(normal(j, j))) return std::nullopt;
    scale(j) = 1.0 / std::sqrt(normal(j, j));
  }
  const Eigen::MatrixXd scaled = scale.asDiagonal() * normal * scale.asDiagonal();
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(scaled);
  if (eigen.info() != Eigen::Success) return std::nullopt;
  const Eigen::VectorXd lambda = eigen.eigenvalues();  // ascending
  if (!(lambda(0) > 1e-13 * lambda(p - 1))) return std::nullopt;
  const Eigen::MatrixXd inverse =
      eigen.eigenvectors() * lambda.cwiseInverse().asDiagonal() * eigen.eigenvectors().transpose();
  return Eigen::MatrixXd(scale.asDiagonal() * inverse * scale.asDiagonal());
}

}  // namespace tsc::analysis::fit
