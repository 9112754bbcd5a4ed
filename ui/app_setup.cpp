// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app_setup.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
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
  // The window's icon comes from the icon theme. Looking also in
  // bin/../share/icons beside the program finds it under any install prefix
  // and in the build folder, which lays the icons out the same way.
  const QString besideProgram =
      QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/icons"));
  if (!QIcon::themeSearchPaths().contains(besideProgram))
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << besideProgram);
  // Without a desktop (offscreen) Qt names no theme; hicolor is the one
  // every theme falls back to.
  if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
  QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kApplicationId)));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
}

}  // namespace tsc::ui
