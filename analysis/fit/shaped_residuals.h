// SPDX-License-Identifier: GPL-3.0-or-later
// Weights and robust losses on the residuals of a fit, point by point. Each
// residual r (already weighted) becomes sign(r)·√ρ(r²), its Jacobian row
// scaled by the slope of that map, so the solver's ½Σ of squares is exactly
// ½Σρ(r_i²) with ρ applied to every point, and the cost stays one block with
// one evaluation of the curve (a Ceres loss on that block would apply ρ to
// the sum of all squares instead).
#pragma once

#include "analysis/fit/fit_settings.h"

#include <ceres/cost_function.h>

#include <memory>
#include <vector>

namespace tsc::analysis::fit {

struct ResidualShape {
  std::vector<double> weights;  // per point; empty: all 1
  LossKind loss = LossKind::kLinear;
  double scale = 1.0;  // of the loss, in units of the weighted residual
  bool Active() const { return !weights.empty() || loss != LossKind::kLinear; }
};

// Poisson weights 1/√max(y, floor) of data whose top is `top`, normalised so
// that a point at the top weighs 1.
std::vector<double> PoissonWeights(const std::vector<double>& data, double top);

// The points that carry the residual variance under Poisson weights: a point
// whose model m lies below the floor f has weighted residuals of variance
// m/f of the others', so it counts as m/f of a point (Σ min(1, m/f)).
// Dividing the weighted sum of squares by this (less the parameters) and
// not by n keeps the noise of a curve with long empty tails from being
// underestimated.
double PoissonEffectivePoints(const std::vector<double>& model, double top);

// The noise standard deviation of weighted data from the median of their
// second differences (outliers barely move it), 0 for fewer than 3 points.
double RobustNoiseSigma(const std::vector<double>& data, const std::vector<double>& weights);

// ρ(r²) and the slope of sign(r)·√ρ(r²) at r, for the shape's loss.
double LossOf(const ResidualShape& shape, double r);
double ShapedSlope(const ResidualShape& shape, double r);

// Wraps the cost `inner` (taken over) to shape its residuals, the points
// from `first` of the curve.
class ShapedCost final : public ceres::CostFunction {
 public:
  ShapedCost(ceres::CostFunction* inner, const ResidualShape& shape, std::size_t first = 0);
  bool Evaluate(double const* const* parameters, double* residuals,
                double** jacobians) const override;

 private:
  std::unique_ptr<ceres::CostFunction> inner_;
  const ResidualShape& shape_;
  std::size_t first_ = 0;
};

}  // namespace tsc::analysis::fit
