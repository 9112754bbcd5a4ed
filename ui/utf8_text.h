// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of text/ and of the analysis library (UTF-8) as the widgets take
// them.
#pragma once

#include <QString>
#include <string>

namespace tsc::ui {

inline QString FromUtf8(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString FromUtf8(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace tsc::ui
