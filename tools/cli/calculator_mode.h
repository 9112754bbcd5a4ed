// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli without a subcommand: the calculator's Calculate and Save for
// scripts and headless use.
#pragma once

namespace tsc::cli {

// Exit codes: 0 done (also --help and --version), 1 the run was refused or
// failed, 2 a wrong command line.
int RunCalculator(int argc, char** argv);

}  // namespace tsc::cli
