// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/curve_sum_cost.h"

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
  if (modelValues_) *modelValues_ += static_cast<double>(n) * static_cast<double>(terms_.size());
  for (std::size_t i = 0; i < n; ++i) residuals[i] = -data_[i];
  for (std::size_t k = 0; k < terms_.size(); ++k) {
    double* slopes = jacobians != nullptr ? jacobians[k] : nullptr;
    if (!terms_[k]->Evaluate(parameters[k], temperaturesK_, scratch_.data(), slopes)) {
      return false;
    }
    for (std::size_t i = 0; i < n; ++i) residuals[i] += scratch_[i];
  }
  return true;
}

}  // namespace tsc::analysis::fit
