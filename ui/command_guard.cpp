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

// Rethrowing is the way to get the type back from an opaque exception_ptr, so the handlers below
// can sort it. `error` must not be null: rethrowing a null pointer is undefined.
std::string ExceptionMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const tsc::Exception& known) {
    return known.Message();
  } catch (const std::exception& library) {
    return library.what();
  } catch (...) {
  }
  // Reached only through the empty handler above, since the rethrow never returns; a thrown int,
  // for example, ends here.
  return text::kUnknownException;
}

bool RunGuarded(Dialogs& dialogs, const std::function<void()>& command) {
  // Qt must never see an exception leave a slot, so every kind ends here.
  try {
    command();
    return true;
  } catch (...) {
    // Inside a handler current_exception() is not null, as ExceptionMessage requires.
    ShowExceptionBox(dialogs, ExceptionMessage(std::current_exception()));
  }
  return false;
}

}  // namespace tsc::ui
