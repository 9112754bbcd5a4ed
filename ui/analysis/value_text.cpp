/*
 * Formats doubles as text in three ways: rounded to significant digits, as a value with its error,
 * or with every digit needed to read the same double back. Each way builds its text with a point
 * and swaps in the caller's separator as the last step. A value that is not finite becomes "-",
 * and an error that is missing, not finite or not positive is left out.
 */
#include "ui/analysis/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tsc::ui::analysis {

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

// The power of ten of the leading digit: 490.5 gives 2, 0.73 gives -1. Zero has none, so callers
// must exclude it first.
int Decade(double value) { return static_cast<int>(std::floor(std::log10(std::fabs(value)))); }

}  // namespace

std::string ValueText(double value, char decimalSeparator, int significantDigits) {
  if (!std::isfinite(value)) return "-";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", significantDigits, value);
  return WithSeparator(buffer, decimalSeparator);
}

std::string ValueErrorText(double value, std::optional<double> sigma, char decimalSeparator) {
  if (!sigma || !std::isfinite(*sigma) || *sigma <= 0 || !std::isfinite(value))
    return ValueText(value, decimalSeparator);
  const int errorDecade = Decade(*sigma);
  const int lastDigit = errorDecade - 1;  // two significant digits of the error
  const int valueDecade = value != 0 ? Decade(value) : errorDecade;
  // Plain digits while they stay short; a shared power of ten beyond.
  if (valueDecade >= -4 && valueDecade < 6 && lastDigit >= -9) {
    // The error sets the decimals of both: 490.512 with 0.734 has errorDecade -1 and lastDigit -2,
    // so 2 decimals and "490.51 ± 0.73".
    const int decimals = std::max(0, -lastDigit);
    return WithSeparator(Fixed(value, decimals) + " ± " + Fixed(*sigma, decimals),
                         decimalSeparator);
  }
  // The larger decade is shared: 1.234e12 with 5.6e10 gives decade 12, 3 decimals and "(1.234 ±
  // 0.056)e+12".
  const int decade = std::max(valueDecade, errorDecade);
  const double scale = std::pow(10.0, decade);
  const int decimals = std::max(0, decade - lastDigit);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "e%+03d", decade);
  return WithSeparator(
      "(" + Fixed(value / scale, decimals) + " ± " + Fixed(*sigma / scale, decimals) + ")" +
          exponent,
      decimalSeparator);
}

std::string ExactText(double value, char decimalSeparator) {
  if (!std::isfinite(value)) return "-";
  char buffer[64];
  // Without a precision, to_chars writes the shortest digits that read back as the same double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return WithSeparator(std::string(buffer, result.ptr), decimalSeparator);
}

}  // namespace tsc::ui::analysis
