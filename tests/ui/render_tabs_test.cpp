// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the graph tab before the first run, each tab of the main window
// after a default Calculate, the history window and the boxes to PNG files
// in the build folder, so they can be looked at without a display. Also
// checks that none is blank.
#include <QAction>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTabWidget>
#include <QtTest>

#include "fake_dialogs.h"
#include "ui/app_setup.h"
#include "ui/form2.h"
#include "ui/tform1.h"

using tsc::ui::TForm1;
using tsc::ui::testing::FakeDialogs;

namespace {

QString Folder() { return qEnvironmentVariable("TSC_BUILD_DIR", QDir::currentPath()); }

// Saves the picture and fails on one of (nearly) a single colour.
void Save(const QPixmap& picture, const QString& name) {
  const QString path = QDir(Folder()).filePath(name);
  QVERIFY2(picture.save(path), qPrintable(path));
  qInfo("wrote %s", qPrintable(path));
  const QImage image = picture.toImage();
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  QVERIFY2(colours.size() > 10, qPrintable(name));
}

// The box as the real dialogs would build it.
QPixmap BoxPicture(const tsc::ui::testing::RecordedBox& box) {
  const QMessageBox::Icon icon = box.icon == tsc::ui::BoxIcon::kError     ? QMessageBox::Critical
                                 : box.icon == tsc::ui::BoxIcon::kWarning ? QMessageBox::Warning
                                                                         : QMessageBox::NoIcon;
  QMessageBox message(icon, box.caption, box.text, QMessageBox::Ok);
  message.show();
  QCoreApplication::processEvents();
  return message.grab();
}

}  // namespace

class RenderTabs : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  void rendersTheChartBeforeTheFirstRun() {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QCoreApplication::processEvents();
    Save(form.grab(), QStringLiteral("tsc_tab2_start.png"));
  }

  void rendersEveryTabAfterDefaultRun() {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.N4Click(nullptr);
    form.Dispatch(&TForm1::N2Click, nullptr);
    QVERIFY(dialogs.boxes.isEmpty());

    for (int tab = 0; tab < form.PageControl1->count(); ++tab) {
      form.PageControl1->setCurrentIndex(tab);
      QCoreApplication::processEvents();
      Save(form.grab(), QStringLiteral("tsc_tab%1.png").arg(tab + 1));
    }
  }

  void rendersHistoryWindowAndBoxes() {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    tsc::ui::TForm2 form2;
    form.SetHistoryWindow(&form2);
    form.N5->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&form2));
    Save(form2.grab(), QStringLiteral("tsc_form2.png"));

    form.About1->trigger();  // the version box
    form.Dispatch(&TForm1::N2Click, nullptr);  // empty fields: the exception box
    form.N4Click(nullptr);
    form.Edit4->setText(QStringLiteral("500"));
    form.Dispatch(&TForm1::N2Click, nullptr);  // start above end: the warning box
    QCOMPARE(dialogs.boxes.size(), 3);
    const char* names[] = {"tsc_version_box.png", "tsc_exception_box.png", "tsc_warning_box.png"};
    for (int i = 0; i < 3; ++i) Save(BoxPicture(dialogs.boxes[i]), QString::fromLatin1(names[i]));
  }
};

QTEST_MAIN(RenderTabs)
#include "render_tabs_test.moc"
