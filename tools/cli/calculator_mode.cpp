// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/calculator_mode.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "analysis/message_fill.h"
#include "core/calculate.h"
#include "core/default_parameters.h"
#include "core/errors.h"
#include "core/number_from_text.h"
#include "core/result_file.h"
#include "core/units.h"
#include "text/cli_texts.h"
#include "text/core_texts.h"
#include "tools/cli/subcommands.h"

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

}  // namespace

int RunCalculator(int argc, char** argv) {
  // Option name -> index into the nine field texts.
  const std::map<std::string, std::size_t> fieldOptions = {
      {"--et", 0},   {"--nu", 1},   {"--nt", 2},   {"--t0", 3},       {"--te", 4},
      {"--beta", 5}, {"--area", 6}, {"--step", 7}, {"--interval", 8},
  };
  tsc::FieldTexts fields;
  for (std::size_t i = 0; i < tsc::kDefaultParameterTexts.size(); ++i) {
    fields[i] = tsc::kDefaultParameterTexts[i];
  }
  fields[7] = tsc::kDefaultIntegStepText;
  fields[8] = tsc::kDefaultTempStepText;
  tsc::CurrentUnit unit;
  bool display = false;
  std::optional<std::string> outputPath;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(0);
    if (arg == "--version") {
      std::cout << "tsc-cli " << TSC_VERSION << '\n';
      return 0;
    }
    if (arg == "--display") {
      display = true;
      continue;
    }
    const bool takesValue = fieldOptions.count(arg) != 0 || arg == "--unit" || arg == "-o";
    if (!takesValue) {
      std::cerr << fmt::format(text::kCliUnknownOption, analysis::QuotableText(arg)) << '\n';
      return Usage(2);
    }
    if (i + 1 >= argc) {
      std::cerr << fmt::format(text::kCliOptionNeedsValue, arg) << '\n';
      return Usage(2);
    }
    const std::string value = argv[++i];
    if (arg == "-o") {
      outputPath = value;
    } else if (arg == "--unit") {
      bool found = false;
      for (const auto& row : tsc::UnitTable()) {
        if (value == row.cliName) {
          unit.UnitFactor = row.factor;
          unit.UnitText = row.caption;
          found = true;
        }
      }
      if (!found) {
        std::cerr << fmt::format(text::kCliUnknownUnit, analysis::QuotableText(value)) << '\n';
        return Usage(2);
      }
    } else {
      fields[fieldOptions.at(arg)] = value;
    }
  }

  tsc::RunState state;
  tsc::RunOutput out;
  CliHost host;
  try {
    tsc::Calculate(state, unit, fields, tsc::LocaleDecimalSeparator(), host, out);
    if (!out.completed) {
      std::cerr << host.warning.value_or("") << '\n';
      return 1;
    }
    if (outputPath) {
      tsc::WriteResultFile(*outputPath, out.listings.data);
      return 0;
    }
    std::string text;
    for (const auto& line : display ? out.listings.display : out.listings.data) {
      text += line;
      text += '\n';
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) throw tsc::WriteError();
  } catch (const tsc::Exception& e) {
    std::cerr << tsc::ExceptionBoxText(e.Message()) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace tsc::cli
