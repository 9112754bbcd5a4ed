// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tsc::analysis {

// The kinetics a peak follows: the kinetic orders (first, second, general
// b), OTOR (retrapping ratio R), Chen's mixed order (α) and first-order
// traps with a Gaussian or exponential spread of depths (σE). The forward
// model of kinetics_model.h takes the three orders; the fit takes all.
enum class PeakOrder {
  kFirst,
  kSecond,
  kGeneral,
  kOtor,
  kMixedOrder,
  kGaussianDepths,
  kExponentialDepths
};

}  // namespace tsc::analysis
