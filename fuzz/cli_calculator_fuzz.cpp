// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli without a subcommand, the calculator: its options read by CLI11,
// each value read like the window's field, the run made and the result file
// written. Every run ends in exit code 0, 1 or 2, never in an exception or a
// crash.
//
// The input is the command line, one argument a line. The run happens in a
// folder of its own, and "-o out.txt" is added at the end (the last -o
// counts), so that the listing goes to a file there, not to the fuzzer's
// output; an argument loses its leading "/" and any "..".
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/run_folder.h"
#include "tools/cli/calculator_mode.h"
#include "tools/cli/option_values.h"
#include "tools/cli/subcommands.h"

namespace {

using tsc::fuzz::EnterRunFolder;
using tsc::fuzz::InFolder;
using tsc::fuzz::Require;

constexpr std::size_t kMaxArguments = 64;
// Runs and listings of more steps are accepted by design and take seconds.
constexpr double kMaxSteps = 2e5;

char gRunFolder[] = "/tmp/tsc_cli_calculator_fuzz.XXXXXX";

// The last value given for an option, read loosely ("1,5" and units aside);
// `value` where it is not given.
double NumberAfter(const std::vector<std::string>& args, std::string_view option, double value) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == option && i + 1 < args.size()) {
      value = std::strtod(args[i + 1].c_str(), nullptr);
    } else if (args[i].starts_with(std::string(option) + "=")) {
      value = std::strtod(args[i].c_str() + option.size() + 1, nullptr);
    }
  }
  return value;
}

bool TooSlowToFuzz(const std::vector<std::string>& args) {
  const double span = NumberAfter(args, "--te", 400.0) - NumberAfter(args, "--t0", 200.0);
  const double step = NumberAfter(args, "--step", 0.05);
  const double interval = NumberAfter(args, "--interval", 1.0);
  // A value strtod cannot read (or a unit) leaves the run to its own checks,
  // which refuse it at once or keep it within the defaults' size.
  return !(span / step <= kMaxSteps) || !(span / interval <= kMaxSteps);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterRunFolder(gRunFolder);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  if (!input.empty()) {
    for (std::string_view line : tsc::cli::SplitAt(input, '\n')) args.push_back(InFolder(line));
  }
  if (args.size() > kMaxArguments || TooSlowToFuzz(args)) return 0;
  // A subcommand is the other fuzz target's.
  if (!args.empty() && tsc::cli::IsSubcommand(args.front())) return 0;
  args.push_back("-o");
  args.push_back("out.txt");
  std::vector<char*> argv = {const_cast<char*>("tsc-cli")};
  for (std::string& arg : args) argv.push_back(arg.data());
  const int code = tsc::cli::RunCalculator(static_cast<int>(argv.size()), argv.data());
  Require(code == 0 || code == 1 || code == 2);
  ::unlink("out.txt");
  return 0;
}
