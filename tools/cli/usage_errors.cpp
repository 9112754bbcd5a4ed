// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/usage_errors.h"

#include <fmt/format.h>

#include <optional>
#include <string_view>
#include <vector>

#include "analysis/common/message_fill.h"
#include "text/cli_texts.h"

namespace tsc::cli {
namespace {

// The table's wordings are chosen when running, so fmt cannot check them.
using analysis::FillMessage;
using analysis::QuotableText;

// The parts of `text` around the fixed words of `pattern`, where each "*"
// stands for one part: Match("a excludes b", "* excludes *") -> {"a", "b"}.
// A part runs to the next fixed word's first occurrence; the last to the end.
std::optional<std::vector<std::string>> Match(std::string_view text, std::string_view pattern) {
  std::vector<std::string> parts;
  while (!pattern.empty()) {
    if (pattern.front() != '*') {
      const std::size_t star = pattern.find('*');
      const std::string_view fixed = pattern.substr(0, star);
      if (!text.starts_with(fixed)) return std::nullopt;
      text.remove_prefix(fixed.size());
      pattern.remove_prefix(fixed.size());
      continue;
    }
    pattern.remove_prefix(1);
    const std::size_t star = pattern.find('*');
    const std::string_view fixed = pattern.substr(0, star);
    std::size_t end = fixed.empty() ? text.size() : text.find(fixed);
    if (end == std::string_view::npos) return std::nullopt;
    parts.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  if (!text.empty()) return std::nullopt;
  return parts;
}

struct Wording {
  // Told by the exit code: CLI11 names some errors after the subcommand.
  CLI::ExitCodes code;
  const char* english;   // CLI11 2.x's sentence, "*" for each part
  const char* japanese;  // a format whose "%s" take the parts by `order`
  std::vector<int> order;
};

// Names and values are quoted as typed, made fit for a message.
const std::vector<Wording>& Wordings() {
  static const std::vector<Wording> table = {
      {CLI::ExitCodes::RequiredError, "* is required", text::kCliUsageRequired, {0}},
      {CLI::ExitCodes::ExtrasError,
       "The following argument was not expected: *",
       text::kCliUsageUnexpected,
       {0}},
      {CLI::ExitCodes::ExtrasError,
       "The following arguments were not expected: *",
       text::kCliUsageUnexpected,
       {0}},
      {CLI::ExitCodes::ExcludesError, "* excludes *", text::kCliUsageExcludes, {0, 1}},
      {CLI::ExitCodes::RequiresError, "* requires *", text::kCliUsageRequires, {0, 1}},
      {CLI::ExitCodes::ArgumentMismatch,
       "*: * required * missing",
       text::kCliUsageMissingValue,
       {0}},
      {CLI::ExitCodes::ArgumentMismatch,
       "*: At least * required but received *",
       text::kCliUsageMissingValue,
       {0}},
      {CLI::ExitCodes::ArgumentMismatch,
       "*: At Most * required but received *",
       text::kCliUsageTooManyValues,
       {0}},
      {CLI::ExitCodes::ArgumentMismatch,
       "Expected exactly * arguments to *, got *",
       text::kCliUsageMissingValue,
       {1}},
      {CLI::ExitCodes::ArgumentMismatch,
       "Expected at least * arguments to *, got *",
       text::kCliUsageMissingValue,
       {1}},
      {CLI::ExitCodes::ValidationError,
       "*: Value * not in range * to *",
       text::kCliUsageOutOfRange,
       {0, 1, 2, 3}},
      {CLI::ExitCodes::ValidationError, "*: * not in *", text::kCliUsageNotMember, {0, 1, 2}},
      {CLI::ExitCodes::ConversionError,
       "Could not convert: * = *",
       text::kCliUsageNotConverted,
       {0, 1}},
      {CLI::ExitCodes::ConversionError,
       "The value * is not an allowed value for *",
       text::kCliUsageNotConverted,
       {1, 0}},
      {CLI::ExitCodes::ConversionError,
       "*: too many inputs for a flag",
       text::kCliUsageFlagValue,
       {0}},
      {CLI::ExitCodes::ConversionError,
       "*: Should be true/false or a number",
       text::kCliUsageFlagValue,
       {0}},
  };
  return table;
}

}  // namespace

std::string UsageErrorText(const CLI::Error& error) {
  const std::string_view what = error.what();
  if (error.get_name() == WordedUsageError::kName) return std::string(what) + "\n";
  for (const Wording& wording : Wordings()) {
    if (error.get_exit_code() != static_cast<int>(wording.code)) continue;
    const auto parts = Match(what, wording.english);
    if (!parts) continue;
    std::vector<std::string> quoted;
    for (int k : wording.order)
      quoted.push_back(QuotableText((*parts)[static_cast<std::size_t>(k)]));
    std::vector<std::string_view> args(quoted.begin(), quoted.end());
    std::string text;
    switch (args.size()) {
      case 1:
        text = FillMessage(wording.japanese, {args[0]});
        break;
      case 2:
        text = FillMessage(wording.japanese, {args[0], args[1]});
        break;
      case 3:
        text = FillMessage(wording.japanese, {args[0], args[1], args[2]});
        break;
      default:
        text = FillMessage(wording.japanese, {args[0], args[1], args[2], args[3]});
        break;
    }
    return text + "\n";
  }
  return fmt::format(text::kCliUsageOther, QuotableText(what)) + "\n";
}

}  // namespace tsc::cli
