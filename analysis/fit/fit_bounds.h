// SPDX-License-Identifier: GPL-3.0-or-later
// The bounds every fit keeps to, one fit or several curves at once, and the
// heating rates the fit and the command line take. The bounds of b and of
// each model's own parameter stand in the table of models (peak_models.h).
#pragma once

#include <optional>
#include <span>
#include <string>

namespace tsc::analysis::fit {

inline constexpr double kMinEnergyEv = 0.05;
inline constexpr double kMaxEnergyEv = 8.0;
inline constexpr double kMaxHeight = 20.0;  // times the curve's top

// A rate whose logarithm is not a normal double (1e-320 K/s from a damaged
// header) would make s meaningless; real rates lie many decades inside.
inline constexpr double kMinHeatingRateKPerS = 1e-30;
inline constexpr double kMaxHeatingRateKPerS = 1e30;

// Why a heating rate in K/s cannot be used; empty when it can.
std::optional<std::string> HeatingRateRefusal(double kPerS);

// Why the points of a curve (increasing temperatures, K) from lowK to highK
// cannot be fitted or searched: the ends out of order, or too few points
// between them; an absent end is the curve's own. Empty when they can.
std::optional<std::string> RangeRefusal(std::span<const double> temperaturesK,
                                        std::optional<double> lowK, std::optional<double> highK);

}  // namespace tsc::analysis::fit
