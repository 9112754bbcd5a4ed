// The desktop program: the main window first, the hidden history window,
// then the event loop until the main window is closed. Exit code 0.
#include <QApplication>
#include <memory>

#include "ui/command_guard.h"
#include "ui/fonts.h"
#include "ui/qt_dialogs.h"
#include "ui/tform1.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tsc::ui::QtDialogs dialogs;
  tsc::ui::RunGuarded(dialogs, [&] {
    tsc::ui::InstallFontSubstitutions();
    QApplication::setFont(tsc::ui::PGothicFont(12));

    tsc::ui::TForm1 form1(dialogs);
    auto form2 = std::make_unique<QWidget>();
    form2->setObjectName(QStringLiteral("Form2"));
    // Closing the main window ends the program even while the history
    // window is open.
    form2->setAttribute(Qt::WA_QuitOnClose, false);
    form1.SetHistoryWindow(form2.get());

    form1.show();
    QApplication::exec();
  });
  return 0;
}
