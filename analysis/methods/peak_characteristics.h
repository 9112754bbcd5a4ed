// SPDX-License-Identifier: GPL-3.0-or-later
// Characteristics of one peak of a sampled curve: Tm and Im from a local fit
// around the highest point, T1 and T2 at half maximum by interpolation, the
// widths, the geometric factor and the order it suggests, and the area (with
// the released charge and trap density of a TSC curve).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/common/analysis_status.h"
#include "analysis/common/constants.h"

namespace tsc::analysis {

struct TemperatureRange {
  double lowK = 0;
  double highK = 0;
};

struct PeakOptions {
  // Only the points within the range (ends included); all points without it.
  std::optional<TemperatureRange> rangeK;
  // Subtract the straight line through the first and last point of the range.
  bool subtractLinearBackground = false;
  // For a TSC curve: the charge needs the heating rate, the trap density the
  // rate and the electrode area; each is left out without them.
  std::optional<double> heatingRateKPerS;
  std::optional<double> electrodeAreaMm2;
  double currentUnitFactor = 1.0;  // signal = amperes * this (1e12 when in pA)
  PhysicalConstants constants = kCodata2018;
};

// What the geometric factor mu_g suggests: about 0.42 first order, about 0.52
// second order, general order between.
enum class OrderSuggestion { kFirst, kGeneral, kSecond, kUnclear };

// "first", "general", "second", "unclear": the key written to JSON.
const char* OrderSuggestionKey(OrderSuggestion order);
// The Japanese wording for tables.
const char* OrderSuggestionText(OrderSuggestion order);
// The suggestion for a geometric factor.
OrderSuggestion SuggestOrder(double geometricFactor);

struct PeakCharacteristics {
  AnalysisStatus status;
  double peakTemperatureK = 0;      // Tm
  double peakSignal = 0;            // Im, in the signal's unit (background removed)
  double lowHalfTemperatureK = 0;   // T1
  double highHalfTemperatureK = 0;  // T2
  double tauK = 0;                  // Tm - T1
  double deltaK = 0;                // T2 - Tm
  double omegaK = 0;                // T2 - T1
  double geometricFactor = 0;       // mu_g = delta / omega
  OrderSuggestion order = OrderSuggestion::kUnclear;
  double areaSignalK = 0;  // trapezoidal integral of the signal over the range, signal * K
  std::optional<double> chargeC;            // area / beta, in coulombs
  std::optional<double> trapDensityPerCm2;  // Q / (q * S)
  double rangeLowK = 0;   // first and last temperature used
  double rangeHighK = 0;
  std::size_t pointCount = 0;
  // Japanese warnings about a peak that was read all the same.
  std::vector<std::string> warnings;
};

// Temperatures in K, positive, strictly increasing and finite, with one signal value
// each. A curve that cannot give a peak (too few points, no half maximum on a
// side, unsorted or non-finite values, empty range) gets a failed status with
// a Japanese message. At least 5 points in the range are needed, and at
// least 2 samples above half maximum on each side of the highest: a lone
// spike, an alternating signal or noise is no resolved peak. A signal that
// rises to half maximum again outside T1..T2 (another peak, noise) gives a
// warning.
PeakCharacteristics AnalysePeak(std::span<const double> temperaturesK,
                                std::span<const double> signal, const PeakOptions& options);

}  // namespace tsc::analysis
