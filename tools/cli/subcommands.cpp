// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/subcommands.h"

#include <fmt/format.h>

#include <cstdio>
#include <new>
#include <sstream>

#include "analysis/common/message_fill.h"
#include "core/errors.h"
#include "text/cli_texts.h"
#include "tools/cli/usage_errors.h"

namespace tsc::cli {
namespace {

// Builds a CLI11 parser with the listed subcommands, runs the one named on the command line and
// turns its outcome into an exit code and two texts. Parse does the work, RunSubcommandCaptured
// catches what Parse lets through, and RunSubcommand alone prints. The subcommand's callback fills
// a string owned by Parse while the parser runs, so a run that fails halfway leaves nothing on
// standard output.
constexpr char kDescription[] =
    "Analysis of measured TSC and thermoluminescence curves, and kinetics models.";

// The macro expands to one Add...Command call per listed name. `output` must outlive the parsing,
// as a callback may keep a reference to it.
void AddAll(CLI::App& app, std::string& output) {
#define TSC_CLI_ADD_SUBCOMMAND(Name) Add##Name##Command(app, output);
  TSC_CLI_SUBCOMMANDS(TSC_CLI_ADD_SUBCOMMAND)
#undef TSC_CLI_ADD_SUBCOMMAND
}

SubcommandRun Refused(int code, std::string message) {
  SubcommandRun run;
  run.exitCode = code;
  run.errors = std::move(message) + "\n";
  return run;
}

SubcommandRun Parse(int argc, const char* const* argv) {
  CLI::App app(kDescription, "tsc-cli");
  app.require_subcommand(1);
  std::string output;
  AddAll(app, output);
  const std::string subcommand = argc > 1 ? argv[1] : "";
  app.failure_message([&subcommand](const CLI::App*, const CLI::Error& error) {
    return UsageErrorText(error) + fmt::format(text::kCliUsageHint, subcommand) + "\n";
  });
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help goes to `out`; a refusal to `err`, always with exit code 2.
    std::ostringstream out, err;
    // For a refusal, exit writes the text built by failure_message above to `err` and returns
    // CLI11's own nonzero code, which is replaced by 2.
    const int code = app.exit(error, out, err);
    return {code == 0 ? 0 : 2, out.str(), err.str()};
  } catch (const OptionValueError& error) {
    return Refused(2, error.Message() + "\n" + fmt::format(text::kCliUsageHint, subcommand));
  } catch (const Exception& error) {
    return Refused(1, error.Message());
  }
  return {0, std::move(output), {}};
}

}  // namespace

bool IsSubcommand(std::string_view word) {
  CLI::App app;
  std::string output;
  AddAll(app, output);
  // The empty filter asks for all the subcommands declared; the overload without an argument would
  // give those parsed, here none.
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_name() == word) return true;
  }
  return false;
}

std::string SubcommandSummary() {
  CLI::App app;
  std::string output;
  AddAll(app, output);
  std::size_t width = 0;
  for (const CLI::App* sub : app.get_subcommands({})) width = std::max(width, sub->get_name().size());
  std::string text;
  for (const CLI::App* sub : app.get_subcommands({})) {
    // If the longest name has 8 bytes, "tsdc" gets 8 + 2 - 4 = 6 spaces.
    text += "  " + sub->get_name() + std::string(width + 2 - sub->get_name().size(), ' ') +
            sub->get_description() + "\n";
  }
  return text;
}

SubcommandRun RunSubcommandCaptured(int argc, const char* const* argv) {
  // Memory that runs out, or a library's own exception (nlohmann, Eigen,
  // the standard library), is not the user's doing but still ends in a
  // message, never in an abort.
  try {
    return Parse(argc, argv);
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so it has to be caught before it.
    return Refused(1, text::kCliOutOfMemory);
  } catch (const std::exception& error) {
    return Refused(1, fmt::format(text::kCliInternalError, analysis::QuotableText(error.what())));
  } catch (...) {
    return Refused(1, text::kCliUnknownError);
  }
}

int RunSubcommand(int argc, char** argv) {
  const SubcommandRun run = RunSubcommandCaptured(argc, argv);
  std::fwrite(run.errors.data(), 1, run.errors.size(), stderr);
  if (run.exitCode != 0) return run.exitCode;
  std::fwrite(run.output.data(), 1, run.output.size(), stdout);
  // Output is buffered, so a full disk may show only at the flush; ferror also catches a failure
  // of the earlier fwrite.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s\n", WriteError().Message().c_str());
    return 1;
  }
  return run.exitCode;
}

}  // namespace tsc::cli
