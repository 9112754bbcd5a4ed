// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/curve_sum_cost.h"

#include <algorithm>

#include "analysis/common/parallel_for.h"

namespace tsc::analysis::fit {

// Feeds Ceres the summed terms minus the data, with optional slopes, and avoids repeating work at
// points it already holds. Evaluate flattens the parameter blocks into key_, and HeldSlot looks
// that key up in the memo's two slots. On a miss ClaimSlot takes the older slot and the terms are
// evaluated into it; a slot becomes valid and newest only after every term succeeded. Lean costs
// branch to EvaluateLean, which holds residuals but never slopes. Evaluate changes key_, the memo
// and the scratch buffers without locking, so calls on one object, or on objects sharing a memo,
// must not overlap.
CurveSumCost::CurveSumCost(const std::vector<double>& temperaturesK,
                           const std::vector<double>& data,
                           const std::vector<const CurveTerm*>& terms, double* modelValues,
                           CurveSumMemo* memo, unsigned jobs, bool lean, std::size_t first,
                           std::size_t count)
    : temperaturesK_(temperaturesK),
      data_(data),
      first_(std::min(first, data.size())),
      count_(count == 0 ? data.size() - first_ : std::min(count, data.size() - first_)),
      lean_(lean),
      terms_(terms),
      modelValues_(modelValues),
      memo_(memo ? memo : &ownMemo_),
      jobs_(std::max(1u, jobs)) {
  set_num_residuals(static_cast<int>(count_));
  if (lean_) {
    // Always in blocks, so that one thread and many give the same bits.
    for (std::size_t at = first_; at < first_ + count_; at += kBlockPoints) {
      const std::size_t last = std::min(at + kBlockPoints, first_ + count_);
      // A block owns a copy of its temperatures because CurveTerm::Evaluate takes a whole vector,
      // not a range.
      blocks_.emplace_back(temperaturesK.begin() + static_cast<std::ptrdiff_t>(at),
                           temperaturesK.begin() + static_cast<std::ptrdiff_t>(last));
      // Each block gets its own value buffer, so threads never write to a shared one. With count_
      // = 40000 the blocks hold 16384, 16384 and 7232 points.
      blockValues_.emplace_back(last - at);
    }
  } else {
    scratch_.resize(data.size());
    // Below this size blocks_ stays empty, which evaluateAll takes as the sign to run over the
    // full curve in one go.
    if (jobs_ > 1 && temperaturesK.size() >= kParallelPoints) {
      for (std::size_t at = 0; at < temperaturesK.size(); at += kBlockPoints) {
        const std::size_t last = std::min(at + kBlockPoints, temperaturesK.size());
        blocks_.emplace_back(temperaturesK.begin() + static_cast<std::ptrdiff_t>(at),
                             temperaturesK.begin() + static_cast<std::ptrdiff_t>(last));
      }
    }
  }
  for (const CurveTerm* term : terms_) {
    // Ceres hands over parameters[k] and jacobians[k] in the order pushed here, so it must stay
    // the order of terms_.
    mutable_parameter_block_sizes()->push_back(term->ParameterCount());
  }
}

// For n = 600000 this gives (0, 262144), (262144, 262144) and (524288, 75712). For n = 0 the list
// is empty, so no range has a count of 0, which the constructor would read as "all points".
std::vector<std::pair<std::size_t, std::size_t>> CurveSumCost::LeanRanges(std::size_t n) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (std::size_t first = 0; first < n; first += kResidualBlockPoints) {
    ranges.emplace_back(first, std::min(kResidualBlockPoints, n - first));
  }
  return ranges;
}

bool CurveSumCost::Evaluate(double const* const* parameters, double* residuals,
                            double** jacobians) const {
  key_.clear();
  for (std::size_t k = 0; k < terms_.size(); ++k) {
    const int size = terms_[k]->ParameterCount();
    key_.insert(key_.end(), parameters[k], parameters[k] + size);
  }
  if (lean_) return EvaluateLean(parameters, residuals, jacobians);
  const std::size_t n = data_.size();
  CurveSumMemo& memo = *memo_;
  int at = HeldSlot(n);
  bool wanted = false;  // slopes asked for
  bool everyBlock = true;  // and for every term
  if (jacobians != nullptr) {
    for (std::size_t k = 0; k < terms_.size(); ++k) {
      if (jacobians[k] != nullptr) {
        wanted = true;
      } else {
        everyBlock = false;
      }
    }
  }
  // Values and slopes into `values` and `into` (per term); each term in
  // turn added to −data.
  std::vector<double*> into(terms_.size());
  // Every path that calls this has first pointed into[k] at the solver's buffer or the memo's, so
  // the slopes are always computed along with the values.
  const auto evaluateAll = [&](double* values) {
    const auto evaluate = [&](std::size_t first, const std::vector<double>& at) {
      const std::size_t count = at.size();
      for (std::size_t i = first; i < first + count; ++i) values[i] = -data_[i];
      for (std::size_t k = 0; k < terms_.size(); ++k) {
        const std::size_t size = static_cast<std::size_t>(terms_[k]->ParameterCount());
        // Slopes are row-major, so the block starting at point `first` begins first × size entries
        // in. Blocks thus write disjoint stretches of scratch_ and of the slopes.
        if (!terms_[k]->Evaluate(parameters[k], at, scratch_.data() + first,
                                 into[k] + first * size)) {
          return false;
        }
        for (std::size_t i = first; i < first + count; ++i) values[i] += scratch_[i];
      }
      return true;
    };
    if (blocks_.empty()) return evaluate(0, temperaturesK_);
    // One char per block rather than vector<bool>, whose packed bits would make threads write to
    // the same byte.
    std::vector<char> fine(blocks_.size(), 0);
    ParallelFor(blocks_.size(), jobs_,
                [&](std::size_t b) { fine[b] = evaluate(b * kBlockPoints, blocks_[b]); });
    return std::find(fine.begin(), fine.end(), 0) == fine.end();
  };
  const auto intoMemo = [&] {
    memo.slopes.resize(terms_.size());
    for (std::size_t k = 0; k < terms_.size(); ++k) {
      memo.slopes[k].resize(n * static_cast<std::size_t>(terms_[k]->ParameterCount()));
      into[k] = memo.slopes[k].data();
    }
  };
  // Slopes asked for at every term and not held: straight into the solver's
  // buffer, the memo's slopes left to the point they belong to.
  const bool direct = wanted && everyBlock && !(at >= 0 && memo.slopesOf == at);
  if (direct) {
    for (std::size_t k = 0; k < terms_.size(); ++k) into[k] = jacobians[k];
  }
  if (at < 0) {
    at = ClaimSlot(n);
    CurveSumMemo::Point& point = memo.points[at];
    if (!direct) intoMemo();
    if (!evaluateAll(point.residuals.data())) {
      // The failed run may have overwritten the memo's slopes, which could have belonged to the
      // other slot. The claimed slot itself is still invalid from ClaimSlot.
      if (!direct) memo.slopesOf = -1;
      return false;
    }
    point.valid = true;
    if (!direct) memo.slopesOf = at;
  } else if (direct) {
    // A point held without its slopes (a solve's start where the last
    // ended after a rejected step): the same values again, with slopes.
    if (!evaluateAll(residuals)) return false;
  } else if (wanted && memo.slopesOf != at) {
    // Slopes of only some terms at a point held without them: into the
    // memo, which then holds this point's.
    intoMemo();
    // Cleared before the evaluation, so that a failure cannot leave half-written slopes credited
    // to a point.
    memo.slopesOf = -1;
    if (!evaluateAll(residuals)) return false;
    memo.slopesOf = at;
  }
  // Reached only on success. Marking a reused slot as newest also protects it from the next
  // ClaimSlot.
  memo.newest = at;
  const CurveSumMemo::Point& point = memo.points[at];
  std::copy(point.residuals.begin(), point.residuals.end(), residuals);
  if (wanted && !direct) {
    for (std::size_t k = 0; k < terms_.size(); ++k) {
      if (jacobians[k] != nullptr) {
        std::copy(memo.slopes[k].begin(), memo.slopes[k].end(), jacobians[k]);
      }
    }
  }
  return true;
}

int CurveSumCost::ClaimSlot(std::size_t points) const {
  CurveSumMemo& memo = *memo_;
  // With two slots, 1 - newest is always the other one, so the latest good point survives a failed
  // trial.
  const int at = 1 - memo.newest;
  CurveSumMemo::Point& point = memo.points[at];
  point.valid = false;
  if (memo.slopesOf == at) memo.slopesOf = -1;
  point.parameters = key_;
  point.sizes.clear();
  for (const CurveTerm* term : terms_) point.sizes.push_back(term->ParameterCount());
  // Charged when the slot is claimed, before the outcome is known, so a failing evaluation counts
  // too. For 1000 points and two terms costing 1 and 150, this adds 151000.
  if (modelValues_) {
    double cost = 0.0;
    for (const CurveTerm* term : terms_) cost += term->ValueCost();
    *modelValues_ += static_cast<double>(points) * cost;
  }
  point.residuals.resize(points);
  return at;
}

int CurveSumCost::HeldSlot(std::size_t points) const {
  const CurveSumMemo& memo = *memo_;
  // Same parameters and the same terms (a point of another solve may have
  // as many parameters in other blocks).
  const auto holds = [&](const CurveSumMemo::Point& point) {
    // The match is exact, without tolerance: the slightest parameter change is a new point, and a
    // NaN parameter never matches, not even itself.
    if (!point.valid || point.parameters != key_ || point.sizes.size() != terms_.size() ||
        point.residuals.size() != points) {
      return false;
    }
    for (std::size_t k = 0; k < terms_.size(); ++k) {
      if (point.sizes[k] != terms_[k]->ParameterCount()) return false;
    }
    return true;
  };
  for (int slot : {memo.newest, 1 - memo.newest}) {
    if (holds(memo.points[slot])) return slot;
  }
  return -1;
}

// Values and slopes are two separate passes over the blocks: the first runs only when no slot
// holds the point, the second whenever jacobians are requested, even on a hit.
bool CurveSumCost::EvaluateLean(double const* const* parameters, double* residuals,
                                double** jacobians) const {
  CurveSumMemo& memo = *memo_;
  // A lean cost's values are never held by one that is not (their sizes
  // differ in points × parameters).
  int at = HeldSlot(count_);
  const auto inBlocks = [&](const auto& work) {
    std::vector<char> fine(blocks_.size(), 0);
    ParallelFor(blocks_.size(), jobs_, [&](std::size_t b) { fine[b] = work(b); });
    return std::find(fine.begin(), fine.end(), 0) == fine.end();
  };
  if (at < 0) {
    at = ClaimSlot(count_);
    CurveSumMemo::Point& point = memo.points[at];
    const bool fine = inBlocks([&](std::size_t b) {
      const std::size_t first = b * kBlockPoints;
      const std::vector<double>& values = blockValues_[b];
      for (std::size_t i = 0; i < values.size(); ++i) {
        // Residuals are indexed from this cost's own start, the data from the curve's. With first_
        // = 262144, block 1 begins at residual 16384 and data point 278528.
        point.residuals[first + i] = -data_[first_ + first + i];
      }
      for (std::size_t k = 0; k < terms_.size(); ++k) {
        if (!terms_[k]->Evaluate(parameters[k], blocks_[b], blockValues_[b].data(), nullptr)) {
          return false;
        }
        for (std::size_t i = 0; i < values.size(); ++i) point.residuals[first + i] += values[i];
      }
      return true;
    });
    if (!fine) return false;
    point.valid = true;
  }
  memo.newest = at;
  const CurveSumMemo::Point& point = memo.points[at];
  std::copy(point.residuals.begin(), point.residuals.end(), residuals);
  if (jacobians == nullptr) return true;
  // The values come without slopes (each is the same whenever asked for);
  // the slopes' own values are left aside.
  return inBlocks([&](std::size_t b) {
    const std::size_t first = b * kBlockPoints;
    for (std::size_t k = 0; k < terms_.size(); ++k) {
      // Ceres passes null for a parameter block held constant, and its slopes are then skipped
      // altogether.
      if (jacobians[k] == nullptr) continue;
      const std::size_t size = static_cast<std::size_t>(terms_[k]->ParameterCount());
      // blockValues_ only serves as a dump here; the residuals were already copied out above.
      if (!terms_[k]->Evaluate(parameters[k], blocks_[b], blockValues_[b].data(),
                               jacobians[k] + first * size)) {
        return false;
      }
    }
    return true;
  });
}

}  // namespace tsc::analysis::fit
