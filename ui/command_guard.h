// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where a failed command reaches the user: the exception box.
#pragma once

#include <QString>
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

// Runs `command`; any exception it throws ends it and is shown in the
// exception box. Returns false when it failed.
bool RunGuarded(Dialogs& dialogs, const std::function<void()>& command);

}  // namespace tsc::ui
