// SPDX-License-Identifier: GPL-3.0-or-later
// The same depolarization curve fitted as one Debye relaxation (the
// first-order peak, τ0 = 1/s) or as a Gaussian spread of E (first order,
// width σE), through the deconvolution fit; and the fitted background, to
// take off before the Bucci–Fieschi analysis.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/common/constants.h"
#include "analysis/fit/fit_description.h"

namespace tsc::analysis::tsdc {

enum class DebyeFitKind { kSingle, kGaussianSpread };

struct DebyeFitOptions {
  DebyeFitKind kind = DebyeFitKind::kSingle;
  double heatingRateKPerS = 0;
  std::optional<double> rangeLowK, rangeHighK;
  fit::BackgroundKind background = fit::BackgroundKind::kNone;
  PhysicalConstants constants = kCodata2018;
  std::shared_ptr<const std::atomic<bool>> cancelRequested;
};

struct DebyeFit {
  bool usable = false;
  std::string message;  // Japanese, when not usable
  std::vector<std::string> warnings;
  double energyEv = 0;
  std::optional<double> energySigmaEv;
  double tau0S = 0, log10Tau0 = 0;
  std::optional<double> log10Tau0Sigma;
  std::optional<double> widthEv, widthSigmaEv;  // σE of the spread
  double tmK = 0;
  // The fitted background at every point of the curve (zeros without one);
  // the fit's range does not limit it.
  std::vector<double> background;
};

DebyeFit FitDebye(std::span<const double> temperaturesK, std::span<const double> signal,
                  const DebyeFitOptions& options);

}  // namespace tsc::analysis::tsdc
