// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/calculator_mode.h"

#include <fmt/format.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "analysis/common/message_fill.h"
#include "core/calculate.h"
#include "core/default_parameters.h"
#include "core/errors.h"
#include "core/number_from_text.h"
#include "core/result_file.h"
#include "core/units.h"
#include "text/cli_texts.h"
#include "text/core_texts.h"
#include "tools/cli/subcommands.h"
#include "tools/cli/usage_errors.h"

namespace tsc::cli {

namespace {

constexpr char kUsage[] =
    "usage: tsc-cli [--et T] [--nu T] [--nt T] [--t0 T] [--te T] [--beta T] [--area T]\n"
    "               [--step T] [--interval T] [--unit A|mA|uA|nA|pA] [--display] [-o FILE]\n"
    "\n"
    "Computes the first-order TSC curve. Each T is read like the matching input field\n"
    "(decimal separator from LC_NUMERIC); a value left out takes the default set:\n"
    "  --et 0.8 (eV)  --nu 1e8 (Hz)  --nt 10e12 (cm-2)  --t0 200 (K)  --te 400 (K)\n"
    "  --beta 2 (K/min)  --area 1 (mm2)  --step 0.05 (K)  --interval 1 (K)  --unit A\n"
    "Without -o the data listing (with --display the display listing) goes to standard\n"
    "output in UTF-8; -o FILE writes the result file (code page 932, CR LF) instead.\n"
    "On an error nothing is written, the message goes to standard error, exit code 1.\n";

constexpr char kSubcommandsHeading[] =
    "\n"
    "usage: tsc-cli SUBCOMMAND [options]   (tsc-cli SUBCOMMAND --help for its options)\n"
    "\n"
    "Subcommands analyse measured curves or model traps; numbers use \".\" always:\n";
constexpr char kVersionLine[] = "\ntsc-cli --version prints the program's version.\n";

class CliHost : public tsc::RunHost {
 public:
  void ShowWarning(const std::string& message) override { warning = message; }
  void ReportExpOverflow() override { std::cerr << tsc::text::kExpOverflow << '\n'; }
  std::optional<std::string> warning;
};

int Usage(int code) {
  (code == 0 ? std::cout : std::cerr) << kUsage << kSubcommandsHeading << SubcommandSummary()
                                      << kVersionLine;
  return code;
}

// What the command line asks for.
struct CalculatorOptions {
  tsc::FieldTexts fields;
  std::string unit = "A";
  std::string outputPath;
  bool toFile = false;  // -o given, even as ""
  bool display = false;
};

// What ends tsc-cli before the run: the first of these on the line, as the
// words come.
struct Stop {
  enum class Kind { kNone, kHelp, kVersion, kUnknownWord, kUnknownUnit };
  Kind kind = Kind::kNone;
  std::string word;  // the unknown word or unit
};

// The nine fields' options, in the order of the field texts.
constexpr const char* kFieldOptions[] = {"--et",   "--nu",   "--nt",   "--t0",      "--te",
                                         "--beta", "--area", "--step", "--interval"};

// Options that take a value take the next word whatever it is ("--t0 -.5",
// "--et --te"), as CLI11 does for a required value; a repeated option keeps
// its last value. Each is taken as it is read, so that `stop` learns the
// order of the words: an unknown word (kept aside by CLI11) came before an
// option when it is already kept aside then.
void AddCalculatorOptions(CLI::App& app, CalculatorOptions& options, Stop& stop) {
  // The usage text is the calculator's own; unknown words are refused in
  // its own words, not CLI11's.
  app.set_help_flag();
  app.allow_extras();
  const auto note = [&app, &stop](Stop::Kind kind, const std::string& word) {
    if (stop.kind != Stop::Kind::kNone) return;
    if (const std::vector<std::string> words = app.remaining(); !words.empty()) {
      stop = {Stop::Kind::kUnknownWord, words.front()};
    } else {
      stop = {kind, word};
    }
  };
  app.add_flag_callback("-h,--help", [note] { note(Stop::Kind::kHelp, ""); })->trigger_on_parse();
  app.add_flag_callback("--version", [note] { note(Stop::Kind::kVersion, ""); })
      ->trigger_on_parse();
  app.add_flag("--display", options.display);
  for (std::size_t i = 0; i < std::size(kFieldOptions); ++i) {
    app.add_option(kFieldOptions[i], options.fields[i])->trigger_on_parse();
  }
  app.add_option_function<std::string>("--unit", [&options, note](const std::string& name) {
       options.unit = name;
       if (!tsc::UnitNamed(name)) note(Stop::Kind::kUnknownUnit, name);
     })->trigger_on_parse();
  app.add_option_function<std::string>("-o", [&options](const std::string& path) {
       options.outputPath = path;
       options.toFile = true;
     })->trigger_on_parse();
}

// The exit code of a stop, its text printed, or nothing to stop for.
// Help and the version are standard output as any result is: one that
// cannot be written (a full disk, a closed standard output) is said, with
// exit code 1, as for the subcommands' --help.
int Printed(int code) {
  std::cout.flush();
  if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::cerr << tsc::WriteError().Message() << '\n';
    return 1;
  }
  return code;
}

std::optional<int> Stopped(const Stop& stop) {
  switch (stop.kind) {
    case Stop::Kind::kNone:
      return std::nullopt;
    case Stop::Kind::kHelp:
      return Printed(Usage(0));
    case Stop::Kind::kVersion:
      std::cout << "tsc-cli " << TSC_VERSION << '\n';
      return Printed(0);
    case Stop::Kind::kUnknownWord:
      std::cerr << fmt::format(text::kCliUnknownOption, analysis::QuotableText(stop.word))
                << '\n';
      return Usage(2);
    case Stop::Kind::kUnknownUnit:
      std::cerr << fmt::format(text::kCliUnknownUnit, analysis::QuotableText(stop.word))
                << '\n';
      return Usage(2);
  }
  return std::nullopt;
}

}  // namespace

int RunCalculator(int argc, char** argv) {
  CalculatorOptions options;
  for (std::size_t i = 0; i < tsc::kDefaultParameterTexts.size(); ++i) {
    options.fields[i] = tsc::kDefaultParameterTexts[i];
  }
  options.fields[7] = tsc::kDefaultIntegStepText;
  options.fields[8] = tsc::kDefaultTempStepText;
  CLI::App app("", "tsc-cli");
  Stop stop;
  AddCalculatorOptions(app, options, stop);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ArgumentMismatch& error) {
    // A value option with no word left after it, the line's last word.
    if (stop.kind == Stop::Kind::kNone && !app.remaining().empty()) {
      stop = {Stop::Kind::kUnknownWord, app.remaining().front()};
    }
    if (const auto code = Stopped(stop)) return *code;
    // CLI11 names the option first: "--et: 1 required TEXT missing".
    const std::string what = error.what();
    std::cerr << fmt::format(text::kCliOptionNeedsValue, what.substr(0, what.find(':'))) << '\n';
    return Usage(2);
  } catch (const CLI::ParseError& error) {
    std::cerr << UsageErrorText(error);
    return Usage(2);
  }
  if (stop.kind == Stop::Kind::kNone && !app.remaining().empty()) {
    stop = {Stop::Kind::kUnknownWord, app.remaining().front()};
  }
  if (const auto code = Stopped(stop)) return *code;
  const tsc::UnitRow unitRow = *tsc::UnitNamed(options.unit);
  tsc::CurrentUnit unit;
  unit.UnitFactor = unitRow.factor;
  unit.UnitText = unitRow.caption;

  tsc::RunState state;
  tsc::RunOutput out;
  CliHost host;
  try {
    tsc::Calculate(state, unit, options.fields, tsc::LocaleDecimalSeparator(), host, out);
    if (!out.completed) {
      std::cerr << host.warning.value_or("") << '\n';
      return 1;
    }
    if (options.toFile) {
      tsc::WriteResultFile(options.outputPath, out.listings.data);
      return 0;
    }
    std::string text;
    for (const auto& line : options.display ? out.listings.display : out.listings.data) {
      text += line;
      text += '\n';
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) throw tsc::WriteError();
  } catch (const tsc::Exception& error) {
    std::cerr << tsc::ExceptionBoxText(error.Message()) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace tsc::cli
