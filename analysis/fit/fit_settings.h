// SPDX-License-Identifier: GPL-3.0-or-later
// Choices of a fit beyond the model: parameters held at given values, the
// weight of each point and the loss that turns residuals into the cost.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsc::analysis::fit {

// A peak parameter held at a value: name as in --json ("Tm", "Im", "E",
// "b", ...; see fixed_parameters.h), peak number 1-based in order of Tm,
// 0 for every peak. Im in the curve's unit, Tm in K, E in eV.
struct FixedParameter {
  std::string name;
  int peak = 0;
  double value = 0.0;
  bool operator==(const FixedParameter&) const = default;
};

enum class Weighting {
  kNone,     // every point counts alike
  kPoisson,  // residual / √max(y, floor): counts whose variance is their mean
};

enum class LossKind {
  kLinear,  // least squares
  kHuber,   // quadratic within the scale, linear beyond
  kCauchy,  // logarithmic beyond the scale: outliers barely count
  // A smooth L1: Huber at a tenth of the noise, so that nearly every point
  // counts by |r|. Minimises Σ|y − ŷ|, the FOM's numerator, as tgcd does.
  kAbsolute,
};

// Default scales of the robust losses in noise standard deviations (95 %
// efficiency for Gaussian noise).
inline constexpr double kHuberScaleSigmas = 1.345;
inline constexpr double kCauchyScaleSigmas = 2.385;
inline constexpr double kAbsoluteScaleSigmas = 0.1;

// Points below this share of the curve's top are weighted as if at it, so
// that zero counts do not get an infinite weight.
inline constexpr double kPoissonFloorShare = 1e-3;

// Each loss as --loss and a saved analysis ("loss") name it, in Japanese in
// reports (with "{}" for the scale) and in the window's choice list, and
// its default scale in noise standard deviations (0 for least squares).
struct LossRow {
  LossKind kind;
  const char* cliName;
  const char* savedName;
  const char* description;
  const char* choice;
  double defaultScaleSigmas;
};

// Every loss, in the order of LossKind: the lists of the window, the CLI and
// saved analyses are made from it.
const std::vector<LossRow>& Losses();
const LossRow& LossFor(LossKind kind);
// Empty for a name not listed.
std::optional<LossKind> LossOfCliName(std::string_view name);
std::optional<LossKind> LossOfSavedName(std::string_view name);

}  // namespace tsc::analysis::fit
