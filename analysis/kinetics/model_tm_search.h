// SPDX-License-Identifier: GPL-3.0-or-later
// The search for a model's own peak that every forward model shares: the
// root of its peak condition near the first-order Tm of the same E and s,
// then the temperatures where the rate is half of its top.
#pragma once

#include <functional>

#include "analysis/kinetics/kinetics_model.h"

namespace tsc::analysis::detail {

struct ModelTmSearch {
  // Positive below the peak, negative above; only its sign and root matter.
  // Empty when firstOrderTmK is the peak itself.
  std::function<double(double temperatureK)> gap;
  // ln of the release rate per carrier trapped at the start; -inf where
  // nothing is released.
  std::function<double(double temperatureK)> logRate;
  double firstOrderTmK = 0;
  double startTemperatureK = 0;
  double trapDensityPerCm2 = 0;
};

// The peak, or a failed status when a root cannot be bracketed, the peak
// lies below the start or a figure is not finite.
ModelPeak SearchModelTm(const ModelTmSearch& search);

}  // namespace tsc::analysis::detail
