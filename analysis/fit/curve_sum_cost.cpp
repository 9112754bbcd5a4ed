// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/curve_sum_cost.h"

#include <algorithm>

namespace tsc::analysis::fit {

CurveSumCost::CurveSumCost(const std::vector<double>& temperaturesK,
                           const std::vector<double>& data,
                           const std::vector<const CurveTerm*>& terms, double* modelValues)
    : temperaturesK_(temperaturesK),
      data_(data),
      terms_(terms),
      modelValues_(modelValues),
      scratch_(data.size()) {
  set_num_residuals(static_cast<int>(data.size()));
  for (const CurveTerm* term : terms_) {
    mutable_parameter_block_sizes()->push_back(term->parameterCount());
    lastSlopes_.emplace_back(data.size() * static_cast<std::size_t>(term->parameterCount()));
  }
}

bool CurveSumCost::Evaluate(double const* const* parameters, double* residuals,
                            double** jacobians) const {
  const std::size_t n = data_.size();
  bool same = haveLast_;
  std::size_t at = 0;
  for (std::size_t k = 0; k < terms_.size(); ++k) {
    const std::size_t size = static_cast<std::size_t>(terms_[k]->parameterCount());
    if (lastParameters_.size() < at + size) lastParameters_.resize(at + size);
    for (std::size_t j = 0; j < size; ++j, ++at) {
      if (lastParameters_[at] != parameters[k][j]) same = false;
      lastParameters_[at] = parameters[k][j];
    }
  }
  if (!same) {
    haveLast_ = false;
    if (modelValues_) *modelValues_ += static_cast<double>(n) * static_cast<double>(terms_.size());
    lastResiduals_.resize(n);
    for (std::size_t i = 0; i < n; ++i) lastResiduals_[i] = -data_[i];
    for (std::size_t k = 0; k < terms_.size(); ++k) {
      if (!terms_[k]->Evaluate(parameters[k], temperaturesK_, scratch_.data(),
                               lastSlopes_[k].data())) {
        return false;
      }
      for (std::size_t i = 0; i < n; ++i) lastResiduals_[i] += scratch_[i];
    }
    haveLast_ = true;
  }
  std::copy(lastResiduals_.begin(), lastResiduals_.end(), residuals);
  if (jacobians != nullptr) {
    for (std::size_t k = 0; k < terms_.size(); ++k) {
      if (jacobians[k] != nullptr) {
        std::copy(lastSlopes_[k].begin(), lastSlopes_[k].end(), jacobians[k]);
      }
    }
  }
  return true;
}

}  // namespace tsc::analysis::fit
