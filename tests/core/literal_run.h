// SPDX-License-Identifier: GPL-3.0-or-later
// The run as first written: every listed temperature integrates afresh from
// StartTemp. Quadratic in the range; kept as the reference for the
// incremental run and for its benchmark.
#pragma once

#include <utility>
#include <vector>

#include "core/number_from_text.h"
#include "core/tsc_math.h"

namespace tsc::test {

inline std::vector<std::pair<double, double>> LiteralRun(RunState& state, double unitFactor,
                                                         ExpOverflowReporter& reporter) {
  std::vector<std::pair<double, double>> points;
  state.PeakCurrent = 0;
  state.PeakTemp = 0;
  state.Temperature = state.StartTemp;
  while (state.Temperature <= state.EndTemp) {
    state.IntegSum = 0;
    state.IntegTemp = state.StartTemp;
    while (state.IntegTemp <= state.Temperature) IntegrationStep(state, reporter);
    EndTerm(state, reporter);
    CurrentAndPeak(state, unitFactor, reporter);
    points.emplace_back(state.Temperature, state.Current);
    state.Temperature = StoreDouble(Add(state.TempStep, state.Temperature));
  }
  return points;
}

}  // namespace tsc::test
