// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/command_guard.h"

#include <QCoreApplication>
#include <exception>

#include "core/errors.h"
#include "text/ui_texts.h"
#include "ui/dialogs.h"

namespace tsc::ui {

QString ExceptionBoxCaption() {
  return QString::fromStdString(
      tsc::ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
}

void ShowExceptionBox(Dialogs& dialogs, const std::string& message) {
  dialogs.MessageBox(nullptr, ExceptionBoxCaption(),
                     QString::fromStdString(tsc::ExceptionBoxText(message)), BoxIcon::kError);
}

bool RunGuarded(Dialogs& dialogs, const std::function<void()>& command) {
  // Qt must never see an exception leave a slot, so every kind ends here.
  try {
    command();
    return true;
  } catch (const tsc::Exception& error) {
    ShowExceptionBox(dialogs, error.Message());
  } catch (const std::exception& error) {
    ShowExceptionBox(dialogs, error.what());
  } catch (...) {
    ShowExceptionBox(dialogs, text::kUnknownException);
  }
  return false;
}

}  // namespace tsc::ui
