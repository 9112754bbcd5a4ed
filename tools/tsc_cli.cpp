// tsc-cli: the calculator's Calculate and Save for scripts and headless use,
// and subcommands that analyse measured curves.
#include <clocale>

#include "tools/cli/calculator_mode.h"
#include "tools/cli/subcommands.h"

int main(int argc, char** argv) {
  if (argc > 1 && tsc::cli::IsSubcommand(argv[1])) {
    // The subcommands read and write "." whatever the locale, so it stays "C".
    return tsc::cli::RunSubcommand(argc, argv);
  }
  // The calculator reads and writes its numbers in the user's locale, as the
  // window's fields do.
  std::setlocale(LC_NUMERIC, "");
  return tsc::cli::RunCalculator(argc, argv);
}
