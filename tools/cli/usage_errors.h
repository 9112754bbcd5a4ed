// SPDX-License-Identifier: GPL-3.0-or-later
// The option parser's refusals (CLI11's ParseError) in Japanese.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "core/errors.h"

namespace tsc::cli {

// An option's value that tsc-cli itself refuses once all options are read
// (a name --fix does not know): a usage error, exit code 2, with the
// Japanese message as it is.
// Told apart by its name, which a copy as CLI::Error keeps.
class WordedUsageError : public CLI::ValidationError {
 public:
  static constexpr char kName[] = "WordedUsageError";
  explicit WordedUsageError(const std::string& japanese)
      : CLI::ValidationError(kName, japanese, CLI::ExitCodes::ValidationError) {}
};

// A malformed or out-of-range value of an option, found while the command
// runs (--peaks 0, --range 5, --beta -1): exit code 2 like every other
// usage error, where a refusal of the data (a file, a curve) is 1. An
// Exception still, so that a caller can catch it to word it otherwise.
class OptionValueError : public Exception {
 public:
  explicit OptionValueError(const std::string& japanese) : Exception(japanese) {}
};

// The Japanese message for a refused command line, ending in a line break.
// CLI11 states its refusals only as English sentences; the ones it can make
// for tsc-cli's options are read back into their names and values. One it
// words otherwise (a later CLI11) is still said in Japanese, quoting the
// English detail.
std::string UsageErrorText(const CLI::Error& error);

}  // namespace tsc::cli
