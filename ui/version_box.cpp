// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/version_box.h"

#include <QString>

#include "text/history_texts.h"
#include "ui/dialogs.h"

namespace tsc::ui {

// Builds the caption and text anew on each call and hands them to the caller's Dialogs, keeping
// nothing itself.
void ShowVersionBox(QWidget* owner, Dialogs& dialogs) {
  dialogs.MessageBox(owner, QString::fromUtf8(text::kVersionBoxCaption),
                     QString::fromStdString(text::VersionBoxText()), BoxIcon::kNone);
}

}  // namespace tsc::ui
