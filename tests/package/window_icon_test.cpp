// SPDX-License-Identifier: GPL-3.0-or-later
// The window takes its icon from the icon theme laid out in the build folder
// (share/icons beside the program's folder), as the installed program takes
// it from <prefix>/share/icons. The user's and the system's icon folders are
// hidden, so an icon installed on this machine cannot stand in for it.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/ui/fake_dialogs.h"
#include "ui/app_setup.h"
#include "ui/tform1.h"

class WindowIconTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  void applicationIconIsTheInstalledName() {
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.name(), QStringLiteral(TSC_APP_ID));
    QCOMPARE(QString::fromLatin1(tsc::ui::kApplicationId), QStringLiteral(TSC_APP_ID));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(TSC_APP_ID));
  }

  void everyRenderedSizeIsFound_data() {
    QTest::addColumn<int>("size");
    for (int size : {48, 64, 128, 256}) QTest::newRow(qPrintable(QString::number(size))) << size;
  }

  // Each PNG is there and shows the icon: an opaque plate in the middle,
  // transparent corners outside its rounded edge.
  void everyRenderedSizeIsFound() {
    QFETCH(int, size);
    const QIcon icon = QApplication::windowIcon();
    QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
             qPrintable(QStringLiteral("sizes found: %1").arg(icon.availableSizes().size())));
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
  }

  void mainWindowShowsIt() {
    tsc::ui::testing::FakeDialogs dialogs;
    tsc::ui::TForm1 form(dialogs);
    QCOMPARE(form.windowIcon().name(), QStringLiteral(TSC_APP_ID));
  }
};

int main(int argc, char** argv) {
  QTemporaryDir empty;
  if (!empty.isValid()) return 1;
  const QByteArray path = QFile::encodeName(empty.path());
  qputenv("HOME", path);
  qputenv("XDG_DATA_HOME", path);
  qputenv("XDG_DATA_DIRS", path);
  QApplication application(argc, argv);
  WindowIconTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_icon_test.moc"
