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

// Runs `tsc-cli SUBCOMMAND ...`. The result goes to standard output only
// once it is complete. Exit codes: 0 done (also --help); 1 the input was
// refused (message on standard error, nothing on standard output); 2 the
// command line itself is wrong (unknown option, missing value), as in the
// calculator mode.
int RunSubcommand(int argc, char** argv);

// The subcommands and what each does, for the calculator mode's usage text.
std::string SubcommandSummary();

}  // namespace tsc::cli
