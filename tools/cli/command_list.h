// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli's subcommands, one line each, in the order `tsc-cli --help` lists
// them. A line X(Name) stands for the function
//   void AddNameCommand(CLI::App& app, std::string& output);
// defined in tools/cli/name_command.cpp, which adds the subcommand with its
// options and a callback that leaves the text to print in `output`.
#pragma once

#define TSC_CLI_SUBCOMMANDS(X) \
  X(Records)                   \
  X(Peak)                      \
  X(InitialRise)               \
  X(HeatingRate)               \
  X(Model)                     \
  X(Fit)                       \
  X(Tsdc)
