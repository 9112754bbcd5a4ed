// SPDX-License-Identifier: GPL-3.0-or-later
// Initial-rise method: on the low-temperature edge of a peak the signal goes
// as exp(-E/kT) before the traps empty noticeably, so a straight line through
// ln I against 1/T has the slope -E/k.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/common/analysis_status.h"
#include "analysis/common/constants.h"
#include "analysis/methods/peak_characteristics.h"

namespace tsc::analysis {

struct InitialRiseOptions {
  // Without a range: from the first point above the noise up to this fraction
  // of the highest signal, on the rising side of the highest point.
  double fractionOfPeak = 0.1;
  // With a range: exactly the points within it (ends included).
  std::optional<TemperatureRange> rangeK;
  PhysicalConstants constants = kCodata2018;
};

struct InitialRiseResult {
  AnalysisStatus status;
  double activationEnergyEv = 0;
  double standardErrorEv = 0;  // from the residuals of the line
  std::size_t pointCount = 0;  // points in the fit
  double lowTemperatureK = 0;  // first and last temperature of the fit
  double highTemperatureK = 0;
  // Japanese; e.g. when the first point used is above kRiseStartShare of the peak.
  std::vector<std::string> warnings;
};

// Above this share of its peak the first point of an initial rise biases E.
inline constexpr double kRiseStartShare = 0.01;

// Temperatures in K, positive, strictly increasing and finite. Fails with a message when
// fewer than 4 points qualify (every one must have a positive signal), when
// the fraction is not within (0, 1], or when the line does not rise.
InitialRiseResult InitialRise(std::span<const double> temperaturesK,
                              std::span<const double> signal, const InitialRiseOptions& options);

}  // namespace tsc::analysis
