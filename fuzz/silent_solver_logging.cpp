// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every fuzz target that reaches the analysis library: glog is
// silenced before libFuzzer's first input, as tsc-cli and the window do in
// main, so that standard error holds only what the program itself says.
#include "analysis/fit/solver_logging.h"

namespace {

[[maybe_unused]] const bool kSilenced = (tsc::analysis::fit::SilenceSolverLogging(), true);

}  // namespace
