// SPDX-License-Identifier: GPL-3.0-or-later
// The version box: title, version, maker and production date.
#pragma once

class QWidget;

namespace tsc::ui {

class Dialogs;

// A message box owned by `owner` (modal to it) with no icon and one OK
// button; returns when it is closed.
void ShowVersionBox(QWidget* owner, Dialogs& dialogs);

}  // namespace tsc::ui
