// SPDX-License-Identifier: GPL-3.0-or-later
// The one text-to-number rule for the input fields.
#pragma once

#include <string_view>

namespace tsc {

// Parses a field's text (spaces, sign, digits with the decimal separator,
// optional exponent, spaces) at extended precision. Throws EConvertError
// quoting the whole text when it is not a number or exceeds the extended
// range.
long double NumberFromText(std::string_view text, char decimalSeparator);

// Rounds an extended value to double as a store does; a magnitude beyond the
// largest double throws EOverflow. Tiny values become subnormal or 0.
double StoreDouble(long double value);

// The decimal separator named by the current C locale's LC_NUMERIC,
// "." when it names none or more than one byte.
char LocaleDecimalSeparator();

}  // namespace tsc
