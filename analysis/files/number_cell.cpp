// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/files/number_cell.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace tsc::analysis {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only x is lowered, so b must be given in lower case. The size test has to come first because
// std::equal reads as many characters of b as a has. The cast keeps std::tolower defined for bytes
// above 127, which a signed char holds as negative.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == y;
         });
}

bool IsNonFiniteWord(std::string_view unsignedText) {
  return EqualsIgnoringCase(unsignedText, "nan") || EqualsIgnoringCase(unsignedText, "inf") ||
         EqualsIgnoringCase(unsignedText, "infinity");
}

}  // namespace

Cell ReadNumberCell(std::string_view text, char decimalSeparator) {
  std::string_view rest = text;
  const bool negative = !rest.empty() && rest.front() == '-';
  // Takes off one sign at most: "--5" leaves "-5", whose scan finds no digit and is refused. A '+'
  // is never copied to `plain`, since from_chars accepts no leading plus.
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) rest.remove_prefix(1);
  // Has to come before the digit scan, which would report these words as kNotNumber.
  if (IsNonFiniteWord(rest)) return {CellKind::kNotFinite, 0};

  // Validate the whole text first: from_chars alone would stop early on
  // "300K" and read "0x10" as 0.
  std::string plain = negative ? "-" : "";
  std::size_t i = 0;
  std::size_t mantissaDigits = 0;
  bool separatorSeen = false;
  for (; i < rest.size(); ++i) {
    const char c = rest[i];
    if (IsDigit(c)) {
      ++mantissaDigits;
      plain += c;
    } else if (c == decimalSeparator && !separatorSeen) {
      separatorSeen = true;
      // from_chars knows only '.', whatever the cell's separator. A second separator ends the scan
      // and is then refused, as it is no 'e'.
      plain += '.';
    } else {
      break;
    }
  }
  // Refuses "", "-", "." and "e5", while "2." and ".5" pass with one digit.
  if (mantissaDigits == 0) return {};
  if (i < rest.size()) {
    if (rest[i] != 'e' && rest[i] != 'E') return {};
    plain += 'e';
    ++i;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) plain += rest[i++];
    const std::size_t exponentStart = i;
    for (; i < rest.size() && IsDigit(rest[i]); ++i) plain += rest[i];
    if (i == exponentStart || i != rest.size()) return {};
  }

  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error == std::errc() && end == plain.data() + plain.size()) return {CellKind::kNumber, value};
  // from_chars leaves `value` unchanged when out of range, so the text itself must tell overflow
  // from underflow.
  if (error != std::errc::result_out_of_range) return {};

  // Out of range: too large is refused, too small is a zero. The decimal
  // exponent of the leading non-zero digit tells which.
  const std::size_t signSize = negative ? 1 : 0;
  const std::size_t ePos = std::min(plain.find('e'), plain.size());
  const std::string_view mantissa(plain.data() + signSize, ePos - signSize);
  const std::size_t dot = mantissa.find('.');
  const long long integerDigits =
      static_cast<long long>(dot == std::string_view::npos ? mantissa.size() : dot);
  long long leadExponent = 0;
  long long position = 0;  // digits passed before the leading non-zero one
  bool found = false;
  for (char c : mantissa) {
    if (c == '.') continue;
    if (c != '0') {
      // "1234" gives 4 - 1 - 0 = 3; "0.001" passes three zeros and gives 1 - 1 - 3 = -3.
      leadExponent = integerDigits - 1 - position;
      found = true;
      break;
    }
    ++position;
  }
  long long exponent = 0;
  if (ePos < plain.size()) {
    // The exponent text can be arbitrarily long; beyond nine digits only its
    // sign matters.
    std::string_view exponentText(plain.data() + ePos + 1, plain.size() - ePos - 1);
    const bool exponentNegative = exponentText.front() == '-';
    if (exponentText.front() == '-' || exponentText.front() == '+') exponentText.remove_prefix(1);
    while (exponentText.size() > 1 && exponentText.front() == '0') exponentText.remove_prefix(1);
    if (exponentText.size() > 9) {
      exponent = 1000000000LL;
    } else {
      std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    }
    if (exponentNegative) exponent = -exponent;
  }
  // The sign of the sum is enough, as only magnitudes far from 1 get here: "-1e-400" gives 0 - 400
  // and becomes -0.0, "1e400" gives 400 and is not finite.
  if (!found || leadExponent + exponent < 0) return {CellKind::kNumber, negative ? -0.0 : 0.0};
  return {CellKind::kNotFinite, 0};
}

}  // namespace tsc::analysis
