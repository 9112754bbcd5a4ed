// SPDX-License-Identifier: GPL-3.0-or-later
// The sums behind a fitted curve's figures of merit, taken on the data
// scaled to a top of 1 so that squares of large signals cannot overflow.
#pragma once

#include <vector>

namespace tsc::analysis::fit {

struct ResidualSums {
  double absolute = 0.0;  // Σ|y − ŷ|
  double fitted = 0.0;    // Σŷ
  double squared = 0.0;   // Σ(y − ŷ)²
  double total = 0.0;     // Σ(y − ȳ)²
  // Σ|y − ŷ| / Σŷ · 100, the GLOCANIN figure of merit; 100 without a fit.
  double FomPercent() const { return fitted > 0.0 ? 100.0 * absolute / fitted : 100.0; }
};

// Appends data − fit (in the curve's units) to residual and sums the
// scaled residuals; scaled is data / scale.
ResidualSums SumResiduals(const std::vector<double>& data, const std::vector<double>& fit,
                          const std::vector<double>& scaled, double scale,
                          std::vector<double>& residual);

}  // namespace tsc::analysis::fit
