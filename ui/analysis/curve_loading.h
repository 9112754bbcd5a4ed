// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a curve file for the analysis window, from the menu, a drop or
// the heating-rate tab: binary data and parse errors end in a message box
// that names the cause, and the caller gets nothing.
#pragma once

#include <QString>
#include <optional>

#include "analysis/measured_curve.h"
#include "ui/dialogs.h"

class QWidget;

namespace tsc::ui::analysis {

std::optional<tsc::analysis::MeasuredCurve> LoadCurve(Dialogs& dialogs, QWidget* owner,
                                                      const QString& path);

}  // namespace tsc::ui::analysis
