// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/curve_sum_cost.h"

#include <algorithm>

namespace tsc::analysis::fit {

CurveSumCost::CurveSumCost(const std::vector<double>& temperaturesK,
                           const std::vector<double>& data,
                           const std::vector<const CurveTerm*>& terms, double* modelValues,
                           CurveSumMemo* memo)
    : temperaturesK_(temperaturesK),
      data_(data),
      terms_(terms),
      modelValues_(modelValues),
      scratch_(data.size()),
      memo_(memo ? memo : &ownMemo_) {
  set_num_residuals(static_cast<int>(data.size()));
  for (const CurveTerm* term : terms_) {
    mutable_parameter_block_sizes()->push_back(term->ParameterCount());
  }
}

bool CurveSumCost::Evaluate(double const* const* parameters, double* residuals,
                            double** jacobians) const {
  const std::size_t n = data_.size();
  key_.clear();
  for (std::size_t k = 0; k < terms_.size(); ++k) {
    const int size = terms_[k]->ParameterCount();
    key_.insert(key_.end(), parameters[k], parameters[k] + size);
  }
  CurveSumMemo& memo = *memo_;
  // Same parameters and the same terms (a point of another solve may have
  // as many parameters in other blocks).
  const auto holds = [&](const CurveSumMemo::Point& point) {
    if (!point.valid || point.parameters != key_ || point.slopes.size() != terms_.size()) {
      return false;
    }
    for (std::size_t k = 0; k < terms_.size(); ++k) {
      const std::size_t size = n * static_cast<std::size_t>(terms_[k]->ParameterCount());
      if (point.slopes[k].size() != size) return false;
    }
    return true;
  };
  int at = -1;
  for (int slot : {memo.newest, 1 - memo.newest}) {
    if (holds(memo.points[slot])) {
      at = slot;
      break;
    }
  }
  if (at < 0) {
    at = 1 - memo.newest;
    CurveSumMemo::Point& point = memo.points[at];
    point.valid = false;
    point.parameters = key_;
    point.slopes.resize(terms_.size());
    if (modelValues_) {
      double cost = 0.0;
      for (const CurveTerm* term : terms_) cost += term->ValueCost();
      *modelValues_ += static_cast<double>(n) * cost;
    }
    point.residuals.resize(n);
    for (std::size_t i = 0; i < n; ++i) point.residuals[i] = -data_[i];
    for (std::size_t k = 0; k < terms_.size(); ++k) {
      point.slopes[k].resize(n * static_cast<std::size_t>(terms_[k]->ParameterCount()));
      if (!terms_[k]->Evaluate(parameters[k], temperaturesK_, scratch_.data(),
                               point.slopes[k].data())) {
        return false;
      }
      for (std::size_t i = 0; i < n; ++i) point.residuals[i] += scratch_[i];
    }
    point.valid = true;
  }
  memo.newest = at;
  const CurveSumMemo::Point& point = memo.points[at];
  std::copy(point.residuals.begin(), point.residuals.end(), residuals);
  if (jacobians != nullptr) {
    for (std::size_t k = 0; k < terms_.size(); ++k) {
      if (jacobians[k] != nullptr) {
        std::copy(point.slopes[k].begin(), point.slopes[k].end(), jacobians[k]);
      }
    }
  }
  return true;
}

}  // namespace tsc::analysis::fit
