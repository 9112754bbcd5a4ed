// SPDX-License-Identifier: GPL-3.0-or-later
// Runs of the fit and the methods on the deconvolution tab: the initial rise's
// answer and points, s following the rate, a negative curve, a refit keeping
// the previous result, and messages that name their cause.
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

using tsc::ui::analysis::CurvePlot;
using tsc::ui::analysis::PeakTable;
using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::Glocanin;
using tsc::ui::testing::U;

// Drives the deconvolution tab through its own widgets and checks what the user then sees: result
// text, plot series, peak table, status line and message boxes. Each test builds its own
// AnalysisWindowFixture, so no curve, fit or box count passes from one test to the next. The usual
// path is to show a curve, add a start peak near 490 K, click a button, wait until the tab is no
// longer busy, then read the widgets. Where the outcome must be forced, a test swaps in its own
// fit function or peak finder before it clicks.
class AnalysisFitRunsTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls the slot of this name once, ahead of the test functions, so the look is set
  // before any fixture builds a window.
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  // Initial rise: before a fit, the measured points (the range typed obeyed);
  // after one, the fitted peak as the data show it, as tsc-cli fit
  // --initial-rise takes it; the points used are marked.
  void initialRiseKeepsItsAnswerAndShowsItsPoints() {
    AnalysisWindowFixture window;
    // The QVERIFY inside this helper returns only from the helper: a read that times out marks the
    // test failed, but the lines below still run.
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->AddPeak(490);
    window.Tab()->initialRiseButton->click();
    const QString before = window.Tab()->resultPanel->toPlainText();
    QVERIFY2(before.contains(U("初期上昇法（測定データ）")), qPrintable(before));
    QVERIFY2(before.contains(U("±")), qPrintable(before));
    const std::size_t used = window.Tab()->plot->main()->PointCount(CurvePlot::kUsedPoints);
    QVERIFY(used >= 4);
    // The count is looked up with the space after it, so that 12 does not match the start of a
    // longer number such as 120.
    QVERIFY2(before.contains(QStringLiteral("%1 ").arg(used)), qPrintable(before));
    window.Tab()->riseLowEdit->setText(QStringLiteral("400"));
    window.Tab()->riseHighEdit->setText(QStringLiteral("440"));
    window.Tab()->initialRiseButton->click();
    // The expected count is taken from the plotted data itself, with both ends of the range
    // included: points at exactly 400 or 440 K count as used.
    std::size_t inRange = 0;
    for (const QPointF& point : window.Tab()->plot->main()->Points(CurvePlot::kData))
      inRange += point.x() >= 400 && point.x() <= 440;
    QCOMPARE(window.Tab()->plot->main()->PointCount(CurvePlot::kUsedPoints), inRange);
    QVERIFY2(window.Tab()->resultPanel->toPlainText().contains(QStringLiteral("%1 ").arg(inRange)),
             qPrintable(window.Tab()->resultPanel->toPlainText()));
    // Both fields are emptied so that the run after the fit is not held to 400–440 K.
    window.Tab()->riseLowEdit->clear();
    window.Tab()->riseHighEdit->clear();
    window.Tab()->orderChoice->setCurrentIndex(0);
    QVERIFY(window.FitAndWait());
    // FitAndWait only tells that the tab became idle within its minute, not that a fit came out of
    // it, so the result is checked on its own.
    QVERIFY(window.Tab()->CurrentFit());
    window.Tab()->initialRiseButton->click();
    const QString after = window.Tab()->resultPanel->toPlainText();
    QVERIFY2(after.contains(U("初期上昇法（ピーク 1）")), qPrintable(after));
    QVERIFY2(after.contains(U("±")), qPrintable(after));
  }

  // s follows the rate at once; without a rate it is "-" and the window
  // asks for the rate; a file without a rate clears the last one.
  void frequencyFollowsTheRate() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->orderChoice->setCurrentIndex(0);
    window.Tab()->AddPeak(490);
    window.Tab()->heatingRateEdit->setText(QStringLiteral("1"));
    window.Tab()->rateUnitChoice->setCurrentIndex(1);  // K/s
    QVERIFY(window.FitAndWait());
    // The frequency is an optional value; it can be dereferenced here because the rate of 1 K/s
    // was entered before the fit.
    const double atOne = *window.Tab()->CurrentFit()->peaks.at(0).frequencyPerS;
    const QString cellAtOne = window.Tab()->peakTable->item(0, PeakTable::kFrequency)->text();
    // No fit is run from here on, so each change of s below must come from the rate fields alone.
    window.Tab()->rateUnitChoice->setCurrentIndex(0);  // 1 K/min
    window.Tab()->heatingRateEdit->setText(QStringLiteral("2"));
    QVERIFY(window.Tab()->CurrentFit());
    const double atTwoPerMin = *window.Tab()->CurrentFit()->peaks.at(0).frequencyPerS;
    // s is proportional to the rate: going from 1 K/s to 2 K/min, which is 2/60 K/s, must divide
    // it by 30. The check is relative because s itself is a very large or small number depending
    // on the trap.
    QVERIFY(std::abs(atTwoPerMin / (atOne * 2.0 / 60.0) - 1) < 1e-12);
    QVERIFY(window.Tab()->peakTable->item(0, PeakTable::kFrequency)->text() != cellAtOne);
    // The copied text must carry the number as ExactText writes it, whatever the cell shows.
    QVERIFY(window.Tab()->peakTable->CopyText().contains(
        QString::fromStdString(tsc::analysis::ExactText(atTwoPerMin))));
    window.Tab()->heatingRateEdit->clear();
    // Clearing the rate takes away s only; the fit itself stays, and is read through here.
    QVERIFY(!window.Tab()->CurrentFit()->peaks.at(0).frequencyPerS);
    QCOMPARE(window.Tab()->peakTable->item(0, PeakTable::kFrequency)->text(), QStringLiteral("-"));
    QVERIFY(!window.Tab()->peakTable->item(0, PeakTable::kFrequency)->toolTip().isEmpty());
    QVERIFY(window.Tab()->resultPanel->toPlainText().contains(U("昇温率が必要")));
    QVERIFY(!window.Tab()->heatingRateEdit->placeholderText().isEmpty());
    // A run's curve names its rate; a file after it names none.
    window.form->N4->trigger();
    window.CalculateFromMenu();
    window.menu->analyseRunAction->trigger();
    // The field was cleared above, so this 2 can only have come with the run's curve.
    QCOMPARE(window.Tab()->heatingRateEdit->text(), QStringLiteral("2"));
    window.OpenThroughMenu(Glocanin("Refglow003.csv"));
    QVERIFY(window.Tab()->heatingRateEdit->text().isEmpty());
  }

  // A negative curve is named as such, F4 and F5 say so, and the sign can
  // be turned.
  void negativeCurveIsNamedAndCanBeInverted() {
    AnalysisWindowFixture window;
    auto curve = tsc::analysis::ReadCurveFile(
        QFile::encodeName(Glocanin("Refglow001.csv")).toStdString());
    // Only the signal is turned; the temperatures keep their order and values.
    for (double& v : curve.signal) v = -v;
    window.Analysis()->ShowCurve(curve, QStringLiteral("negative"));
    QVERIFY(window.Tab()->statusLabel->text().contains(U("負")));
    window.Tab()->findPeaksButton->click();
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QVERIFY(window.dialogs.boxes[0].text.contains(U("符号を反転")));
    window.Tab()->AddPeak(490);
    window.Tab()->fitButton->click();
    // The boxes add up over the test, so 2 means one from the search and one from this click. It
    // is compared without a wait: the fit is refused within the click, and the tab is not left
    // busy.
    QCOMPARE(window.dialogs.boxes.size(), 2);
    QVERIFY(!window.Tab()->Busy());
    window.Tab()->invertSignCheck->setChecked(true);
    window.Tab()->findPeaksButton->click();
    QTRY_VERIFY(!window.Tab()->Busy());
    QVERIFY(!window.Tab()->startPeaks().empty());
    // Still 2: with the sign turned, the search raises no further message.
    QCOMPARE(window.dialogs.boxes.size(), 2);
  }

  // A new fit keeps the last one on screen until it ends; Esc leaves it
  // there. A fit whose peak ends outside the data is not "converged".
  void refitKeepsThePreviousResult() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->orderChoice->setCurrentIndex(0);
    window.Tab()->AddPeak(490);
    QVERIFY(window.FitAndWait());
    const double tm = window.Tab()->CurrentFit()->peaks.at(0).tmK;
    // Shared between the test and the fit function, which spins until it turns true; atomic
    // because the two run on different threads.
    std::atomic<bool> release{false};
    window.Tab()->UseFitFunction([&](const tsc::analysis::fit::FitDescription& description) {
      while (!release.load()) std::this_thread::yield();
      return tsc::analysis::fit::FitCurve(description);
    });
    window.Tab()->fitButton->click();
    QVERIFY(window.Tab()->Busy());
    QVERIFY(window.Tab()->CurrentFit());
    QCOMPARE(window.Tab()->plot->peakSeries().size(), std::size_t{1});
    QVERIFY(QTest::qWaitForWindowActive(window.Analysis()));
    QTest::keyClick(window.Analysis(), Qt::Key_Escape);
    // release is still false here, so the tab has to become idle while the fit function is still
    // spinning, not because it returned.
    const bool cancelled = QTest::qWaitFor([&] { return !window.Tab()->Busy(); });
    // Set before the check below: a failed QVERIFY leaves the test at once, and the fit function
    // would go on spinning.
    release = true;
    QVERIFY(cancelled);
    QVERIFY(window.Tab()->CurrentFit());
    QCOMPARE(window.Tab()->CurrentFit()->peaks.at(0).tmK, tm);
    QVERIFY(!window.Tab()->peakTable->item(0, PeakTable::kTm)->text().isEmpty());
    QCOMPARE(window.Tab()->plot->peakSeries().size(), std::size_t{1});
    release = true;
    // A fit that puts its peak beyond the last point.
    window.Tab()->UseFitFunction([](const tsc::analysis::fit::FitDescription& description) {
      // The real fit runs first, and then only the peak's temperature is moved, to 50 K past the
      // last point, so the rest of the result stays as a true fit gives it.
      auto result = tsc::analysis::fit::FitCurve(description);
      if (!result.peaks.empty()) result.peaks[0].tmK = description.temperaturesK.back() + 50;
      return result;
    });
    QVERIFY(window.FitAndWait());
    QVERIFY2(window.Tab()->statusLabel->text().contains(U("範囲外")),
             qPrintable(window.Tab()->statusLabel->text()));
    QVERIFY(window.Tab()->statusLabel->text() != U("収束しました"));
  }

  // Each message names its real cause.
  void messagesNameTheCause() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->UsePeakFinder([](const std::vector<double>&, const std::vector<double>&) {
      return std::vector<double>{};
    });
    // The finder set above returns no peaks for any curve, so this message does not depend on the
    // data in the file.
    window.Tab()->findPeaksButton->click();
    QTRY_VERIFY(!window.Tab()->Busy());
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QVERIFY2(window.dialogs.boxes[0].text.contains(U("見つかりませんでした")),
             qPrintable(window.dialogs.boxes[0].text));
    window.Tab()->AddPeak(490);
    window.Tab()->rangeLowEdit->setText(QStringLiteral("600"));
    window.Tab()->rangeHighEdit->setText(QStringLiteral("700"));
    window.Tab()->fitButton->click();
    QCOMPARE(window.dialogs.boxes.size(), 2);
    QVERIFY2(window.dialogs.boxes[1].text.contains(U("範囲 600 – 700 K に入るデータ点が足りません")),
             qPrintable(window.dialogs.boxes[1].text));
    // The only start peak is at 490 K, outside 300–400 K, so this time the message must be about
    // the missing peak and not about too few points.
    window.Tab()->rangeLowEdit->setText(QStringLiteral("300"));
    window.Tab()->rangeHighEdit->setText(QStringLiteral("400"));
    window.Tab()->fitButton->click();
    QCOMPARE(window.dialogs.boxes.size(), 3);
    QVERIFY2(window.dialogs.boxes[2].text.contains(U("ピークがありません")) &&
                 window.dialogs.boxes[2].text.contains(QStringLiteral("300")),
             qPrintable(window.dialogs.boxes[2].text));
    QTemporaryDir dir;
    const QString binary = dir.filePath(QStringLiteral("picture.png"));
    QFile file(binary);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The length is given because the bytes contain zeros: without it QByteArray would stop at the
    // first one and keep 8 of the 16.
    file.write(QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16));
    // Closing flushes the bytes to disk before the window reads the file.
    file.close();
    window.OpenThroughMenu(binary);
    QCOMPARE(window.dialogs.boxes.size(), 4);
    QVERIFY2(window.dialogs.boxes[3].text.contains(U("バイナリ")),
             qPrintable(window.dialogs.boxes[3].text));
  }
};

// Supplies main; the moc output is included after it because the Q_OBJECT class is defined in this
// .cpp and not in a header.
QTEST_MAIN(AnalysisFitRunsTest)
#include "analysis_fit_runs_test.moc"
