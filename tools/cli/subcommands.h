// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis subcommands of tsc-cli (`tsc-cli peak FILE`, ...), parsed by
// CLI11. tsc-cli without a subcommand is the calculator (calculator_mode.h).
#pragma once

#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "tools/cli/command_list.h"

namespace tsc::cli {

#define TSC_CLI_DECLARE_SUBCOMMAND(Name) void Add##Name##Command(CLI::App& app, std::string& output);
TSC_CLI_SUBCOMMANDS(TSC_CLI_DECLARE_SUBCOMMAND)
#undef TSC_CLI_DECLARE_SUBCOMMAND

// True when `word` names a subcommand.
bool IsSubcommand(std::string_view word);

// What a subcommand run prints and its exit code.
struct SubcommandRun {
  int exitCode = 0;
  std::string output;  // for standard output
  std::string errors;  // for standard error, each message ending in a line break
};

// Runs `tsc-cli SUBCOMMAND ...` (argv[0] the program) without printing.
// Exit codes: 0 done (also --help); 1 the input was refused (a message in
// `errors`, nothing in `output`); 2 the command line itself is wrong
// (unknown option, missing value, an option's value malformed or out of
// range), as in the calculator mode. Every
// exception ends here as exit code 1 with a Japanese message, running out
// of memory too.
SubcommandRun RunSubcommandCaptured(int argc, const char* const* argv);

// The above, with the result on standard output only once it is complete.
int RunSubcommand(int argc, char** argv);

// The subcommands and what each does, for the calculator mode's usage text.
std::string SubcommandSummary();

}  // namespace tsc::cli
