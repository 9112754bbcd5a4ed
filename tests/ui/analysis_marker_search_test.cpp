// SPDX-License-Identifier: GPL-3.0-or-later
// The markers: the search for them (F4) on a worker with cancel, how many it
// places for the count asked, a fit without markers taking the count, and
// their steps undone and redone.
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
#include "analysis_fake_fit.h"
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
using tsc::ui::testing::U;

class AnalysisMarkerSearchTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  // F4 runs off the window's thread: the window answers while it runs, Esc
  // drops it, and a dropped search never places peaks.
  void peakSearchRunsOnAWorkerAndCancels() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow003.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    std::atomic<bool> release{false};
    std::atomic<int> ended{0};
    window.Tab()->UsePeakFinder([&](const std::vector<double>&, const std::vector<double>&) {
      while (!release.load()) std::this_thread::yield();
      ++ended;
      return std::vector<double>{450.0};
    });
    window.Tab()->findPeaksButton->click();
    QVERIFY(window.Tab()->Busy());
    QVERIFY(window.Tab()->cancelButton->isEnabled());
    QVERIFY(!window.Tab()->fitButton->isEnabled());
    // The view still answers.
    window.Tab()->plot->main()->ZoomX(0.5, 450.0);
    QCoreApplication::processEvents();
    window.Tab()->cancelButton->click();
    QVERIFY(!window.Tab()->Busy());
    QCOMPARE(window.Tab()->statusLabel->text(), U("ピーク検出を中止しました"));
    release = true;
    QTRY_COMPARE(ended.load(), 1);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QVERIFY(window.Tab()->startPeaks().empty());
    // The next search reports.
    window.Tab()->findPeaksButton->click();
    QTRY_VERIFY(!window.Tab()->Busy());
    QCOMPARE(window.Tab()->startPeaks(), std::vector<double>{450.0});
  }

  // The peak count says how many peaks F4 places at most and says so when
  // it finds fewer; the library's finder is faked. 自動 places the count
  // the automatic fit chooses (five here), not all the finder sees.
  void searchPlacesUpToTheCount_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<std::vector<double>>("placed");
    QTest::addColumn<QString>("status");
    QTest::newRow("fewer than asked") << 5 << std::vector<double>{420, 450, 480}
                                      << U("ピークを 3 個検出しました（ピーク数 5 より少数）");
    QTest::newRow("more than asked") << 2 << std::vector<double>{420, 450}
                                     << U("ピークを 2 個検出しました");
    QTest::newRow("automatic") << 0 << std::vector<double>{}
                               << U("ピークを 5 個置きました（BIC で選んだ数");
  }

  void searchPlacesUpToTheCount() {
    QFETCH(int, count);
    QFETCH(std::vector<double>, placed);
    QFETCH(QString, status);
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow003.csv"));
    // Highest first, as the finder gives them.
    window.Tab()->UsePeakFinder([](const std::vector<double>&, const std::vector<double>&) {
      return std::vector<double>{450, 420, 480};
    });
    window.Tab()->peakCountSpin->setValue(count);
    QVERIFY(window.FindPeaksAndWait());
    if (count > 0)
      QCOMPARE(window.Tab()->startPeaks(), placed);
    else
      QCOMPARE(window.Tab()->startPeaks().size(), std::size_t{5});
    QVERIFY2(window.Tab()->statusLabel->text().startsWith(status),
             qPrintable(window.Tab()->statusLabel->text()));
    if (count == 0) QCOMPARE(window.Tab()->peakCountSpin->text(), U("自動"));
  }

  // F5 with no peaks placed fits as tsc-cli fit --peaks N (or auto) does:
  // the library places the count asked for, or chooses it; the numbers are
  // the library's own for that description, and the placed peaks become
  // the markers, one step to undo.
  void fitWithoutPeaksTakesTheCount_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("two") << 2;
    QTest::newRow("automatic") << 0;
  }

  void fitWithoutPeaksTakesTheCount() {
    QFETCH(int, count);
    namespace fit = tsc::analysis::fit;
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.Tab()->orderChoice->setCurrentIndex(0);
    window.Tab()->heatingRateEdit->setText(QStringLiteral("1"));
    window.Tab()->rateUnitChoice->setCurrentIndex(1);
    window.Tab()->peakCountSpin->setValue(count);
    QVERIFY(window.Tab()->startPeaks().empty());
    QVERIFY(window.FitAndWait());
    QVERIFY(window.dialogs.boxes.isEmpty());
    const auto shown = window.Tab()->CurrentFit();
    QVERIFY2(shown, qPrintable(window.Tab()->statusLabel->text()));

    const tsc::analysis::MeasuredCurve curve =
        tsc::analysis::ReadCurveFile(Glocanin("Refglow001.csv").toStdString());
    fit::FitDescription description;
    description.temperaturesK = curve.temperaturesK;
    description.intensities = curve.signal;
    description.heatingRateKPerS = 1.0;
    description.order = fit::PeakOrder::kFirst;
    description.peakCount = count;
    description.choosePeakCount = count == 0;
    const fit::FitResult direct = fit::FitCurve(description);
    QVERIFY(direct.Usable());
    if (count > 0) QCOMPARE(direct.peaks.size(), std::size_t(count));
    std::vector<double> tms;
    QCOMPARE(shown->peaks.size(), direct.peaks.size());
    for (std::size_t i = 0; i < direct.peaks.size(); ++i) {
      QCOMPARE(shown->peaks[i].tmK, direct.peaks[i].tmK);
      QCOMPARE(shown->peaks[i].energyEv, direct.peaks[i].energyEv);
      tms.push_back(direct.peaks[i].tmK);
    }
    QCOMPARE(window.Tab()->startPeaks(), tms);
    QVERIFY(window.Tab()->automaticPeaks());
    window.Tab()->peakHistory->undo();
    QVERIFY(window.Tab()->startPeaks().empty());
    QVERIFY(!window.Tab()->CurrentFit());
  }

  // Adding, removing and moving peaks: each one step back with Ctrl+Z and
  // forward with Ctrl+Y, colours included.
  void peakStepsUndoAndRedo() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow003.csv"));
    QVERIFY(QTest::qWaitForWindowActive(window.Analysis()));
    window.Tab()->AddPeak(420);
    window.Tab()->AddPeak(480);
    const std::vector<double> two = window.Tab()->startPeaks();
    const std::vector<int> twoColours = window.Tab()->peakColours();
    window.Tab()->RemovePeakNear(420, 1);
    window.Tab()->peakTable->item(0, PeakTable::kStartTm)->setText(QStringLiteral("470"));
    QTRY_COMPARE(window.Tab()->startPeaks(), std::vector<double>{470.0});
    QTest::keyClick(window.Analysis(), Qt::Key_Z, Qt::ControlModifier);  // the move
    QCOMPARE(window.Tab()->startPeaks(), std::vector<double>{480.0});
    QTest::keyClick(window.Analysis(), Qt::Key_Z, Qt::ControlModifier);  // the removal
    QCOMPARE(window.Tab()->startPeaks(), two);
    QCOMPARE(window.Tab()->peakColours(), twoColours);
    QTest::keyClick(window.Analysis(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(window.Tab()->startPeaks(), std::vector<double>{480.0});
    // A new curve starts a new history.
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(!window.Tab()->peakHistory->canUndo());
  }
};

QTEST_MAIN(AnalysisMarkerSearchTest)
#include "analysis_marker_search_test.moc"
