// SPDX-License-Identifier: GPL-3.0-or-later
// Monte Carlo errors of a peak fit (parametric bootstrap): the fitted curve
// plus noise of the size the fit left, N times, each refitted from the fit's
// own values; per parameter the median and the 95 % interval of the refits,
// set beside the linear standard error. Seeded, and limited by counted work
// only, so the same input gives the same intervals on any machine.
#pragma once

#include "analysis/fit/fit_description.h"
#include "analysis/fit/fit_result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tsc::analysis::fit {

inline constexpr int kMinMonteCarloReplicas = 10;
inline constexpr int kMaxMonteCarloReplicas = 10000;

struct MonteCarloSettings {
  int replicas = 200;
  std::uint64_t seed = 20261216u;
  // Model values (points × terms) of all refits together; 2e9 is some five
  // minutes on one core. The replicas done by then give the intervals.
  double maxModelValues = 2e9;
};

struct McInterval {
  double median = 0.0;
  double low = 0.0;   // 2.5 %
  double high = 0.0;  // 97.5 %
};

struct PeakMonteCarlo {
  // Empty where the parameter was fixed.
  std::optional<McInterval> tmK, im, energyEv, order, frequencyPerS;
  // Names ("Tm", "Im", "E", "b", "s") whose interval's half-width differs
  // from 1.96 linear standard errors by more than a factor of 2 (s compared
  // on a logarithmic scale), or that have no linear error at all.
  std::vector<std::string> disagreeing;
};

struct MonteCarloResult {
  int requested = 0;
  int tried = 0;
  int usable = 0;  // replicas whose refit converged with the same peak count
  bool workLimit = false;
  bool cancelled = false;
  std::vector<PeakMonteCarlo> peaks;  // as the fit's peaks; empty below 10 usable replicas
  std::vector<std::string> warnings;  // Japanese
};

// `fit` must be the usable result of FitCurve(description).
MonteCarloResult MonteCarloErrors(const FitDescription& description, const FitResult& fit,
                                  const MonteCarloSettings& settings);

}  // namespace tsc::analysis::fit
