// SPDX-License-Identifier: GPL-3.0-or-later
// Axis label texts and tick positions for the chart's automatic scaling.
#pragma once

#include <QChar>
#include <QString>
#include <vector>

namespace tsc::ui {

// "0.####E+00": one digit, up to four decimals without trailing zeros,
// "E", the exponent's sign always and at least two exponent digits.
// 1.23456e-11 -> "1.2346E-11", 5e-12 -> "5E-12", 0 -> "0E+00".
QString ScientificLabel(double value, QChar decimalSeparator);

// "#,##0.###": thousands grouped, up to three decimals without trailing
// zeros. 1234.5 -> "1,234.5", 400 -> "400".
QString GroupedLabel(double value, QChar decimalSeparator, QChar thousandsSeparator);

// The separators of the user's regional settings (the C locale Qt set up),
// "." and "," where they name none; the thousands separator is never the
// decimal one.
QChar RegionalDecimalSeparator();
QChar RegionalThousandsSeparator();

// Tick values k * step inside [min, max] with step 1, 2 or 5 times a power
// of ten, at most maxTicks + 1 of them. Empty for a range that is not finite
// or not increasing.
std::vector<double> NiceTicks(double min, double max, int maxTicks);

}  // namespace tsc::ui
