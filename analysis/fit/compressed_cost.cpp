// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/compressed_cost.h"

#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace tsc::analysis::fit {

// Stands between the solver and the wrapped cost function, passing on its parameter blocks but
// announcing p + 1 residuals. Evaluate runs the inner function into work buffers, forms the Gram
// matrix and gradient, and has Factor reduce them to the small Jacobian and residuals the solver
// sees. The buffers are mutable members reused between calls, so one object can serve one Evaluate
// at a time.
CompressedCost::CompressedCost(ceres::CostFunction* inner) : inner_(inner) {
  points_ = inner_->num_residuals();
  for (const int size : inner_->parameter_block_sizes()) {
    mutable_parameter_block_sizes()->push_back(size);
    parameters_ += size;
  }
  set_num_residuals(parameters_ + 1);
  residuals_.resize(static_cast<std::size_t>(points_));
}

// Overwrites a with its working factor, so the caller must not need the matrix afterwards. For A =
// [4 2; 2 4], g = (2, 4) and s = 5, the scaled off-diagonal is 0.5, F becomes [2 1; 0 1.732], r̃
// is (1, 1.732), and ρ = √(5 − 4) = 1.
double CompressedCost::Factor(int p, std::vector<double>& a, const std::vector<double>& g,
                              double s, double* f, double* rTilde) {
  const std::size_t n = static_cast<std::size_t>(p);
  const auto at = [&](std::size_t i, std::size_t j) -> double& { return a[i * n + j]; };
  std::vector<double> root(n);
  for (std::size_t i = 0; i < n; ++i) root[i] = at(i, i) > 0.0 ? std::sqrt(at(i, i)) : 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      at(i, j) = root[i] > 0.0 && root[j] > 0.0 ? at(i, j) / (root[i] * root[j]) : 0.0;
    }
  }
  // The scaled matrix has a unit diagonal: what is left of a column after
  // the others is its squared sine against them, and below this it is
  // rounding (LAPACK's dpstrf takes the same).
  const double tolerance = static_cast<double>(p) * std::numeric_limits<double>::epsilon();
  // order[k] is the original column now at position k; it is needed to undo the pivoting when F is
  // written.
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::size_t rank = 0;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t best = k;
    for (std::size_t j = k + 1; j < n; ++j) {
      if (at(j, j) > at(best, best)) best = j;
    }
    // Written as a negated comparison so that a NaN pivot also ends the loop. As the largest
    // remaining diagonal is tested, the columns left over are all dropped together.
    if (!(at(best, best) > tolerance)) break;
    if (best != k) {
      // Whole rows are swapped, including the finished factor entries left of column k, so these
      // stay with their column.
      for (std::size_t j = 0; j < n; ++j) std::swap(at(k, j), at(best, j));
      for (std::size_t i = 0; i < n; ++i) std::swap(at(i, k), at(i, best));
      std::swap(order[k], order[best]);
    }
    const double pivot = std::sqrt(at(k, k));
    at(k, k) = pivot;
    for (std::size_t i = k + 1; i < n; ++i) at(i, k) /= pivot;
    for (std::size_t j = k + 1; j < n; ++j) {
      for (std::size_t i = j; i < n; ++i) {
        at(i, j) -= at(i, k) * at(j, k);
        // Mirrored because later swaps move full rows and columns and need both triangles current.
        at(j, i) = at(i, j);
      }
    }
    ++rank;
  }
  std::fill(f, f + n * n, 0.0);
  double kept = 0.0;
  for (std::size_t k = 0; k < rank; ++k) {
    // Column k of the factor becomes row k of F, put back in the original column order and with
    // the scaling undone. The lines below solve for r̃ by forward substitution in the pivoted
    // order.
    for (std::size_t i = k; i < n; ++i) f[k * n + order[i]] = at(i, k) * root[order[i]];
    double rest = g[order[k]] / root[order[k]];
    for (std::size_t j = 0; j < k; ++j) rest -= at(k, j) * rTilde[j];
    rTilde[k] = rest / at(k, k);
    kept += rTilde[k] * rTilde[k];
  }
  for (std::size_t k = rank; k < n; ++k) rTilde[k] = 0.0;
  // Rounding can make the kept part slightly larger than s when the residuals lie almost wholly in
  // the Jacobian's span; the clamp avoids the root of a negative number.
  return std::sqrt(std::max(0.0, s - kept));
}

bool CompressedCost::Evaluate(double const* const* parameters, double* residuals,
                              double** jacobians) const {
  const std::size_t n = static_cast<std::size_t>(points_);
  const std::size_t p = static_cast<std::size_t>(parameters_);
  const std::vector<int>& sizes = parameter_block_sizes();
  const bool wanted = jacobians != nullptr &&
                      std::any_of(jacobians, jacobians + sizes.size(),
                                  [](const double* block) { return block != nullptr; });
  // Without slopes there is nothing to factor: the norm alone carries the same sum of squares, so
  // the cost matches that of a call with Jacobians.
  if (!wanted) {
    if (!inner_->Evaluate(parameters, residuals_.data(), nullptr)) return false;
    std::fill(residuals, residuals + p, 0.0);
    residuals[p] = Eigen::Map<const Eigen::VectorXd>(residuals_.data(), points_).norm();
    return std::isfinite(residuals[p]);
  }
  // Every block's slopes, also of blocks held constant: F's columns of the
  // others then still give their part of JᵀJ (any columns of F give the
  // same block of FᵀF).
  if (slopes_.size() != sizes.size()) {
    slopes_.resize(sizes.size());
    slopePointers_.resize(sizes.size());
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      slopes_[k].resize(n * static_cast<std::size_t>(sizes[k]));
      slopePointers_[k] = slopes_[k].data();
    }
    jacobian_.resize(n * p);
  }
  if (!inner_->Evaluate(parameters, residuals_.data(), slopePointers_.data())) return false;
  // The inner function writes each block row by row, n × size; here the blocks are joined side by
  // side into one column-major matrix, as Eigen's default mapping expects.
  std::size_t column = 0;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    const std::size_t size = static_cast<std::size_t>(sizes[k]);
    const double* block = slopes_[k].data();
    for (std::size_t j = 0; j < size; ++j) {
      double* into = jacobian_.data() + (column + j) * n;
      for (std::size_t i = 0; i < n; ++i) into[i] = block[i * size + j];
    }
    column += size;
  }
  const Eigen::Map<const Eigen::MatrixXd> jacobian(jacobian_.data(), points_, parameters_);
  const Eigen::Map<const Eigen::VectorXd> r(residuals_.data(), points_);
  Eigen::MatrixXd gram = Eigen::MatrixXd::Zero(parameters_, parameters_);
  gram.selfadjointView<Eigen::Upper>().rankUpdate(jacobian.transpose());
  // rankUpdate filled the upper triangle alone, while Factor reads every entry. Being symmetric,
  // the column-major result can be copied as the row-major array Factor takes.
  gram.triangularView<Eigen::StrictlyLower>() = gram.transpose();
  gram_.assign(gram.data(), gram.data() + p * p);
  gradient_.resize(p);
  Eigen::Map<Eigen::VectorXd>(gradient_.data(), parameters_).noalias() = jacobian.transpose() * r;
  factor_.resize(p * p);
  const double rho = Factor(parameters_, gram_, gradient_, r.squaredNorm(), factor_.data(), residuals);
  residuals[p] = rho;
  // Returning false tells the solver that the evaluation failed at these parameters, instead of
  // handing it NaN or infinity.
  if (!std::all_of(residuals, residuals + p + 1, [](double v) { return std::isfinite(v); })) {
    return false;
  }
  column = 0;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    const std::size_t size = static_cast<std::size_t>(sizes[k]);
    // The solver passes null for a block whose slopes it does not want, but column must still
    // advance past it.
    if (jacobians[k] != nullptr) {
      double* out = jacobians[k];
      for (std::size_t row = 0; row < p; ++row) {
        for (std::size_t j = 0; j < size; ++j) out[row * size + j] = factor_[row * p + column + j];
      }
      std::fill(out + p * size, out + (p + 1) * size, 0.0);
    }
    column += size;
  }
  return true;
}

}  // namespace tsc::analysis::fit
