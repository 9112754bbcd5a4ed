// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/axis_labels.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <string>

#include "core/number_from_text.h"

namespace tsc::ui {

namespace {

// Drops trailing zeros of the fraction, and the point with them.
std::string TrimFraction(std::string digits) {
  const auto point = digits.find('.');
  if (point == std::string::npos) return digits;
  auto end = digits.find_last_not_of('0');
  if (end == point) --end;
  digits.erase(end + 1);
  return digits;
}

QString NonFinite(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

}  // namespace

QString ScientificLabel(double value, QChar decimalSeparator) {
  if (!std::isfinite(value)) return NonFinite(value);
  if (value == 0) return QStringLiteral("0E+00");
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 4);
  const std::string text(buffer, result.ptr);
  const auto exponentAt = text.find('e');
  const std::string mantissa = TrimFraction(text.substr(0, exponentAt));
  const int exponent = std::stoi(text.substr(exponentAt + 1));
  QString out = QString::fromStdString(mantissa);
  out.replace(QLatin1Char('.'), decimalSeparator);
  out += QLatin1Char('E');
  out += exponent < 0 ? QLatin1Char('-') : QLatin1Char('+');
  out += QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
  return out;
}

QString GroupedLabel(double value, QChar decimalSeparator, QChar thousandsSeparator) {
  if (!std::isfinite(value)) return NonFinite(value);
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  std::string text = TrimFraction(std::string(buffer, result.ptr));
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  // A value that rounds to zero is written without its sign.
  if (text.find_first_not_of("0.") == std::string::npos) negative = false;
  const auto point = text.find('.');
  const std::string whole = text.substr(0, point);
  QString out;
  if (negative) out += QLatin1Char('-');
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out += thousandsSeparator;
    out += QLatin1Char(whole[i]);
  }
  if (point != std::string::npos) {
    out += decimalSeparator;
    out += QString::fromStdString(text.substr(point + 1));
  }
  return out;
}

QChar RegionalDecimalSeparator() { return QLatin1Char(tsc::LocaleDecimalSeparator()); }

QChar RegionalThousandsSeparator() {
  const std::lconv* conv = std::localeconv();
  // A locale may name a multi-byte separator (U+202F in French) or none.
  const QString sep = conv != nullptr && conv->thousands_sep != nullptr
                          ? QString::fromLocal8Bit(conv->thousands_sep)
                          : QString();
  const QChar decimal = RegionalDecimalSeparator();
  if (sep.size() == 1 && sep[0] != decimal) return sep[0];
  // Never the decimal separator itself, or 1,234,5 could not be read.
  return decimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
}

std::vector<double> NiceTicks(double min, double max, int maxTicks) {
  std::vector<double> ticks;
  if (!std::isfinite(min) || !std::isfinite(max) || !(min < max) || maxTicks < 1) return ticks;
  // Long double keeps the span finite for the widest double range and the
  // step above zero for the narrowest.
  const long double span = static_cast<long double>(max) - static_cast<long double>(min);
  const long double raw = span / maxTicks;
  const long double magnitude = std::pow(10.0L, std::floor(std::log10(raw)));
  long double step = magnitude * 10;
  for (const long double factor : {1.0L, 2.0L, 5.0L, 10.0L}) {
    if (magnitude * factor >= raw) {
      step = magnitude * factor;
      break;
    }
  }
  const long double first = std::ceil(static_cast<long double>(min) / step);
  for (long double k = first; ticks.size() <= static_cast<std::size_t>(maxTicks) + 1; k += 1) {
    const long double tick = k * step;
    if (tick > max) break;
    // Far from zero k may stop growing; never repeat a tick.
    if (!ticks.empty() && static_cast<double>(tick) <= ticks.back()) break;
    ticks.push_back(static_cast<double>(tick));
  }
  return ticks;
}

}  // namespace tsc::ui
