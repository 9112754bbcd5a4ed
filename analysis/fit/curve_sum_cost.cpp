// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/curve_sum_cost.h"

#include <algorithm>

#include "analysis/common/parallel_for.h"

namespace tsc::analysis::fit {

CurveSumCost::CurveSumCost(const std::vector<double>& temperaturesK,
                           const std::vector<double>& data,
                           const std::vector<const CurveTerm*>& terms, double* modelValues,
                           CurveSumMemo* memo, unsigned jobs)
    : temperaturesK_(temperaturesK),
      data_(data),
      terms_(terms),
      modelValues_(modelValues),
      scratch_(data.size()),
      memo_(memo ? memo : &ownMemo_),
      jobs_(std::max(1u, jobs)) {
  set_num_residuals(static_cast<int>(data.size()));
  if (jobs_ > 1 && temperaturesK.size() >= kParallelPoints) {
    for (std::size_t first = 0; first < temperaturesK.size(); first += kBlockPoints) {
      const std::size_t last = std::min(first + kBlockPoints, temperaturesK.size());
      blocks_.emplace_back(temperaturesK.begin() + static_cast<std::ptrdiff_t>(first),
                           temperaturesK.begin() + static_cast<std::ptrdiff_t>(last));
    }
  }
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
    for (std::size_t k = 0; k < terms_.size(); ++k) {
      point.slopes[k].resize(n * static_cast<std::size_t>(terms_[k]->ParameterCount()));
    }
    // The points from `first` on, at the temperatures `at`: each term in
    // turn added to −data.
    const auto evaluate = [&](std::size_t first, const std::vector<double>& at) {
      const std::size_t count = at.size();
      for (std::size_t i = first; i < first + count; ++i) point.residuals[i] = -data_[i];
      for (std::size_t k = 0; k < terms_.size(); ++k) {
        const std::size_t size = static_cast<std::size_t>(terms_[k]->ParameterCount());
        if (!terms_[k]->Evaluate(parameters[k], at, scratch_.data() + first,
                                 point.slopes[k].data() + first * size)) {
          return false;
        }
        for (std::size_t i = first; i < first + count; ++i) point.residuals[i] += scratch_[i];
      }
      return true;
    };
    if (blocks_.empty()) {
      if (!evaluate(0, temperaturesK_)) return false;
    } else {
      std::vector<char> fine(blocks_.size(), 0);
      ParallelFor(blocks_.size(), jobs_,
                  [&](std::size_t b) { fine[b] = evaluate(b * kBlockPoints, blocks_[b]); });
      if (std::find(fine.begin(), fine.end(), 0) != fine.end()) return false;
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
