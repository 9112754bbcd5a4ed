// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis window through its menu and its controls: open a shipped
// curve, place peaks by clicks, fit, read the table, remove a peak, cancel
// a running fit, analyse the last run, and the messages of bad input.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include "analysis_fixture.h"
#include "ui/qt_dialogs.h"
#include "analysis_model_curves.h"
#include "ui/analysis/deconvolution/peak_table.h"

using tsc::ui::BoxIcon;
using tsc::ui::analysis::CurvePlot;
using tsc::ui::analysis::PeakTable;
using tsc::ui::plot::Axis;
using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::Glocanin;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The value before " ± " or "(<1)" in a table cell.
double LeadingValue(const QString& cell) {
  return cell.section(U(" ± "), 0, 0)
      .section(QStringLiteral("(<1)"), 0, 0)
      .remove(QLatin1Char('('))
      .toDouble();
}

}  // namespace

class AnalysisWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    tsc::ui::SetUpApplicationLook();
    QVERIFY(dir_.isValid());
  }

  void menuOpensShippedCurveInTheWindow() {
    AnalysisWindowFixture window;
    QVERIFY(window.menu);
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(window.dialogs.boxes.isEmpty());
    // Open's filters and the instruments' files, "all files" selected at first.
    QCOMPARE(window.dialogs.fileDialogs.size(), 1);
    const QStringList filters = tsc::ui::QtNameFilters(window.dialogs.fileDialogs[0].before.filter);
    for (const QString& entry : tsc::ui::QtNameFilters(window.form->OpenDialog1.filter)) {
      QVERIFY2(filters.contains(entry), qPrintable(entry));
    }
    const int selected = window.dialogs.fileDialogs[0].before.filterIndex;
    QVERIFY(selected >= 1 && selected <= filters.size());
    QVERIFY2(filters[selected - 1].contains(QStringLiteral("(*.*)")), qPrintable(filters[selected - 1]));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    QVERIFY(window.Tab()->curveLabel->text().contains(QStringLiteral("Refglow001.csv")));
    QCOMPARE(window.Tab()->plot->main()->PointCount(CurvePlot::kData), std::size_t{256});
    // Open's own dialog memory is untouched; the analysis dialog keeps its own.
    QVERIFY(window.form->OpenDialog1.fileName.isEmpty());
    QCOMPARE(window.menu->openDialog.fileName, Glocanin("Refglow001.csv"));
    // One window: a second curve arrives in the same one.
    auto* first = window.Analysis();
    window.OpenThroughMenu(Glocanin("Refglow003.csv"));
    QCOMPARE(window.Analysis(), first);
    QCOMPARE(window.Tab()->plot->main()->PointCount(CurvePlot::kData), std::size_t{256});
    QVERIFY(window.Tab()->curveLabel->text().contains(QStringLiteral("Refglow003.csv")));
  }

  // Closing only hides the window: it comes back where the user left it.
  void windowKeepsItsPlaceAndSizeAcrossClose() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    const QRect placed(QPoint(60, 50), QSize(900, 640));
    window.Analysis()->setGeometry(placed);
    QVERIFY(window.Analysis()->close());
    QVERIFY(!window.Analysis()->isVisible());
    window.OpenThroughMenu(Glocanin("Refglow004.csv"));
    QVERIFY(window.Analysis()->isVisible());
    QCOMPARE(window.Analysis()->geometry(), placed);
  }

  // One click, one first-order peak, the published energy in the table.
  void clickAndFitGivePublishedEnergy() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->orderChoice->setCurrentIndex(0);  // 一次
    QVERIFY(window.AddPeaksByClicks({488.0}));
    QVERIFY(std::abs(window.Tab()->startPeaks()[0] - 488.0) < 2.0);
    QVERIFY(window.FitAndWait());
    QVERIFY2(window.Tab()->CurrentFit(), qPrintable(window.Tab()->resultPanel->toPlainText()));
    PeakTable* table = window.Tab()->peakTable;
    QCOMPARE(table->rowCount(), 1);
    const QString energy = table->item(0, PeakTable::kEnergy)->text();
    // With its error, or with "(<1)" for this curve of almost no noise.
    QVERIFY2(energy.contains(U("±")) || energy.endsWith(QStringLiteral("(<1)")),
             qPrintable(energy));
    QVERIFY2(std::abs(LeadingValue(energy) / 1.182 - 1) < 0.002, qPrintable(energy));
    QVERIFY(std::abs(LeadingValue(table->item(0, PeakTable::kTm)->text()) - 490.5) < 1.0);
    // Drawn: the sum, one peak, the residual; figures in the result panel.
    QCOMPARE(window.Tab()->plot->main()->PointCount(CurvePlot::kFit), std::size_t{256});
    QCOMPARE(window.Tab()->plot->peakSeries().size(), std::size_t{1});
    QCOMPARE(window.Tab()->plot->residual()->PointCount(CurvePlot::kResidual), std::size_t{256});
    QVERIFY(window.Tab()->resultPanel->toPlainText().contains(QStringLiteral("FOM")));
    QVERIFY(window.Tab()->resultPanel->toPlainText().contains(U("R²")));
  }

  void rightClickRemovesTheHitPeakOnly() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow003.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    QVERIFY(window.AddPeaksByClicks({420.0, 480.0}));
    // Far from both: nothing goes.
    window.Click(450.0, Qt::RightButton);
    QCOMPARE(window.Tab()->startPeaks().size(), std::size_t{2});
    window.Click(479.5, Qt::RightButton);
    QCOMPARE(window.Tab()->startPeaks().size(), std::size_t{1});
    QVERIFY(std::abs(window.Tab()->startPeaks()[0] - 420.0) < 2.0);
    QCOMPARE(window.Tab()->peakTable->rowCount(), 1);
  }

  // A typed start temperature moves the peak (rows stay in order); text or a
  // temperature off the curve is refused and the row shows the old value.
  void typedStartTemperature_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<int>("boxes");
    QTest::newRow("moved") << "430" << 430.0 << 480.0 << 0;
    QTest::newRow("moved past the other") << "500" << 480.0 << 500.0 << 0;
    QTest::newRow("text") << "abc" << 420.0 << 480.0 << 1;
    QTest::newRow("off the curve") << "900" << 420.0 << 480.0 << 0;
  }
  void typedStartTemperature() {
    QFETCH(QString, typed);
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(int, boxes);
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow003.csv"));
    window.Tab()->AddPeak(420);
    window.Tab()->AddPeak(480);
    window.Tab()->peakTable->item(0, PeakTable::kStartTm)->setText(typed);
    QCoreApplication::processEvents();
    QCOMPARE(window.Tab()->startPeaks(), (std::vector<double>{first, second}));
    QCOMPARE(window.dialogs.boxes.size(), boxes);
    QCOMPARE(window.Tab()->peakTable->item(0, PeakTable::kStartTm)->text().toDouble(), first);
  }

  // Wheel and drag change the view only; a double click shows everything
  // and adds no peak.
  void zoomPanAndDoubleClickLeavePeaksAlone() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    tsc::ui::plot::Plot* chart = window.Tab()->plot->main();
    const auto span = [chart] {
      const auto [low, high] = chart->AxisRange(Axis::kX);
      return high - low;
    };
    const double fullSpan = span();
    chart->ZoomX(0.5, 490.0);
    QVERIFY(std::abs(span() - fullSpan / 2) < 1e-6);
    auto* viewport = chart->Viewport();
    const double before = chart->AxisRange(Axis::kX).first;
    QTest::mousePress(viewport, Qt::LeftButton, {}, window.PointAt(480));
    QTest::mouseMove(viewport, window.PointAt(480) + QPoint(60, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, window.PointAt(480) + QPoint(60, 0));
    QVERIFY(chart->AxisRange(Axis::kX).first < before);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, window.PointAt(490));
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    QVERIFY(window.Tab()->startPeaks().empty());
    QCOMPARE(chart->AxisRange(Axis::kX).first, 301.0);
    QCOMPARE(chart->AxisRange(Axis::kX).second, 556.0);
  }

  void shiftDragSetsTheRange() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    auto* viewport = window.Tab()->plot->main()->Viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::ShiftModifier, window.PointAt(420));
    QTest::mouseMove(viewport, window.PointAt(520));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ShiftModifier, window.PointAt(520));
    QVERIFY(std::abs(window.Tab()->rangeLowEdit->text().toDouble() - 420) < 2);
    QVERIFY(std::abs(window.Tab()->rangeHighEdit->text().toDouble() - 520) < 2);
    QVERIFY(window.Tab()->startPeaks().empty());
  }

  // A cancelled fit never reaches the screen, even when it ends later; the
  // window is free at once and the next fit works.
  void cancelDropsTheRunningFit() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow003.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->peakCountSpin->setValue(5);
    QVERIFY(window.FindPeaksAndWait());
    QCOMPARE(window.Tab()->startPeaks().size(), std::size_t{5});
    window.Tab()->fitButton->click();
    QVERIFY(window.Tab()->Busy());
    QVERIFY(window.Tab()->busyBar->isVisible());
    QVERIFY(!window.Tab()->fitButton->isEnabled());
    QVERIFY(window.Tab()->cancelButton->isEnabled());
    window.Tab()->cancelButton->click();
    QVERIFY(!window.Tab()->Busy());
    QVERIFY(window.Tab()->fitButton->isEnabled());
    QCOMPARE(window.Tab()->statusLabel->text(), U("フィットを中止しました"));
    // Wait for the cancelled fit's end, not for a guess of its length.
    QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 60000);
    QCoreApplication::processEvents();
    QVERIFY(!window.Tab()->CurrentFit());
    QCOMPARE(window.Tab()->plot->main()->PointCount(CurvePlot::kFit), std::size_t{0});
    QVERIFY(window.FitAndWait());
    QVERIFY2(window.Tab()->CurrentFit(), qPrintable(window.Tab()->resultPanel->toPlainText()));
    QCOMPARE(window.Tab()->plot->peakSeries().size(), std::size_t{5});
  }

  // The default run's curve: one first-order trap of 0.8 eV.
  void lastRunGivesItsEnergy() {
    AnalysisWindowFixture window;
    window.form->N4->trigger();
    window.CalculateFromMenu();
    QVERIFY(window.dialogs.boxes.isEmpty());
    window.menu->analyseRunAction->trigger();
    QVERIFY(window.dialogs.boxes.isEmpty());
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    // Rate and unit come from the run's header.
    QCOMPARE(window.Tab()->heatingRateEdit->text(), QStringLiteral("2"));
    QCOMPARE(window.Tab()->rateUnitChoice->currentIndex(), 0);
    QVERIFY(window.Tab()->plot->scale().unitText.ends_with("A"));
    window.Tab()->orderChoice->setCurrentIndex(0);
    window.Tab()->peakCountSpin->setValue(1);
    QVERIFY(window.FindPeaksAndWait());
    QCOMPARE(window.Tab()->startPeaks().size(), std::size_t{1});
    QVERIFY(window.FitAndWait());
    QVERIFY2(window.Tab()->CurrentFit(), qPrintable(window.Tab()->resultPanel->toPlainText()));
    const auto peak = window.Tab()->CurrentFit()->peaks.at(0);
    // With the calculator's own constants, chosen for its curve, the E it
    // was made with comes back to its noise-free digits (CODATA: 0.8000561).
    QCOMPARE(window.Tab()->constantsChoice->currentIndex(), 1);
    QVERIFY2(std::abs(peak.energyEv - 0.8) < 1e-5, qPrintable(QString::number(peak.energyEv, 'g', 9)));
    // With the rate known, s is in the table: the run's 1e8 1/s.
    QVERIFY(peak.frequencyPerS);
    QVERIFY(std::abs(std::log10(*peak.frequencyPerS) - 8) < 0.1);
  }

  // No completed run: before any, after Clear, after a run stopped by a check.
  void noRunGivesItsMessage_data() {
    QTest::addColumn<QString>("before");
    QTest::newRow("start-up") << "nothing";
    QTest::newRow("after Clear") << "clear";
    QTest::newRow("stopped run") << "stopped";
  }
  void noRunGivesItsMessage() {
    QFETCH(QString, before);
    AnalysisWindowFixture window;
    if (before == "clear") {
      window.form->N4->trigger();
      window.CalculateFromMenu();
      window.form->N3->trigger();
    } else if (before == "stopped") {
      window.form->N4->trigger();
      window.form->Edit4->setText(QStringLiteral("500"));
      window.CalculateFromMenu();
      window.dialogs.boxes.clear();  // the run's own warning
    }
    window.menu->analyseRunAction->trigger();
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QCOMPARE(window.dialogs.boxes[0].text,
             U("解析できる計算結果がありません。先に計算を実行して下さい"));
    QVERIFY(!window.Analysis()->isVisible());
  }

  // Files that cannot be analysed give one box each and change nothing.
  void badFilesGiveAMessage_data() {
    QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
    QTest::addColumn<QString>("expected");   // part of the message
    QTest::newRow("missing") << QByteArray() << U("は開けません");
    QTest::newRow("text") << QByteArray("T,I\n300,1\n301,abc\n302,3\n303,4\n304,5\n305,6\n")
                          << U("3");
    QTest::newRow("too few points") << QByteArray("300 1\n301 2\n")
                                    << U("データの点が 2 個しかありません");
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe", 5)
                            << U("はテキストの曲線ファイルではありません（バイナリデータを含みます）");
  }
  void badFilesGiveAMessage() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString path = dir_.filePath(QStringLiteral("bad_%1.csv").arg(QTest::currentDataTag()));
    if (!bytes.isEmpty()) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.OpenThroughMenu(path);
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QVERIFY2(window.dialogs.boxes[0].text.contains(expected),
             qPrintable(window.dialogs.boxes[0].text));
    // The curve shown before stays.
    QVERIFY(window.Tab()->curveLabel->text().contains(QStringLiteral("Refglow001.csv")));
  }

  // The field that is not a number is the window's to name; the range and
  // the rate are refused by the fit's own rules, in its words.
  void fitWithBadFieldsSaysWhy_data() {
    QTest::addColumn<QString>("rangeLow");
    QTest::addColumn<QString>("rangeHigh");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("expected");
    QTest::newRow("range text") << "abc" << "500" << "" << U("「abc」は数値ではありません");
    QTest::newRow("range reversed") << "600" << "500" << "" << U("下限 < 上限");
    QTest::newRow("range without points")
        << "600" << "700" << "" << U("範囲 600 – 700 K に入るデータ点が足りません");
    QTest::newRow("rate zero") << "" << "" << "0"
                               << U("昇温率 0 K/s は範囲（1e-30 – 1e30 K/s）の外です");
    QTest::newRow("rate too high") << "" << "" << "1e40"
                                   << U("K/s は範囲（1e-30 – 1e30 K/s）の外です");
  }
  void fitWithBadFieldsSaysWhy() {
    QFETCH(QString, rangeLow);
    QFETCH(QString, rangeHigh);
    QFETCH(QString, rate);
    QFETCH(QString, expected);
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->AddPeak(490);
    window.Tab()->rangeLowEdit->setText(rangeLow);
    window.Tab()->rangeHighEdit->setText(rangeHigh);
    window.Tab()->heatingRateEdit->setText(rate);
    window.Tab()->fitButton->click();
    QVERIFY(!window.Tab()->Busy());
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QVERIFY2(window.dialogs.boxes[0].text.contains(expected),
             qPrintable(window.dialogs.boxes[0].text));
  }

  // A fit the library refuses (two general-order peaks, eight parameters,
  // on five points) shows its reason inline, never a half state.
  void refusedFitShowsItsStatus() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->AddPeak(489);
    window.Tab()->AddPeak(491);
    window.Tab()->rangeLowEdit->setText(QStringLiteral("488"));
    window.Tab()->rangeHighEdit->setText(QStringLiteral("492"));
    QVERIFY(window.FitAndWait());
    QVERIFY(!window.Tab()->CurrentFit());
    // The library's own reason, with the counts it refused.
    const QString reason = U("データ点 5 個ではパラメータ 8 個を決められません");
    QVERIFY2(window.Tab()->statusLabel->text().contains(reason),
             qPrintable(window.Tab()->statusLabel->text()));
    QVERIFY(!window.Tab()->resultPanel->toPlainText().isEmpty());
    QCOMPARE(window.Tab()->plot->main()->PointCount(CurvePlot::kFit), std::size_t{0});
  }

  void chenAndInitialRiseOnTheFittedPeak() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->AddPeak(490);
    window.Tab()->heatingRateEdit->setText(QStringLiteral("1"));
    window.Tab()->rateUnitChoice->setCurrentIndex(1);  // K/s
    QVERIFY(window.FitAndWait());
    window.Tab()->peakTable->selectRow(0);
    window.Tab()->chenButton->click();
    const QString chen = window.Tab()->resultPanel->toPlainText();
    QVERIFY2(chen.contains(U("Eτ")) && chen.contains(U("Eω")), qPrintable(chen));
    QVERIFY(chen.contains(QStringLiteral("FOM")));  // the fit's figures stay
    window.Tab()->initialRiseButton->click();
    const QString rise = window.Tab()->resultPanel->toPlainText();
    QVERIFY2(rise.contains(U("初期上昇法")) && rise.contains(U("±")), qPrintable(rise));
  }

  // Chen's method on a curve whose signal rises past half maximum again
  // outside the peak: the answer comes with the warning tsc-cli gives.
  void chenShowsTheShapeWarning() {
    AnalysisWindowFixture window;
    window.Tab()->SetCurve(tsc::ui::testing::TwinCurveAt(1), QStringLiteral("twin"));
    window.Tab()->chenButton->click();
    const QString chen = window.Tab()->resultPanel->toPlainText();
    QVERIFY2(chen.contains(U("Eτ")), qPrintable(chen));
    QVERIFY2(chen.contains(U("注意: 半値の点の外側でも信号が半値を超えます")), qPrintable(chen));
  }
};

QTEST_MAIN(AnalysisWindowTest)
#include "analysis_window_test.moc"
