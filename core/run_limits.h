// SPDX-License-Identifier: GPL-3.0-or-later
// Runs refused before they start: a step that is not positive or cannot
// advance the temperature, an end temperature beyond the progress bar's
// 32-bit maximum, and runs larger than these limits. With them every
// accepted run ends in seconds and holds at most a few tens of MB.
#pragma once

#include <optional>
#include <string>

#include "core/run_state.h"

namespace tsc {

// Additions the run makes, counted as the run rounds them (see
// AccumulatedValues), not as range / step: a step of 1.49 gaps between
// doubles moves one gap per addition.
// Integration passes from StartTemp while not above EndTemp.
inline constexpr long double kMaxIntegrationSamples = 1e8L;
// Listed temperatures, chart points, data lines.
inline constexpr long double kMaxListedTemperatures = 1e5L;
// Positions of one progress sweep, from 0 while not above trunc(EndTemp).
inline constexpr long double kMaxSweepSteps = 1e8L;
// The progress maximum is the integer part of EndTemp.
inline constexpr double kMaxEndTemp = 2147483647.0;

// How many values p = from, p + step, ... the run's accumulation takes while
// p <= to, each sum made in extended precision and stored as a double.
// An upper bound, at most a few per binary order of magnitude above the
// exact count; +infinity when a value at or below `to` would stay in place.
// A tie holds back only even values, and every binade from `to` down is
// judged by its even values, even where the loop might meet only odd ones.
// step > 0, 0 <= from (a sign of zero is ignored).
long double AccumulatedValues(double from, double to, double step);

// Upper bounds of what a run of this state does; +infinity where a step
// is absorbed.
struct RunSteps {
  long double integrationPasses = 0;
  long double listedTemperatures = 0;
  long double sweepPositions = 0;
};

// Needs IntegStep > 0, TempStep > 0 and 0 <= StartTemp <= EndTemp < 2^31.
RunSteps CountRunSteps(const RunState& state);

// The message of the first refusal, checked after the temperature checks
// have passed (so 0 <= StartTemp <= EndTemp).
std::optional<std::string> CheckRunLimits(const RunState& state);

}  // namespace tsc
