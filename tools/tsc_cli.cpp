// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli: the calculator's Calculate and Save for scripts and headless use,
// and subcommands that analyse measured curves.
#include <csignal>
#include <clocale>
#include <cstdio>
#include <new>

#include "analysis/fit/solver_logging.h"
#include "core/interrupt_cleanup.h"
#include "text/cli_texts.h"
#include "tools/cli/calculator_mode.h"
#include "tools/cli/subcommands.h"

namespace {

int Run(int argc, char** argv) {
  if (argc > 1 && tsc::cli::IsSubcommand(argv[1])) {
    // The subcommands read and write "." whatever the locale, so it stays "C".
    return tsc::cli::RunSubcommand(argc, argv);
  }
  // The calculator reads and writes its numbers in the user's locale, as the
  // window's fields do.
  std::setlocale(LC_NUMERIC, "");
  return tsc::cli::RunCalculator(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  // Past the file size limit (ulimit -f) a write then fails with EFBIG and
  // is reported, and the temporary file is removed, instead of the signal
  // ending the program half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  tsc::analysis::fit::SilenceSolverLogging();
  tsc::RemoveTemporaryFilesOnInterrupt();
  // The commands catch their own failures; this is the last net, with
  // texts that need no memory to print.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs(tsc::text::kCliOutOfMemory, stderr);
  } catch (...) {
    std::fputs(tsc::text::kCliUnknownError, stderr);
  }
  std::fputc('\n', stderr);
  return 1;
}
