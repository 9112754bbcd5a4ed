// SPDX-License-Identifier: GPL-3.0-or-later
// Options shared by the analysis subcommands: --json, --constants and, for
// those that read curves, --celsius and --jobs.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "analysis/common/constants.h"
#include "analysis/common/measured_curve.h"

namespace tsc::cli {

struct CommonOptions {
  bool json = false;
  std::string constants = "codata2018";
  bool celsius = false;
  unsigned jobs = 0;  // threads for independent work; 0: the cores

  unsigned Jobs() const;

  analysis::PhysicalConstants Constants() const;
  // Reads a curve file in the scale --celsius chose; throws tsc::Exception.
  analysis::MeasuredCurve ReadCurve(const std::string& path) const;
};

// --json and --constants.
void AddOutputOptions(CLI::App& command, CommonOptions& options);
// The above and --celsius.
void AddCurveOptions(CLI::App& command, CommonOptions& options);

}  // namespace tsc::cli
