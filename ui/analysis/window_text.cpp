// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/window_text.h"

#include <string>

#include "analysis/files/number_cell.h"
#include "core/units.h"
#include "ui/axis_labels.h"

namespace tsc::ui::analysis {

QString Fill(const char* format, const QStringList& args) {
  QString text = QString::fromUtf8(format);
  qsizetype from = 0;
  for (const QString& arg : args) {
    const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
    // With more arguments than marks, the surplus arguments are dropped.
    if (at < 0) break;
    text.replace(at, 2, arg);
    // Filling "%s K" with "300" sets from to 3, so the search resumes at " K".
    from = at + arg.size();
  }
  return text;
}

// RegionalDecimalSeparator builds its QChar from a single Latin-1 char, so converting back loses
// nothing.
char Separator() { return RegionalDecimalSeparator().toLatin1(); }

std::optional<double> FieldNumber(const QString& text) {
  const std::string trimmed = text.trimmed().toStdString();
  // The regional reading wins; the point is tried only when that gives no number.
  for (char sep : {Separator(), '.'}) {
    const auto cell = tsc::analysis::ReadNumberCell(trimmed, sep);
    if (cell.kind == tsc::analysis::CellKind::kNumber) return cell.value;
  }
  return std::nullopt;
}

std::optional<double> FieldTemperatureK(const QString& text) {
  QString trimmed = text.trimmed();
  double offset = 0;
  // "°C" must come before "C", or "25°C" would lose only its last letter and keep the degree sign.
  for (const QString& suffix : {QStringLiteral("°C"), QStringLiteral("C"), QStringLiteral("c")})
    if (trimmed.endsWith(suffix)) {
      trimmed.chop(suffix.size());
      offset = tsc::kZeroCelsiusK;
      break;
    }
  // For "25 °C" the chop leaves "25 ", whose space FieldNumber trims.
  const std::optional<double> value = FieldNumber(trimmed);
  if (!value) return std::nullopt;
  return *value + offset;
}

}  // namespace tsc::ui::analysis
