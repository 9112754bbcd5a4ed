// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis window's layout: the status and markers following the window,
// its geometry kept and fitting the screen, the peak table within the
// default width.
#include <QCheckBox>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QMimeData>
#include <QUndoStack>
#include <QtTest>
#include <atomic>
#include <cmath>
#include <set>
#include <thread>

#include "analysis/files/curve_file.h"
#include "analysis/fit/fit_curve.h"
#include "analysis_fixture.h"
#include "text/cp932.h"
#include "ui/analysis/heating_rate/heating_rate_tab.h"
#include "ui/analysis/deconvolution/peak_table.h"
#include "ui/plot/plot.h"
#include "ui/plot/tick_watch.h"
#include "analysis/common/value_text.h"

using tsc::ui::analysis::PeakTable;
using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::Glocanin;

class AnalysisLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  // After another file the status is gone; after a fit the markers stand
  // where the fit put the peaks.
  void statusAndMarkersFollowTheWindow() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->orderChoice->setCurrentIndex(0);
    window.Tab()->AddPeak(470);
    QVERIFY(window.FitAndWait());
    const double tm = window.Tab()->CurrentFit()->peaks.at(0).tmK;
    QVERIFY(std::abs(tm - 470) > 5);
    QCOMPARE(window.Tab()->plot->markerSeries().size(), std::size_t{1});
    QCOMPARE(window.Tab()->plot->main()->Points(window.Tab()->plot->markerSeries()[0]).at(0).x(),
             tm);
    QVERIFY(!window.Tab()->statusLabel->text().isEmpty());
    window.OpenThroughMenu(Glocanin("Refglow003.csv"));
    QVERIFY(window.Tab()->statusLabel->text().isEmpty());
  }

  // Place and size survive a restart, stay on the screen, and the smallest
  // window keeps three table rows and the hint.
  void geometryIsKeptAndFits() {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
      AnalysisWindowFixture window;
      window.OpenThroughMenu(Glocanin("Refglow001.csv"));
      QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
      QVERIFY(available.contains(window.Analysis()->frameGeometry()) ||
              window.Analysis()->size() == window.Analysis()->minimumSize());
      window.Analysis()->resize(window.Analysis()->minimumSize());
      QTRY_COMPARE(window.Analysis()->size(), window.Analysis()->minimumSize());
      PeakTable* table = window.Tab()->peakTable;
      QVERIFY2(table->viewport()->height() >= 3 * table->verticalHeader()->defaultSectionSize(),
               qPrintable(QString::number(table->viewport()->height())));
      QVERIFY(window.Tab()->chartHint->isVisible());
      QVERIFY(window.Tab()->chartHint->height() >= window.Tab()->chartHint->sizeHint().height());
      window.Analysis()->move(available.topLeft() + QPoint(30, 20));
      window.Analysis()->close();
    }
    AnalysisWindowFixture again(false);
    QCOMPARE(again.Analysis()->size(), again.Analysis()->minimumSize());
    // Give or take a frame the platform may add.
    QVERIFY((again.Analysis()->pos() - (available.topLeft() + QPoint(30, 20))).manhattanLength() <= 8);
  }

  // At the default size the fitted table needs no horizontal scrolling, even
  // for the calculator's own curve, whose errors are tiny.
  void tableFitsTheDefaultWidth_data() {
    QTest::addColumn<bool>("calculated");
    QTest::newRow("measured") << false;
    QTest::newRow("calculated") << true;
  }

  void tableFitsTheDefaultWidth() {
    QFETCH(bool, calculated);
    AnalysisWindowFixture window;
    if (calculated) {
      window.form->N4->trigger();
      window.CalculateFromMenu();
      window.menu->analyseRunAction->trigger();
      window.Tab()->peakCountSpin->setValue(1);
    } else {
      window.OpenThroughMenu(Glocanin("Refglow003.csv"));
      window.Tab()->heatingRateEdit->setText(QStringLiteral("1"));
      window.Tab()->rateUnitChoice->setCurrentIndex(1);
      window.Tab()->peakCountSpin->setValue(3);
    }
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Analysis()->resize(1260, 760);
    QVERIFY(window.FindPeaksAndWait());
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    PeakTable* table = window.Tab()->peakTable;
    QTRY_COMPARE(table->width() > 0, true);
    QCoreApplication::processEvents();
    int needed = table->verticalHeader()->width() + 2 * table->frameWidth();
    for (int c = 0; c < table->columnCount(); ++c) needed += table->columnWidth(c);
    QVERIFY2(needed <= table->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(table->width())));
  }
};

QTEST_MAIN(AnalysisLayoutTest)
#include "analysis_layout_test.moc"
