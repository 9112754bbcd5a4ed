// Runs refused before they start: a step that is not positive or cannot
// advance the temperature, an end temperature beyond the progress bar's
// 32-bit maximum, and runs larger than these limits. With them every
// accepted run ends in seconds and holds at most a few tens of MB.
#pragma once

#include <optional>
#include <string>

#include "core/run_state.h"

namespace tsc {

// (EndTemp - StartTemp) / IntegStep: integration sample points.
inline constexpr long double kMaxIntegrationSamples = 1e8L;
// (EndTemp - StartTemp) / TempStep: listed temperatures, chart points.
inline constexpr long double kMaxListedTemperatures = 1e5L;
// EndTemp / TempStep: positions of one progress sweep.
inline constexpr long double kMaxSweepSteps = 1e8L;
// The progress maximum is the integer part of EndTemp.
inline constexpr double kMaxEndTemp = 2147483647.0;

// The message of the first refusal, checked after the temperature checks
// have passed (so 0 <= StartTemp <= EndTemp).
std::optional<std::string> CheckRunLimits(const RunState& state);

}  // namespace tsc
