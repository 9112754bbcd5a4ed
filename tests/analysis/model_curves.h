// SPDX-License-Identifier: GPL-3.0-or-later
// Curves for round trips: made by the forward models or by the calculator's
// run, to be analysed back.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "analysis/kinetics/kinetics_model.h"
#include "core/calculate.h"
#include "core/default_parameters.h"

namespace tsc::analysis::test {

struct SampledCurve {
  std::vector<double> temperaturesK;
  std::vector<double> signal;
};

// The glow curve of the traps at fromK, fromK + step, ... up to toK, the
// heating starting at fromK.
inline SampledCurve ModelCurve(std::vector<TrapLevel> traps, double fromK, double toK,
                               double stepK, double heatingRateKPerS = 1) {
  SampledCurve curve;
  for (int i = 0; fromK + i * stepK <= toK; ++i) curve.temperaturesK.push_back(fromK + i * stepK);
  curve.signal = GlowCurve(traps, {fromK, heatingRateKPerS}, curve.temperaturesK, kCodata2018);
  return curve;
}

// The calculator's run of the default set with the integration precision
// and temperature interval given, in amperes: the points its result file
// lists.
inline SampledCurve CalculatorCurve(const char* integStep = "0.05", const char* tempStep = "1") {
  FieldTexts fields;
  for (std::size_t i = 0; i < kDefaultParameterTexts.size(); ++i)
    fields[i] = kDefaultParameterTexts[i];
  fields[7] = integStep;
  fields[8] = tempStep;
  struct Host : RunHost {
    void ShowWarning(const std::string&) override {}
    void ReportExpOverflow() override {}
  } host;
  RunState state;
  RunOutput out;
  Calculate(state, CurrentUnit{}, fields, '.', host, out);
  SampledCurve curve;
  for (const auto& [t, current] : out.points) {
    curve.temperaturesK.push_back(t);
    curve.signal.push_back(current);
  }
  return curve;
}

// The default set as a model trap: 0.8 eV, 1e8 Hz, 10e12 cm-2, from 200 K at
// 2 K/min, 1 mm2.
inline constexpr TrapLevel kCalculatorDefaultTrap{PeakOrder::kFirst, 0.8, 1e8, 1, 10e12};
inline constexpr HeatingProgramme kCalculatorDefaultHeating{200, 2.0 / 60};

}  // namespace tsc::analysis::test
