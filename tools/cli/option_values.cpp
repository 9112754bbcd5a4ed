// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/option_values.h"

#include <fmt/format.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>

#include "analysis/fit/fit_bounds.h"
#include "analysis/common/message_fill.h"
#include "analysis/files/number_cell.h"
#include "core/errors.h"
#include "core/units.h"
#include "text/cli_texts.h"
#include "text/fit_option_texts.h"
#include "text/fit_texts.h"
#include "tools/cli/usage_errors.h"

namespace tsc::cli {
namespace {

// Turns option texts into checked numbers, rates, ranges, fixed parameters and traps. SplitAt cuts
// a list into parts, Trimmed drops the blanks and tabs around one, Finite reads it, and the
// calling function judges the value. Bad input ends in an exception with the message, except in
// ReadFixedParameters, which returns its refusal for the caller to use. Parts are views into the
// text they came from, so that text must outlive them.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Returns nullopt for whatever the cell reader does not class as a number, so each caller can
// refuse it in its own words.
std::optional<double> Finite(std::string_view text) {
  const analysis::Cell cell = analysis::ReadNumberCell(Trimmed(text));
  if (cell.kind != analysis::CellKind::kNumber) return std::nullopt;
  return cell.value;
}

// A whole number or value, blanks around and a "+" allowed ("@2", "= 1.25").
template <typename Number>
bool ReadWhole(std::string_view text, Number& value) {
  text = Trimmed(text);
  // std::from_chars does not accept a leading "+", so it is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing the end refuses trailing characters: for "2x" from_chars reads the 2 without an
  // error but stops at the x.
  return error == std::errc() && end == text.data() + text.size();
}

// Since this does not return, callers may use a value right after the test that refuses a missing
// one, as FiniteNumber does.
template <typename... Args>
[[noreturn]] void Refuse(fmt::format_string<Args...> format, Args&&... args) {
  throw OptionValueError(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace

// Gives at least one part and keeps empty ones: "a,,b" yields "a", "" and "b", and an empty text
// yields one empty part. Callers rely on this to refuse stray commas.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

double FiniteNumber(const std::string& option, const std::string& text) {
  const auto value = Finite(text);
  if (!value) Refuse(text::kCliBadNumber, option, analysis::QuotableText(text));
  return *value;
}

double PositiveNumber(const std::string& option, const std::string& text) {
  const double value = FiniteNumber(option, text);
  if (!(value > 0)) Refuse(text::kCliNotPositive, option, analysis::QuotableText(text));
  return value;
}

// Takes digits with one optional sign, so "1.5" and "1e3" are refused.
int WholeNumber(const std::string& option, const std::string& text) {
  std::string_view digits = Trimmed(text);
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);
  const bool allDigits =
      !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (!allDigits) Refuse(text::kCliNotWholeNumber, option, analysis::QuotableText(text));
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A number beyond int is not refused but held at the nearer end, so callers have to apply their
  // own limits. With a 32-bit int, "3000000000" gives 2147483647. "-2147483648" passes through
  // here too and still comes out exact.
  if (error == std::errc::result_out_of_range || value > static_cast<unsigned long long>(INT_MAX)) {
    return negative ? INT_MIN : INT_MAX;
  }
  return negative ? -static_cast<int>(value) : static_cast<int>(value);
}

// A bare number counts as K/min: "60" and "60K/min" both give 1 K/s, as "1K/s" does.
double HeatingRateKPerS(const std::string& text) {
  std::string_view number = Trimmed(text);
  double perSecond = 1.0 / kSecondsPerMinute;  // the calculator's field is in K/min
  if (number.ends_with("K/s")) {
    number.remove_suffix(3);
    perSecond = 1.0;
  } else if (number.ends_with("K/min")) {
    number.remove_suffix(5);
  }
  // Finite trims again, so a blank before the unit, as in "2 K/min", is allowed.
  const auto value = Finite(number);
  // Checked after the unit: a rate in K/min near the smallest double would
  // otherwise become 0 K/s.
  const double rateKPerS = value ? *value * perSecond : 0.0;
  // An unreadable number was turned into 0 above, so this one test refuses it along with zero and
  // negative rates.
  if (!(rateKPerS > 0)) Refuse(text::kCliBadHeatingRate, analysis::QuotableText(text));
  // The fit's bounds for every subcommand, in its words.
  if (auto refusal = analysis::fit::HeatingRateRefusal(rateKPerS)) throw OptionValueError(*refusal);
  return rateKPerS;
}

std::vector<double> HeatingRatesKPerS(const std::string& text) {
  std::vector<double> rates;
  for (std::string_view part : SplitAt(text, ',')) {
    rates.push_back(HeatingRateKPerS(std::string(part)));
  }
  return rates;
}

std::vector<double> HeatingRatesPerFile(const std::string& text, std::size_t files) {
  // No text means that no rates were given, which is allowed and skips the count.
  if (text.empty()) return {};
  std::vector<double> rates = HeatingRatesKPerS(text);
  if (rates.size() != files) {
    Refuse(text::kCliRateCount, std::to_string(rates.size()), std::to_string(files));
  }
  return rates;
}

analysis::TemperatureRange RangeK(const std::string& text, bool celsius) {
  const std::vector<std::string_view> ends = SplitAt(text, ':');
  std::optional<double> low, high;
  if (ends.size() == 2) {
    low = Finite(ends[0]);
    high = Finite(ends[1]);
  }
  // Compared in kelvin: two Celsius ends closer than 273.15's rounding step
  // would otherwise become one temperature.
  const double shift = celsius ? kZeroCelsiusK : 0.0;
  const analysis::TemperatureRange range{low.value_or(0.0) + shift, high.value_or(0.0) + shift};
  // The 0.0 put in for a missing end never gets out, because it is refused here. So are equal or
  // reversed ends. In Celsius "20:80" becomes 293.15 to 353.15 K.
  if (!low || !high || !(range.lowK < range.highK)) {
    Refuse(text::kCliBadRange, analysis::QuotableText(text));
  }
  return range;
}

std::vector<double> PeakTemperaturesK(const std::string& list, bool celsius) {
  std::vector<double> temperatures;
  // An empty item (an empty list, a comma at either end or two together)
  // is refused with the rest.
  for (std::string_view item : SplitAt(list, ',')) {
    const auto value = Finite(item);
    if (!value) Refuse(text::kFitBadTemperatures, analysis::QuotableText(list));
    temperatures.push_back(celsius ? *value + kZeroCelsiusK : *value);
  }
  return temperatures;
}

// Reads items of the form name=value or name@peak=value, so "E@2 = 1.25" gives name E, peak 2 and
// value 1.25. Items before a bad one have already been added to `out` when the refusal is
// returned.
std::optional<std::string> ReadFixedParameters(std::string_view text,
                                               std::vector<analysis::fit::FixedParameter>& out) {
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const auto refuse = [&] {
      return fmt::format(text::kFitFixBadItem, analysis::QuotableText(item));
    };
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) return refuse();
    std::string_view name = Trimmed(item.substr(0, equals));
    analysis::fit::FixedParameter fixed;
    if (const std::size_t at = name.find('@'); at != std::string_view::npos) {
      // Peaks count from 1, so "@0" is refused. Without "@" the peak keeps the default of
      // FixedParameter.
      if (!ReadWhole(name.substr(at + 1), fixed.peak) || fixed.peak < 1) return refuse();
      name = Trimmed(name.substr(0, at));
    }
    // from_chars also reads "inf" and "nan", hence the test for a finite value.
    if (name.empty() || !ReadWhole(item.substr(equals + 1), fixed.value) ||
        !std::isfinite(fixed.value)) {
      return refuse();
    }
    fixed.name = std::string(name);
    out.push_back(fixed);
    // After a trailing comma the loop runs once more on an empty item, which is refused for want
    // of "=".
    if (comma == std::string_view::npos) return std::nullopt;
    text.remove_prefix(comma + 1);
  }
}

// Gathers the parameters of all items into one list, in the order given; the first refusal ends
// the reading.
std::vector<analysis::fit::FixedParameter> FixedParameters(const std::vector<std::string>& items) {
  std::vector<analysis::fit::FixedParameter> fixed;
  for (const std::string& item : items) {
    if (auto refusal = ReadFixedParameters(item, fixed)) {
      throw WordedUsageError(*refusal);
    }
  }
  return fixed;
}

analysis::TrapLevel TrapFromText(const std::string& text) {
  const std::vector<std::string_view> parts = SplitAt(text, ',');
  std::vector<double> values;
  for (std::string_view part : parts) {
    const auto value = Finite(part);
    if (!value) break;
    values.push_back(*value);
  }
  // Reading stops at the first bad part, which leaves fewer values than parts. Comparing the sizes
  // therefore catches a bad number as well as a wrong count.
  if (values.size() != parts.size() || (values.size() != 3 && values.size() != 4)) {
    Refuse(text::kCliBadTrap, analysis::QuotableText(text));
  }
  analysis::TrapLevel trap;
  trap.activationEnergyEv = values[0];
  trap.frequencyFactorPerS = values[1];
  trap.trapDensityPerCm2 = values[2];
  trap.kineticOrderB = values.size() == 4 ? values[3] : 1.0;
  // Compared exactly, since 1 and 2 have exact doubles: "2.0" is second order, "2.001" general.
  trap.order = trap.kineticOrderB == 1.0   ? analysis::PeakOrder::kFirst
               : trap.kineticOrderB == 2.0 ? analysis::PeakOrder::kSecond
                                           : analysis::PeakOrder::kGeneral;
  return trap;
}

std::vector<std::string> UnitNames() {
  std::vector<std::string> names;
  for (const UnitRow& row : UnitTable()) names.emplace_back(row.cliName);
  return names;
}

// Strips the frame of a caption, "[ A ]" to "A"; a caption without it is returned unchanged.
std::string UnitSymbol(const UnitRow& unit) {
  std::string_view caption = unit.caption;
  if (caption.starts_with("[ ")) caption.remove_prefix(2);
  if (caption.ends_with(" ]")) caption.remove_suffix(2);
  return std::string(caption);
}

}  // namespace tsc::cli
