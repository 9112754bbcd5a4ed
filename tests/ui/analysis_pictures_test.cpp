// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the analysis window's two tabs after a five-peak fit of the
// measured Refglow003.csv, left in the build folder to be looked at, and
// the time from the fit button to the drawn result. Also checks that
// neither picture is blank.
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTabWidget>
#include <QtTest>

#include "analysis_fixture.h"
#include "analysis_model_curves.h"
#include "ui/analysis/heating_rate/heating_rate_tab.h"
#include "ui/analysis/deconvolution/peak_table.h"

using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::CurveAt;
using tsc::ui::testing::Glocanin;

namespace {

QString Folder() { return qEnvironmentVariable("TSC_BUILD_DIR", QDir::currentPath()); }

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

}  // namespace

class AnalysisPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  void bothTabsAfterFivePeakFit() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow003.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->heatingRateEdit->setText(QStringLiteral("1"));
    window.Tab()->rateUnitChoice->setCurrentIndex(1);
    window.Tab()->peakCountSpin->setValue(5);
    QVERIFY(window.FindPeaksAndWait());
    QCOMPARE(window.Tab()->startPeaks().size(), std::size_t{5});

    // Fit button to the result on screen: the worker, the hand-over and one
    // full repaint of the window.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(window.FitAndWait());
    window.Analysis()->repaint();
    const double ms = clock.nsecsElapsed() / 1e6;
    QVERIFY2(window.Tab()->CurrentFit(), qPrintable(window.Tab()->resultPanel->toPlainText()));
    qInfo(
        "five-peak fit of Refglow003.csv: %.1f ms from the fit button to the drawn result "
        "(fit alone %.1f ms, FOM %.2f %%)",
        ms, window.Tab()->CurrentFit()->seconds * 1e3, window.Tab()->CurrentFit()->fomPercent);
    window.Tab()->peakTable->selectRow(2);
    window.Tab()->chenButton->click();
    QCoreApplication::processEvents();
    Save(window.Analysis()->grab(), QStringLiteral("analysis_tab1.png"));

    tsc::ui::analysis::HeatingRateTab* rates = window.Analysis()->heatingRate;
    for (double beta : {0.25, 0.5, 1.0, 2.0, 4.0})
      rates->AddCurve(CurveAt(beta, true), QStringLiteral("%1 K/s").arg(beta));
    window.Analysis()->tabs->setCurrentWidget(rates);
    QCoreApplication::processEvents();
    Save(window.Analysis()->grab(), QStringLiteral("analysis_tab2.png"));
  }
};

QTEST_MAIN(AnalysisPicturesTest)
#include "analysis_pictures_test.moc"
