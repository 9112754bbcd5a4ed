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

inline std::vector<std::pair<double, double>> LiteralRun(RunState& s, double unitFactor,
                                                         ExpOverflowReporter& reporter) {
  std::vector<std::pair<double, double>> points;
  s.PeakCurrent = 0;
  s.PeakTemp = 0;
  s.Temperature = s.StartTemp;
  while (s.Temperature <= s.EndTemp) {
    s.IntegSum = 0;
    s.IntegTemp = s.StartTemp;
    while (s.IntegTemp <= s.Temperature) IntegrationStep(s, reporter);
    EndTerm(s, reporter);
    CurrentAndPeak(s, unitFactor, reporter);
    points.emplace_back(s.Temperature, s.Current);
    s.Temperature = StoreDouble(Add(s.TempStep, s.Temperature));
  }
  return points;
}

}  // namespace tsc::test
