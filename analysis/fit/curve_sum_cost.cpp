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
  }
}

bool CurveSumCost::Evaluate(double const* const* parameters, double* residuals,
                            double** jacobians) const {
  const std::size_t n = data_.size();
  std::size_t at = 0;
  bool same = !lastResiduals_.empty();
  for (std::size_t k = 0; k < terms_.size(); ++k) {
    const std::size_t size = static_cast<std::size_t>(terms_[k]->parameterCount());
    if (lastParameters_.size() < at + size) lastParameters_.resize(at + size);
    for (std::size_t j = 0; j < size; ++j, ++at) {
      if (lastParameters_[at] != parameters[k][j]) same = false;
      lastParameters_[at] = parameters[k][j];
    }
  }
  if (same && jacobians == nullptr) {
    std::copy(lastResiduals_.begin(), lastResiduals_.end(), residuals);
    return true;
  }
  lastResiduals_.clear();
  if (modelValues_) *modelValues_ += static_cast<double>(n) * static_cast<double>(terms_.size());
  for (std::size_t i = 0; i < n; ++i) residuals[i] = -data_[i];
  for (std::size_t k = 0; k < terms_.size(); ++k) {
    double* slopes = jacobians != nullptr ? jacobians[k] : nullptr;
    if (!terms_[k]->Evaluate(parameters[k], temperaturesK_, scratch_.data(), slopes)) {
      return false;
    }
    for (std::size_t i = 0; i < n; ++i) residuals[i] += scratch_[i];
  }
  lastResiduals_.assign(residuals, residuals + n);
  return true;
}

}  // namespace tsc::analysis::fit
