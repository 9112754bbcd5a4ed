#include "ui/app_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

#include "ui/fonts.h"

namespace tsc::ui {

void SetUpApplicationLook() {
  // The classic style draws group box captions on the frame line and sunken
  // edit fields, as the layout expects; Fusion is the fallback.
  if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows")))
    QApplication::setStyle(classic);
  InstallFontSubstitutions();
  // Every text the user sees is Japanese, Qt's own too: the file dialogs'
  // titles and buttons, the edit fields' context menus.
  auto* translator = new QTranslator(qApp);
  if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
  QApplication::setFont(PGothicFont(12));
}

}  // namespace tsc::ui
