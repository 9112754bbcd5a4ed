// SPDX-License-Identifier: GPL-3.0-or-later
// Heating-rate method: a trap's peak moves up with the heating rate; for first
// order ln(Tm^2/beta) = E/(k*Tm) + ln(E/(s*k)), so a straight line through
// ln(Tm^2/beta) against 1/Tm gives E from the slope and s from the intercept.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "analysis/common/analysis_status.h"
#include "analysis/common/constants.h"

namespace tsc::analysis {

struct PeakAtRate {
  double heatingRateKPerS = 0;
  double peakTemperatureK = 0;
};

struct HeatingRateResult {
  AnalysisStatus status;
  double activationEnergyEv = 0;
  double frequencyFactorPerS = 0;
  // Standard errors, from three distinct points (rate, Tm) on: through
  // two the line passes exactly, whatever their own errors, so a curve
  // given twice adds nothing to judge the scatter by.
  std::optional<double> activationEnergyErrorEv;
  std::optional<double> frequencyFactorErrorPerS;
  // Without the errors: the Japanese reason, for the user to see.
  std::optional<std::string> noErrorsReason;
  std::size_t curveCount = 0;
  std::size_t distinctPointCount = 0;
};

// At least two peaks with positive, finite rates and temperatures and not all
// at one temperature; otherwise a failed status with a Japanese message.
HeatingRateResult HeatingRateMethod(std::span<const PeakAtRate> peaks,
                                    const PhysicalConstants& constants);

}  // namespace tsc::analysis
