#include "tools/cli/subcommands.h"

#include <cstdio>
#include <iostream>

#include "core/errors.h"

namespace tsc::cli {
namespace {

constexpr char kDescription[] =
    "Analysis of measured TSC and thermoluminescence curves, and kinetics models.";

void AddAll(CLI::App& app, std::string& output) {
#define TSC_CLI_ADD_SUBCOMMAND(Name) Add##Name##Command(app, output);
  TSC_CLI_SUBCOMMANDS(TSC_CLI_ADD_SUBCOMMAND)
#undef TSC_CLI_ADD_SUBCOMMAND
}

}  // namespace

bool IsSubcommand(std::string_view word) {
  CLI::App app;
  std::string output;
  AddAll(app, output);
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
    text += "  " + sub->get_name() + std::string(width + 2 - sub->get_name().size(), ' ') +
            sub->get_description() + "\n";
  }
  return text;
}

int RunSubcommand(int argc, char** argv) {
  CLI::App app(kDescription, "tsc-cli");
  app.require_subcommand(1);
  std::string output;
  AddAll(app, output);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  } catch (const Exception& e) {
    std::cerr << e.Message() << '\n';
    return 1;
  }
  std::fwrite(output.data(), 1, output.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::cerr << WriteError().Message() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace tsc::cli
