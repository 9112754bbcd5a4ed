// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tsc {

// Turns a double into text by rounding twice: to_chars gives 18 digits, then the 16th alone
// decides the rounding to 15. Trailing zeros go, and the decimal exponent chooses between plain
// and scientific notation.
std::string NumberText(double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // Also catches negative zero, which therefore shows no sign.
  if (value == 0) return "0";

  // 18 significant digits, correctly rounded (ties to even on the exact
  // binary value), independent of the C locale.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific, 17);
  const std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
  // sci is "d.ddddddddddddddddde[+-]XX".
  std::string digits;
  digits += sci[0];
  const auto ePos = sci.find('e');
  digits.append(sci.substr(2, ePos - 2));
  // e counts the digits before the decimal point: 123.4 is 1.234e+02, so e is 3.
  int e = std::atoi(std::string(sci.substr(ePos + 1)).c_str()) + 1;

  // Round to 15 digits on the 16th digit alone.
  const bool roundUp = digits[15] >= '5';
  digits.resize(15);
  if (roundUp) {
    int k = 14;
    while (k >= 0 && digits[static_cast<std::size_t>(k)] == '9') {
      digits[static_cast<std::size_t>(k)] = '0';
      --k;
    }
    if (k >= 0) {
      ++digits[static_cast<std::size_t>(k)];
    } else {
      // All 15 digits were 9: 9.9999999999999999 would carry to a single 1 with e going from 1 to
      // 2, giving 10.
      digits.assign(1, '1');
      ++e;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  std::string out;
  if (value < 0) out += '-';
  // 0.00012 has e = -3 and stays plain; 0.000012 has e = -4 and becomes 1.2E-5.
  if (e > 15 || e < -3) {
    out += digits[0];
    if (count > 1) {
      out += decimalSeparator;
      out.append(digits, 1, std::string::npos);
    }
    out += 'E';
    const int shown = e - 1;
    if (shown < 0) out += '-';
    out += std::to_string(std::abs(shown));
  } else if (e >= 1) {
    // Zeros dropped earlier are put back here: 1200 has digits "12" and e = 4.
    for (int k = 0; k < e; ++k) out += k < count ? digits[static_cast<std::size_t>(k)] : '0';
    if (count > e) {
      out += decimalSeparator;
      out.append(digits, static_cast<std::size_t>(e), std::string::npos);
    }
  } else {
    out += '0';
    out += decimalSeparator;
    out.append(static_cast<std::size_t>(-e), '0');
    out += digits;
  }
  return out;
}

}  // namespace tsc
