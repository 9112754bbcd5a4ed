// SPDX-License-Identifier: GPL-3.0-or-later
// The text-to-number rule of the input fields on any bytes. The first byte
// is the decimal separator if it is a comma, else a full stop is; the rest
// is the field's text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/number_from_text.h"

namespace {

std::optional<long double> Parse(std::string_view text, char separator) {
  try {
    return tsc::NumberFromText(text, separator);
  } catch (const tsc::EConvertError&) {
    return std::nullopt;
  }
}

// Equal, or both refused.
bool Same(const std::optional<long double>& a, const std::optional<long double>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || *a == *b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char separator = data[0] == ',' ? ',' : '.';
  const char other = separator == '.' ? ',' : '.';
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const auto value = Parse(text, separator);
  if (value) {
    if (!std::isfinite(*value)) std::abort();
    // Storing either gives a double or the overflow error; never a crash.
    try {
      const double stored = tsc::StoreDouble(*value);
      if (!std::isfinite(stored)) std::abort();
    } catch (const tsc::EOverflow&) {
    }
    // Spaces around a number change nothing.
    if (!Same(Parse(" " + text + " ", separator), value)) std::abort();
  }
  // Only the separator's byte differs between the two locales.
  if (text.find(other) == std::string::npos) {
    std::string swapped = text;
    for (char& c : swapped) {
      if (c == separator) c = other;
    }
    if (!Same(Parse(swapped, other), value)) std::abort();
  }
  return 0;
}
