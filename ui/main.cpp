// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program: the main window first, the hidden history window,
// then the event loop until the main window is closed. Exit code 0.
#include <QApplication>

#include "analysis/fit/solver_logging.h"
#include "core/interrupt_cleanup.h"
#include "ui/app_setup.h"
#include "ui/command_guard.h"
#include "ui/form2.h"
#include "ui/qt_dialogs.h"
#include "ui/tform1.h"

int main(int argc, char** argv) {
  tsc::analysis::fit::SilenceSolverLogging();
  tsc::RemoveTemporaryFilesOnInterrupt();
  QApplication application(argc, argv);
  tsc::ui::QtDialogs dialogs;
  tsc::ui::RunGuarded(dialogs, [&] {
    tsc::ui::SetUpApplicationLook();

    // Form1 is made first and is the main window; Form2 stays hidden.
    tsc::ui::TForm1 form1(dialogs);
    tsc::ui::TForm2 form2;
    // Closing the main window ends the program even while the history
    // window is open.
    form2.setAttribute(Qt::WA_QuitOnClose, false);
    form1.SetHistoryWindow(&form2);

    form1.show();
    QApplication::exec();
  });
  return 0;
}
