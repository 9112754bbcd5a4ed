// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/shaped_residuals.h"

#include <algorithm>
#include <cmath>

namespace tsc::analysis::fit {

std::vector<double> PoissonWeights(const std::vector<double>& data, double top) {
  // The 1e-300 keeps the division below finite when top is 0. With y above the floor, a point at a
  // quarter of top weighs √4 = 2; zero and negative readings get the floor's weight.
  const double floor = std::max(kPoissonFloorShare * top, 1e-300);
  std::vector<double> weights;
  weights.reserve(data.size());
  for (double y : data) weights.push_back(std::sqrt(top / std::max(y, floor)));
  return weights;
}

double PoissonEffectivePoints(const std::vector<double>& model, double top) {
  const double floor = std::max(kPoissonFloorShare * top, 1e-300);
  double points = 0.0;
  // Negative model values count 0, and the floor has to match the one in PoissonWeights for the
  // count to fit those weights.
  for (double m : model) points += std::clamp(m / floor, 0.0, 1.0);
  return points;
}

double RobustNoiseSigma(const std::vector<double>& data, const std::vector<double>& weights) {
  if (data.size() < 3) return 0.0;
  std::vector<double> second;
  // The end points have no second difference, so n points give n − 2 values, each weighted by its
  // middle point.
  for (std::size_t i = 1; i + 1 < data.size(); ++i) {
    const double w = weights.empty() ? 1.0 : weights[i];
    second.push_back(std::fabs(w * (data[i - 1] - 2.0 * data[i] + data[i + 1])));
  }
  const auto middle = second.begin() + static_cast<std::ptrdiff_t>(second.size() / 2);
  std::nth_element(second.begin(), middle, second.end());
  // Median |d| = 0.6745·σ_d for Gaussian noise, and σ_d² = 6σ².
  return *middle / (0.6744897501960817 * std::sqrt(6.0));
}

double LossOf(const ResidualShape& shape, double r) {
  const double s = r * r;
  const double a2 = shape.scale * shape.scale;
  switch (shape.loss) {
    case LossKind::kHuber:
    case LossKind::kAbsolute:
      // Both branches give a² at |r| = a, so the loss has no jump; with a = 1, r = 3 costs 2·3 − 1
      // = 5 instead of 9.
      return s <= a2 ? s : 2.0 * shape.scale * std::fabs(r) - a2;
    case LossKind::kCauchy:
      return a2 * std::log1p(s / a2);
    case LossKind::kLinear:
      break;
  }
  return s;
}

double ShapedSlope(const ResidualShape& shape, double r) {
  const double s = r * r;
  const double a2 = shape.scale * shape.scale;
  switch (shape.loss) {
    case LossKind::kHuber:
    case LossKind::kAbsolute:
      // √(2a|r| − a²) has slope a/√(2a|r| − a²) beyond the scale.
      return s <= a2 ? 1.0 : shape.scale / std::sqrt(LossOf(shape, r));
    case LossKind::kCauchy: {
      // ρ′(s)·|r|/√ρ(s), which tends to 1 as r → 0.
      if (s < 1e-12 * a2) return 1.0;
      return std::fabs(r) / ((1.0 + s / a2) * std::sqrt(LossOf(shape, r)));
    }
    case LossKind::kLinear:
      break;
  }
  return 1.0;
}

// Takes ownership of inner but keeps only a reference to shape, which must outlive this cost.
ShapedCost::ShapedCost(ceres::CostFunction* inner, const ResidualShape& shape, std::size_t first)
    : inner_(inner), shape_(shape), first_(first) {
  set_num_residuals(inner->num_residuals());
  *mutable_parameter_block_sizes() = inner->parameter_block_sizes();
}

bool ShapedCost::Evaluate(double const* const* parameters, double* residuals,
                          double** jacobians) const {
  if (!inner_->Evaluate(parameters, residuals, jacobians)) return false;
  const std::size_t n = static_cast<std::size_t>(num_residuals());
  const std::vector<int32_t>& sizes = parameter_block_sizes();
  for (std::size_t i = 0; i < n; ++i) {
    // Non-empty weights are indexed along the whole curve, so they must reach first_ + n.
    const double w = shape_.weights.empty() ? 1.0 : shape_.weights[first_ + i];
    const double r = w * residuals[i];
    double factor = w;
    if (shape_.loss == LossKind::kLinear) {
      residuals[i] = r;
    } else {
      // The root loses the sign, so it is copied back. Huber with a = 1, w = 2 and a raw residual
      // of 1.5: r = 3, the result is √5 ≈ 2.236 and factor is 2/√5 ≈ 0.894.
      residuals[i] = std::copysign(std::sqrt(LossOf(shape_, r)), r);
      factor *= ShapedSlope(shape_, r);
    }
    if (jacobians == nullptr) continue;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      // Ceres passes null for a block whose derivatives it does not need.
      if (jacobians[k] == nullptr) continue;
      const std::size_t m = static_cast<std::size_t>(sizes[k]);
      // Jacobians are row-major, so residual i owns m consecutive entries, scaled by weight times
      // slope (chain rule).
      for (std::size_t j = 0; j < m; ++j) jacobians[k][i * m + j] *= factor;
    }
  }
  return true;
}

}  // namespace tsc::analysis::fit
