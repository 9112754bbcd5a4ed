// SPDX-License-Identifier: GPL-3.0-or-later
// Ordinary least-squares straight line y = intercept + slope * x, with the
// standard errors and covariance of its two coefficients.
#pragma once

#include <cstddef>
#include <span>

namespace tsc::analysis {

struct LineFit {
  double slope = 0;
  double intercept = 0;
  // From the residuals; 0 when two points fix the line exactly.
  double slopeError = 0;
  double interceptError = 0;
  double covariance = 0;  // of slope and intercept
  std::size_t pointCount = 0;
};

// x and y of equal length, at least two points and not all at one x; the
// caller checks both.
LineFit FitLine(std::span<const double> x, std::span<const double> y);

// Weighted least squares, each point's weight proportional to 1/variance of
// its y (only their ratios matter: the errors come from the weighted
// residuals). Weights positive and finite; otherwise as FitLine.
LineFit FitWeightedLine(std::span<const double> x, std::span<const double> y,
                        std::span<const double> weights);

}  // namespace tsc::analysis
