// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where a failed command reaches the user: the exception box.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>

namespace tsc::ui {

class Dialogs;

// Caption of the exception box: the application title made from the
// executable's name ("tsc" for the program tsc, "Calc" for CALC.EXE).
QString ExceptionBoxCaption();

// Shows `message` in the exception box: "." rule, error icon, OK,
// modal to the whole application.
void ShowExceptionBox(Dialogs& dialogs, const std::string& message);

// What the exception box says for a failure: the program's own message, the
// library's what(), or the text for an unknown kind. For a worker thread,
// which catches there and shows the box once it is back on the window's.
std::string ExceptionMessage(const std::exception_ptr& error);

// Runs `command`; any exception it throws ends it and is shown in the
// exception box. Returns false when it failed.
bool RunGuarded(Dialogs& dialogs, const std::function<void()>& command);

}  // namespace tsc::ui
