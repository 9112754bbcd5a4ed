#include "ui/app_setup.h"

#include <QApplication>
#include <QStyleFactory>

#include "ui/fonts.h"

namespace tsc::ui {

void SetUpApplicationLook() {
  // The classic style draws group box captions on the frame line and sunken
  // edit fields, as the layout expects; Fusion is the fallback.
  if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows")))
    QApplication::setStyle(classic);
  InstallFontSubstitutions();
  QApplication::setFont(PGothicFont(12));
}

}  // namespace tsc::ui
