// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli fit A B C --global: one fit of several curves at their heating
// rates with each peak's E, s (and b) shared.
#pragma once

#include <string>
#include <vector>

#include "analysis/fit/fit_description.h"
#include "tools/cli/common_options.h"

namespace tsc::cli {

struct GlobalFitOptions {
  std::vector<std::string> files;
  std::vector<double> startTemperaturesK;  // empty: peakCount peaks searched
  int peakCount = 1;
  analysis::fit::PeakOrder order = analysis::fit::PeakOrder::kFirst;
  analysis::fit::BackgroundKind background = analysis::fit::BackgroundKind::kNone;
  std::string betas;  // "1K/s,2K/s,..." one per file, else each file's own
  CommonOptions common;
};

// The report (table or --json); throws tsc::Exception when refused.
std::string RunGlobalFit(const GlobalFitOptions& options);

}  // namespace tsc::cli
