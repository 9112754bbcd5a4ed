// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/common/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tsc::analysis {

namespace {

std::string WithSeparator(std::string text, char decimalSeparator) {
  std::replace(text.begin(), text.end(), '.', decimalSeparator);
  return text;
}

std::string Fixed(double value, int decimals) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string Exponent(int decade) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "e%+03d", decade);
  return buffer;
}

// Beyond kMostRuleDigits significant digits the value is cut to seven.
constexpr int kMostShownDigits = 7;
constexpr int kMostRuleDigits = 6;

int Decade(double value) { return static_cast<int>(std::floor(std::log10(std::fabs(value)))); }

// The value rounded to `decimals` places after its first significant digit,
// as printf's "%e" gives it: the mantissa and its power of ten, taken after
// the rounding, so that 9.9999999e11 with six is 1.000000 and 12, never
// 10.000000 and 11.
struct Scientific {
  std::string mantissa;
  int decade;
};

Scientific RoundedScientific(double value, int decimals) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*e", decimals, value);
  const char *exponent = std::strchr(buffer, 'e');
  if (!exponent) return {buffer, Decade(value)};
  return {std::string(buffer, static_cast<std::size_t>(exponent - buffer)),
          std::atoi(exponent + 1)};
}

// Two significant digits, rounded: 0.00123 -> 0.0012, 0.0996 -> 0.10.
double RoundedError(double sigma) {
  const double unit = std::pow(10.0, Decade(sigma) - 1);
  return std::round(sigma / unit) * unit;
}

}  // namespace

std::string ValueText(double value, char decimalSeparator, int significantDigits) {
  if (!std::isfinite(value)) return "-";
  return WithSeparator(SignificantText(value, significantDigits), decimalSeparator);
}

std::string ValueErrorText(double value, std::optional<double> sigma, char decimalSeparator) {
  if (!sigma || !std::isfinite(*sigma) || *sigma <= 0 || !std::isfinite(value))
    return ValueText(value, decimalSeparator);
  const double error = RoundedError(*sigma);
  const int errorDecade = Decade(error);
  const int lastDigit = errorDecade - 1;  // the error's second significant digit
  // The value's own decade, or the error's when the value rounds to nothing.
  // Taken after rounding at the error's place: 9.996e10 ± 1.2e9 is 1.000e+11.
  const bool valueHasDigits = std::fabs(value) >= std::pow(10.0, lastDigit);
  // A value the error's place would round to 0 keeps two digits of its own:
  // 0.4876 ± 99 is "0.49 ± 99", never "0 ± 99", which reads as a fitted 0.
  if (!valueHasDigits && value != 0)
    return ValueText(value, decimalSeparator, 2) + " ± " + ValueText(error, decimalSeparator, 2);
  const int valueDecade =
      valueHasDigits ? RoundedScientific(value, Decade(value) - lastDigit).decade : errorDecade;
  const int digits = valueDecade - lastDigit + 1;  // significant digits of the value
  if (digits <= kMostRuleDigits) {
    // An error at most a few decimals below the point: plain digits, the
    // error in the same places ("490.470 ± 0.031").
    if (valueDecade >= -3 && valueDecade < 6 && lastDigit >= -6) {
      const int decimals = std::max(0, -lastDigit);
      return WithSeparator(Fixed(value, decimals) + " ± " + Fixed(error, decimals),
                           decimalSeparator);
    }
    // Else one power of ten for both, the value's ("(8.01 ± 0.12)e+10",
    // "(5 ± 12)e+17").
    const double scale = std::pow(10.0, valueDecade);
    const int decimals = std::max(0, valueDecade - lastDigit);
    return WithSeparator("(" + Fixed(value / scale, decimals) + " ± " +
                             Fixed(error / scale, decimals) + ")" + Exponent(valueDecade),
                         decimalSeparator);
  }
  // An error far below the value, as for a curve without noise: its
  // digits would make a column 17 characters wide for no reader's benefit.
  // Seven significant digits, and "(<1)": less than one in the last of them.
  // The tool tip, the clipboard and the CSV keep every digit.
  const Scientific shown = RoundedScientific(value, kMostShownDigits - 1);
  const int shownDecade = shown.decade;
  const int shownLast = shownDecade - (kMostShownDigits - 1);
  if (shownDecade >= -3 && shownDecade < 6)
    return WithSeparator(Fixed(value, std::max(0, -shownLast)) + "(<1)", decimalSeparator);
  return WithSeparator(shown.mantissa + "(<1)" + Exponent(shownDecade), decimalSeparator);
}

bool Undetermined(double value, std::optional<double> sigma) {
  return sigma && std::isfinite(value) && !(*sigma < std::fabs(value));
}

std::string ExactText(double value, char decimalSeparator) {
  if (!std::isfinite(value)) return "-";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return WithSeparator(std::string(buffer, result.ptr), decimalSeparator);
}

std::string SignificantText(double value, int digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  return buffer;
}

}  // namespace tsc::analysis
