// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis window's texts: messages of text/ with their marks filled,
// and the numbers typed in its fields.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tsc::ui::analysis {

// Fills each "%s" of a UTF-8 text in turn, in one pass, so an argument that
// holds "%s" itself is never filled: Fill("%s – %s K", {"300", "500"}) ->
// "300 – 500 K". Marks beyond the arguments stay.
QString Fill(const char* format, const QStringList& args);

// The region's decimal separator, as the analysis' number texts take it.
char Separator();

// A field's number, with the regional decimal separator or a point; nothing
// for anything else.
std::optional<double> FieldNumber(const QString& text);

// A temperature field in K, or in °C when it ends in "°C" or "C".
std::optional<double> FieldTemperatureK(const QString& text);

}  // namespace tsc::ui::analysis
