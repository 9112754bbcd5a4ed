// SPDX-License-Identifier: GPL-3.0-or-later
// How a method of the analysis ended: a method that cannot work on its input
// says so in Japanese instead of throwing. Exceptions are kept for misuse
// (spans of different length, NaN parameters handed in by the caller).
#pragma once

#include <string>
#include <utility>

namespace tsc::analysis {

struct AnalysisStatus {
  bool ok = false;
  std::string message;  // Japanese, empty when ok

  static AnalysisStatus Ok() { return {true, {}}; }
  static AnalysisStatus Failed(std::string text) { return {false, std::move(text)}; }
};

}  // namespace tsc::analysis
