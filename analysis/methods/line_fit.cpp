// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/methods/line_fit.h"

#include <cmath>

namespace tsc::analysis {

// Fits straight lines by least squares in closed form, with equal weights or one weight per point.
// Both functions take the means, then the sums about them, which give the slope and an intercept
// that puts the line through the mean point. Beyond two points, another pass over the residuals
// yields the errors and covariance.
LineFit FitLine(std::span<const double> x, std::span<const double> y) {
  const std::size_t n = x.size();
  // Sums about the means: 1/T values differ only in their third digit, so
  // raw sums of squares would lose most of them.
  double meanX = 0, meanY = 0;
  for (std::size_t i = 0; i < n; ++i) {
    meanX += x[i];
    meanY += y[i];
  }
  meanX /= n;
  meanY /= n;
  double sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sxx += (x[i] - meanX) * (x[i] - meanX);
    sxy += (x[i] - meanX) * (y[i] - meanY);
  }
  LineFit fit;
  fit.pointCount = n;
  fit.slope = sxy / sxx;
  fit.intercept = meanY - fit.slope * meanX;
  if (n > 2) {
    double ssr = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double r = y[i] - (fit.intercept + fit.slope * x[i]);
      ssr += r * r;
    }
    // Two coefficients were taken from the data, so n - 2 residuals are free. For x = 0, 1, 2 and
    // y = 0, 1, 3 the slope is 1.5, ssr 1/6 and slopeError sqrt(1/12), about 0.29.
    const double variance = ssr / static_cast<double>(n - 2);
    fit.slopeError = std::sqrt(variance / sxx);
    fit.interceptError = std::sqrt(variance * (1.0 / n + meanX * meanX / sxx));
    // The line pivots about the mean point, so with positive meanX a steeper slope lowers the
    // intercept.
    fit.covariance = -meanX * variance / sxx;
  }
  return fit;
}

LineFit FitWeightedLine(std::span<const double> x, std::span<const double> y,
                        std::span<const double> weights) {
  const std::size_t n = x.size();
  double total = 0, meanX = 0, meanY = 0;
  for (std::size_t i = 0; i < n; ++i) {
    total += weights[i];
    meanX += weights[i] * x[i];
    meanY += weights[i] * y[i];
  }
  meanX /= total;
  meanY /= total;
  double sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sxx += weights[i] * (x[i] - meanX) * (x[i] - meanX);
    sxy += weights[i] * (x[i] - meanX) * (y[i] - meanY);
  }
  LineFit fit;
  fit.pointCount = n;
  fit.slope = sxy / sxx;
  fit.intercept = meanY - fit.slope * meanX;
  if (n > 2) {
    double ssr = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double r = y[i] - (fit.intercept + fit.slope * x[i]);
      ssr += weights[i] * r * r;
    }
    const double variance = ssr / static_cast<double>(n - 2);
    fit.slopeError = std::sqrt(variance / sxx);
    // The total weight replaces n. Scaling all weights by c scales variance, total and sxx alike,
    // so the errors stay unchanged.
    fit.interceptError = std::sqrt(variance * (1.0 / total + meanX * meanX / sxx));
    fit.covariance = -meanX * variance / sxx;
  }
  return fit;
}

}  // namespace tsc::analysis
