// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/residual_sums.h"

#include <cmath>
#include <numeric>

namespace tsc::analysis::fit {

// Takes one pass for the mean of the scaled data and a second for the misfit and the spread about
// that mean. The loop runs over data's size, so fit and scaled need at least as many points.
ResidualSums SumResiduals(const std::vector<double>& data, const std::vector<double>& fit,
                          const std::vector<double>& scaled, double scale,
                          std::vector<double>& residual) {
  ResidualSums sums;
  const double mean =
      std::accumulate(scaled.begin(), scaled.end(), 0.0) / static_cast<double>(scaled.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    residual.push_back(data[i] - fit[i]);
    // back() is the entry just pushed, so entries already in residual don't matter.
    const double r = residual.back() / scale;
    sums.absolute += std::fabs(r);
    sums.fitted += fit[i] / scale;
    sums.squared += r * r;
    sums.total += (scaled[i] - mean) * (scaled[i] - mean);
  }
  return sums;
}

}  // namespace tsc::analysis::fit
