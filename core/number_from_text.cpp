// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/number_from_text.h"

#include <clocale>
#include <cmath>
#include <cstring>

#include "core/errors.h"

namespace tsc {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 10^k in extended precision; exact up to 10^27, which covers every text
// of ordinary length.
long double PowerOfTen(long long k) {
  if (k <= 27) {
    long double p = 1.0L;
    for (long long i = 0; i < k; ++i) p *= 10.0L;
    return p;
  }
  return std::pow(10.0L, static_cast<long double>(k));
}

// mantissa * 10^n at extended precision. A negative power divides by the
// exact power of ten, so short decimals such as 0.8 come out correctly
// rounded.
long double Scale(long double mantissa, long long n) {
  if (n >= 0) return mantissa * PowerOfTen(n);
  long long k = -n;
  long double value = mantissa;
  // Split huge divisors so that a long mantissa is not cut to 0 early.
  while (k > 4000 && value != 0) {
    value /= PowerOfTen(4000);
    k -= 4000;
  }
  return value / PowerOfTen(k);
}

}  // namespace

long double NumberFromText(std::string_view text, char decimalSeparator) {
  const auto fail = [&]() { return ConvertError(text); };
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;

  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  long double mantissa = 0.0L;
  long long fractionDigits = 0;
  bool mantissaSeen = false;
  while (i < n && IsDigit(text[i])) {
    mantissa = mantissa * 10.0L + static_cast<long double>(text[i] - '0');
    mantissaSeen = true;
    ++i;
  }
  if (i < n && text[i] == decimalSeparator) {
    mantissaSeen = true;
    ++i;
    while (i < n && IsDigit(text[i])) {
      mantissa = mantissa * 10.0L + static_cast<long double>(text[i] - '0');
      ++fractionDigits;
      ++i;
    }
  }
  if (!mantissaSeen) throw fail();

  long long exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    // Digits are taken only while the exponent is below 500; a digit left
    // over fails below as trailing garbage.
    while (i < n && IsDigit(text[i]) && exponent < 500) {
      exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (negativeExponent) exponent = -exponent;
  }

  while (i < n && text[i] == ' ') ++i;
  if (i != n) throw fail();
  if (std::isinf(mantissa)) throw fail();

  long double value = 0.0L;
  if (mantissa != 0.0L) {
    value = Scale(mantissa, exponent - fractionDigits);
    if (std::isinf(value)) throw fail();
  }
  return negative ? -value : value;
}

double StoreDouble(long double value) {
  const double stored = static_cast<double>(value);
  if (std::isinf(stored) && !std::isinf(value)) throw OverflowError();
  return stored;
}

char LocaleDecimalSeparator() {
  const std::lconv* conv = std::localeconv();
  if (conv != nullptr && conv->decimal_point != nullptr &&
      std::strlen(conv->decimal_point) == 1) {
    return conv->decimal_point[0];
  }
  return '.';
}

}  // namespace tsc
