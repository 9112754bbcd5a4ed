// Renders each tab of the main window, after a default Calculate, to PNG
// files in the build folder, so the window can be looked at without a
// display. Also checks that the pictures are not blank.
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTabWidget>
#include <QtTest>

#include "fake_dialogs.h"
#include "ui/app_setup.h"
#include "ui/tform1.h"

using tsc::ui::TForm1;
using tsc::ui::testing::FakeDialogs;

class RenderTabs : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  void rendersEveryTabAfterDefaultRun() {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.N4Click(nullptr);
    form.Dispatch(&TForm1::N2Click, nullptr);
    QVERIFY(dialogs.boxes.isEmpty());

    const QString folder = qEnvironmentVariable("TSC_BUILD_DIR", QDir::currentPath());
    for (int tab = 0; tab < form.PageControl1->count(); ++tab) {
      form.PageControl1->setCurrentIndex(tab);
      QCoreApplication::processEvents();
      const QPixmap picture = form.grab();
      const QString path = QDir(folder).filePath(QStringLiteral("tsc_tab%1.png").arg(tab + 1));
      QVERIFY2(picture.save(path), qPrintable(path));
      qInfo("wrote %s", qPrintable(path));
      // A picture of one colour would mean nothing was drawn.
      const QImage image = picture.toImage();
      QSet<QRgb> colours;
      for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
      QVERIFY(colours.size() > 10);
    }
  }
};

QTEST_MAIN(RenderTabs)
#include "render_tabs_test.moc"
