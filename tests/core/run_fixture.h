// SPDX-License-Identifier: GPL-3.0-or-later
// Shared helpers for tests that run Calculate.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/calculate.h"
#include "core/default_parameters.h"

namespace tsc::test {

// The default set with "0.05" and "1", then the given (field index, text).
inline FieldTexts Fields(std::initializer_list<std::pair<int, const char*>> overrides = {}) {
  FieldTexts fields;
  for (std::size_t i = 0; i < kDefaultParameterTexts.size(); ++i) {
    fields[i] = kDefaultParameterTexts[i];
  }
  fields[7] = kDefaultIntegStepText;
  fields[8] = kDefaultTempStepText;
  for (const auto& [index, text] : overrides) fields[static_cast<std::size_t>(index)] = text;
  return fields;
}

enum Field { kEt = 0, kNu, kNt, kT0, kTe, kBeta, kArea, kStep, kInterval };

// Records what a run shows.
struct RecordingHost : RunHost {
  void ShowWarning(const std::string& message) override { warnings.push_back(message); }
  void ReportExpOverflow() override { ++expOverflows; }
  std::vector<std::string> warnings;
  int expOverflows = 0;
};

struct RunResult {
  RunState state;
  RunOutput out;
  RecordingHost host;
};

inline void RunCalculate(RunResult& result, const FieldTexts& fields, CurrentUnit unit = {},
                         char sep = '.') {
  Calculate(result.state, unit, fields, sep, result.host, result.out);
}

}  // namespace tsc::test
