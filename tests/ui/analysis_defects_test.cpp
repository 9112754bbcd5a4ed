// SPDX-License-Identifier: GPL-3.0-or-later
// Faults found by using the analysis window as a daily tool, each replayed
// with the smallest fixture that showed it.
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

using tsc::ui::analysis::CurvePlot;
using tsc::ui::analysis::PeakColour;
using tsc::ui::analysis::PeakTable;
using tsc::ui::plot::Axis;
using tsc::ui::plot::TickWatch;
using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::Glocanin;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A fit in no time: one Gaussian per start, where the start is.
tsc::analysis::fit::FitResult FakeFitOfStarts(
    const tsc::analysis::fit::FitDescription& description) {
  namespace fit = tsc::analysis::fit;
  fit::FitResult result;
  result.status = fit::FitStatus::kConverged;
  result.message = "収束しました";
  result.curves.temperaturesK = description.temperaturesK;
  result.curves.data = description.intensities;
  result.curves.fit = description.intensities;
  result.curves.residual.assign(description.temperaturesK.size(), 0.0);
  result.curves.background.assign(description.temperaturesK.size(), 0.0);
  for (double tm : description.startPeakTemperaturesK) {
    fit::PeakFit peak;
    peak.tmK = tm;
    peak.im = 1;
    peak.energyEv = 1;
    result.peaks.push_back(peak);
    std::vector<double> shape;
    for (double t : description.temperaturesK)
      shape.push_back(std::exp(-0.5 * std::pow((t - tm) / 8, 2)));
    result.curves.peaks.push_back(shape);
  }
  return result;
}

}  // namespace

class AnalysisDefectsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  // ファイル → デフォルトパラメータ → 実行 → 計算結果を解析 → 一次 → F4 → F5 →
  // ピークを全て削除: the residual axis went back to ±1.1 under the tiny tick
  // step of the fit and the window froze building tens of millions of ticks.
  void clearingPeaksAfterAFitKeepsTicksFew() {
    AnalysisWindowFixture window;
    window.form->N4->trigger();
    window.CalculateFromMenu();
    window.menu->analyseRunAction->trigger();
    QVERIFY(QTest::qWaitForWindowActive(window.Analysis()));
    TickWatch watch(window.Analysis());
    window.Tab()->orderChoice->setCurrentIndex(0);
    QTest::keyClick(window.Analysis(), Qt::Key_F4);
    QTRY_VERIFY(!window.Tab()->startPeaks().empty() && !window.Tab()->Busy());
    // A key clicks its button after a short animation: wait for the fit's end.
    QSignalSpy fitted(window.Tab(), &tsc::ui::analysis::DeconvolutionTab::FitDone);
    QTest::keyClick(window.Analysis(), Qt::Key_F5);
    QTRY_COMPARE_WITH_TIMEOUT(fitted.count(), 1, 60000);
    QVERIFY2(window.Tab()->CurrentFit(), qPrintable(window.Tab()->statusLabel->text()));
    const double fittedK = window.Tab()->CurrentFit()->peaks.at(0).tmK;
    window.Tab()->clearPeaksButton->click();
    QCoreApplication::processEvents();
    QVERIFY2(watch.most() <= TickWatch::kMostTicks, qPrintable(QString::number(watch.most())));
    // The other ways out of a fit: another curve, another choice.
    window.Tab()->AddPeak(fittedK);
    QVERIFY(window.FitAndWait());
    window.Tab()->orderChoice->setCurrentIndex(1);
    QVERIFY(window.FitAndWait());
    window.OpenThroughMenu(tsc::ui::testing::Glocanin("Refglow001.csv"));
    QVERIFY2(watch.most() <= TickWatch::kMostTicks, qPrintable(QString::number(watch.most())));
  }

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

  // 800 000 points: the chart holds about two points per pixel column, and
  // keeps the highest and lowest of each so no spike goes missing.
  void largeCurveIsDrawnDecimated() {
    AnalysisWindowFixture window;
    tsc::analysis::MeasuredCurve curve;
    const std::size_t n = 800000;
    for (std::size_t i = 0; i < n; ++i) {
      const double t = 300.0 + 300.0 * static_cast<double>(i) / n;
      curve.temperaturesK.push_back(t);
      curve.signal.push_back(std::exp(-0.5 * std::pow((t - 450.0) / 20.0, 2)) +
                             (i % 2 ? 0.01 : -0.01));
    }
    curve.signal[n / 3] = 5.0;  // one spike
    window.Analysis()->ShowCurve(curve, QStringLiteral("large"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    const tsc::ui::plot::Plot* chart = window.Tab()->plot->main();
    const auto count = [chart] { return chart->PointCount(CurvePlot::kData); };
    const auto bounded = [&] {
      return count() > 100 && count() <= 2 * static_cast<std::size_t>(chart->width()) + 8;
    };
    QTRY_VERIFY2(bounded(), qPrintable(QString::number(count())));
    double highest = 0;
    for (const QPointF& point : chart->Points(CurvePlot::kData))
      highest = std::max(highest, point.y());
    QCOMPARE(highest, 5.0 * window.Tab()->plot->scale().factor);
    // Zoomed in, the points are those of the view, still bounded.
    window.Tab()->plot->main()->ZoomX(0.01, 450.0);
    QTRY_VERIFY(count() > 0 && chart->Points(CurvePlot::kData).at(0).x() > 440.0);
    QVERIFY(bounded());
  }

  // Initial rise: before a fit, the measured points (the range typed obeyed);
  // after one, the fitted peak as the data show it, as tsc-cli fit
  // --initial-rise takes it; the points used are marked.
  void initialRiseKeepsItsAnswerAndShowsItsPoints() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->AddPeak(490);
    window.Tab()->initialRiseButton->click();
    const QString before = window.Tab()->resultPanel->toPlainText();
    QVERIFY2(before.contains(U("初期上昇法（測定データ）")), qPrintable(before));
    QVERIFY2(before.contains(U("±")), qPrintable(before));
    const std::size_t used = window.Tab()->plot->main()->PointCount(CurvePlot::kUsedPoints);
    QVERIFY(used >= 4);
    QVERIFY2(before.contains(QStringLiteral("%1 ").arg(used)), qPrintable(before));
    window.Tab()->riseLowEdit->setText(QStringLiteral("400"));
    window.Tab()->riseHighEdit->setText(QStringLiteral("440"));
    window.Tab()->initialRiseButton->click();
    std::size_t inRange = 0;
    for (const QPointF& point : window.Tab()->plot->main()->Points(CurvePlot::kData))
      inRange += point.x() >= 400 && point.x() <= 440;
    QCOMPARE(window.Tab()->plot->main()->PointCount(CurvePlot::kUsedPoints), inRange);
    QVERIFY2(window.Tab()->resultPanel->toPlainText().contains(QStringLiteral("%1 ").arg(inRange)),
             qPrintable(window.Tab()->resultPanel->toPlainText()));
    window.Tab()->riseLowEdit->clear();
    window.Tab()->riseHighEdit->clear();
    window.Tab()->orderChoice->setCurrentIndex(0);
    QVERIFY(window.FitAndWait());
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
    const double atOne = *window.Tab()->CurrentFit()->peaks.at(0).frequencyPerS;
    const QString cellAtOne = window.Tab()->peakTable->item(0, PeakTable::kFrequency)->text();
    window.Tab()->rateUnitChoice->setCurrentIndex(0);  // 1 K/min
    window.Tab()->heatingRateEdit->setText(QStringLiteral("2"));
    QVERIFY(window.Tab()->CurrentFit());
    const double atTwoPerMin = *window.Tab()->CurrentFit()->peaks.at(0).frequencyPerS;
    QVERIFY(std::abs(atTwoPerMin / (atOne * 2.0 / 60.0) - 1) < 1e-12);
    QVERIFY(window.Tab()->peakTable->item(0, PeakTable::kFrequency)->text() != cellAtOne);
    QVERIFY(window.Tab()->peakTable->CopyText().contains(
        QString::fromStdString(tsc::analysis::ExactText(atTwoPerMin))));
    window.Tab()->heatingRateEdit->clear();
    QVERIFY(!window.Tab()->CurrentFit()->peaks.at(0).frequencyPerS);
    QCOMPARE(window.Tab()->peakTable->item(0, PeakTable::kFrequency)->text(), QStringLiteral("-"));
    QVERIFY(!window.Tab()->peakTable->item(0, PeakTable::kFrequency)->toolTip().isEmpty());
    QVERIFY(window.Tab()->resultPanel->toPlainText().contains(U("昇温率が必要")));
    QVERIFY(!window.Tab()->heatingRateEdit->placeholderText().isEmpty());
    // A run's curve names its rate; a file after it names none.
    window.form->N4->trigger();
    window.CalculateFromMenu();
    window.menu->analyseRunAction->trigger();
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
    for (double& v : curve.signal) v = -v;
    window.Analysis()->ShowCurve(curve, QStringLiteral("negative"));
    QVERIFY(window.Tab()->statusLabel->text().contains(U("負")));
    window.Tab()->findPeaksButton->click();
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QVERIFY(window.dialogs.boxes[0].text.contains(U("符号を反転")));
    window.Tab()->AddPeak(490);
    window.Tab()->fitButton->click();
    QCOMPARE(window.dialogs.boxes.size(), 2);
    QVERIFY(!window.Tab()->Busy());
    window.Tab()->invertSignCheck->setChecked(true);
    window.Tab()->findPeaksButton->click();
    QTRY_VERIFY(!window.Tab()->Busy());
    QVERIFY(!window.Tab()->startPeaks().empty());
    QCOMPARE(window.dialogs.boxes.size(), 2);
  }

  // The residual chart's plot area has the main one's left and right edges.
  void residualPlotIsAligned() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->AddPeak(490);
    QVERIFY(window.FitAndWait());
    const auto edges = [](const tsc::ui::plot::Plot* chart) {
      const QRectF area = chart->PlotArea();
      return std::pair(area.left(), area.right());
    };
    CurvePlot* plot = window.Tab()->plot;
    const auto aligned = [&] {
      const auto [l0, r0] = edges(plot->main());
      const auto [l1, r1] = edges(plot->residual());
      return std::abs(l0 - l1) <= 1 && std::abs(r0 - r1) <= 1;
    };
    QTRY_VERIFY2(aligned(), qPrintable(QStringLiteral("%1 %2 / %3 %4")
                                           .arg(edges(plot->main()).first)
                                           .arg(edges(plot->main()).second)
                                           .arg(edges(plot->residual()).first)
                                           .arg(edges(plot->residual()).second)));
    // Still after a resize that changes the label widths.
    window.Analysis()->resize(window.Analysis()->width() + 200, window.Analysis()->height());
    QTRY_VERIFY(aligned());
    // And on the log axis, whose labels ("1e-05") are wider.
    window.Tab()->logScaleCheck->setChecked(true);
    QTRY_VERIFY(aligned());
  }

  // Fifteen peaks: fifteen distinct colours that stay with their peaks, a
  // legend that names only what it has room for.
  void fifteenPeaksKeepDistinctColours() {
    for (int a = 0; a < 15; ++a)
      for (int b = a + 1; b < 15; ++b) {
        const QColor x = PeakColour(a), y = PeakColour(b);
        const int distance = std::abs(x.red() - y.red()) + std::abs(x.green() - y.green()) +
                             std::abs(x.blue() - y.blue());
        QVERIFY2(distance >= 100, qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
      }
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->AddPeak(400);
    window.Tab()->AddPeak(500);
    const std::vector<int> two = window.Tab()->peakColours();
    window.Tab()->AddPeak(350);  // before both
    QCOMPARE(window.Tab()->peakColours()[1], two[0]);
    QCOMPARE(window.Tab()->peakColours()[2], two[1]);
    window.Tab()->UseFitFunction(FakeFitOfStarts);
    for (int i = 3; i < 15; ++i) window.Tab()->AddPeak(310.0 + 12.0 * i);
    QCOMPARE(window.Tab()->startPeaks().size(), std::size_t{15});
    const std::vector<int> colours = window.Tab()->peakColours();
    QCOMPARE(std::set<int>(colours.begin(), colours.end()).size(), std::size_t{15});
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    QCOMPARE(window.Tab()->plot->peakSeries().size(), std::size_t{15});
    std::set<QRgb> drawn;
    for (const QString& id : window.Tab()->plot->peakSeries())
      drawn.insert(window.Tab()->plot->main()->SeriesColour(id).rgb());
    QCOMPARE(drawn.size(), std::size_t{15});
    const int named = window.Tab()->plot->main()->LegendEntries();
    QVERIFY2(named <= 3, qPrintable(QString::number(named)));
  }

  // The SVG names a generic family after its own, so other renderers find
  // Japanese glyphs; the PNG has the chosen size and its title.
  void picturesRenderElsewhere() {
    QTemporaryDir dir;
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    const QString svgPath = dir.filePath(QStringLiteral("chart.svg"));
    window.dialogs.answers.push_back(svgPath);
    window.Tab()->exportSvgButton->click();
    QFile svg(svgPath);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(svg.readAll());
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    int families = 0;
    for (auto it = family.globalMatch(text); it.hasNext(); ++families)
      QVERIFY(it.next().captured(1).endsWith(QStringLiteral("sans-serif")));
    QVERIFY(families > 0);
    QVERIFY(text.contains(QStringLiteral("Refglow001.csv")));
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (!rsvg.isEmpty()) {
      QProcess convert;
      convert.start(rsvg, {QStringLiteral("-o"), dir.filePath(QStringLiteral("r.png")), svgPath});
      QVERIFY(convert.waitForFinished(60000));
      QCOMPARE(convert.exitCode(), 0);
      QVERIFY(!QImage(dir.filePath(QStringLiteral("r.png"))).isNull());
    }
    const QString pngPath = dir.filePath(QStringLiteral("chart.png"));
    window.Tab()->pngWidthSpin->setValue(1200);
    window.Tab()->pngHeightSpin->setValue(900);
    window.dialogs.answers.push_back(pngPath);
    window.Tab()->exportPngButton->click();
    const QImage png(pngPath);
    QCOMPARE(png.size(), QSize(1200, 900));
    // The title line: dark pixels in the top band, well right of the start
    // where a clipped title would have ended.
    int dark = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < png.width(); ++x) dark += qGray(png.pixel(x, y)) < 128;
    QVERIFY(dark > 20);
  }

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

  // Each message names its real cause.
  void messagesNameTheCause() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    window.Tab()->UsePeakFinder([](const std::vector<double>&, const std::vector<double>&) {
      return std::vector<double>{};
    });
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
    QVERIFY2(window.dialogs.boxes[1].text.contains(U("データ点がありません")),
             qPrintable(window.dialogs.boxes[1].text));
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
    file.write(QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16));
    file.close();
    window.OpenThroughMenu(binary);
    QCOMPARE(window.dialogs.boxes.size(), 4);
    QVERIFY2(window.dialogs.boxes[3].text.contains(U("バイナリ")),
             qPrintable(window.dialogs.boxes[3].text));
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
    const bool cancelled = QTest::qWaitFor([&] { return !window.Tab()->Busy(); });
    release = true;
    QVERIFY(cancelled);
    QVERIFY(window.Tab()->CurrentFit());
    QCOMPARE(window.Tab()->CurrentFit()->peaks.at(0).tmK, tm);
    QVERIFY(!window.Tab()->peakTable->item(0, PeakTable::kTm)->text().isEmpty());
    QCOMPARE(window.Tab()->plot->peakSeries().size(), std::size_t{1});
    release = true;
    // A fit that puts its peak beyond the last point.
    window.Tab()->UseFitFunction([](const tsc::analysis::fit::FitDescription& description) {
      auto result = tsc::analysis::fit::FitCurve(description);
      if (!result.peaks.empty()) result.peaks[0].tmK = description.temperaturesK.back() + 50;
      return result;
    });
    QVERIFY(window.FitAndWait());
    QVERIFY2(window.Tab()->statusLabel->text().contains(U("範囲外")),
             qPrintable(window.Tab()->statusLabel->text()));
    QVERIFY(window.Tab()->statusLabel->text() != U("収束しました"));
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
  // Save, open in a fresh window: the same curve, choices and peaks, and a
  // fit with the same numbers; a run's curve travels inside the file.
  void savedAnalysisReopensAndRefitsIdentically_data() {
    QTest::addColumn<bool>("fromRun");
    QTest::addColumn<bool>("placedByFit");  // no peaks placed: the library placed them
    QTest::newRow("file") << false << false;
    QTest::newRow("run") << true << false;
    QTest::newRow("run, peaks placed by the fit") << true << true;
  }
  void savedAnalysisReopensAndRefitsIdentically() {
    QFETCH(bool, fromRun);
    QFETCH(bool, placedByFit);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("analysis.json"));
    std::vector<double> energies;
    {
      AnalysisWindowFixture window;
      if (fromRun) {
        window.form->N4->trigger();
        window.CalculateFromMenu();
        window.menu->analyseRunAction->trigger();
      } else {
        window.OpenThroughMenu(Glocanin("Refglow003.csv"));
        window.Tab()->heatingRateEdit->setText(QStringLiteral("1"));
        window.Tab()->rateUnitChoice->setCurrentIndex(1);
        window.Tab()->rangeLowEdit->setText(QStringLiteral("330"));
      }
      window.Tab()->orderChoice->setCurrentIndex(0);
      window.Tab()->peakCountSpin->setValue(placedByFit ? 0 : fromRun ? 1 : 3);
      if (!placedByFit) QVERIFY(window.FindPeaksAndWait());
      QVERIFY(window.FitAndWait());
      QCOMPARE(window.Tab()->automaticPeaks(), placedByFit);
      QVERIFY(window.Tab()->CurrentFit());
      const auto fitted = window.Tab()->CurrentFit();
      for (const auto& peak : fitted->peaks) energies.push_back(peak.energyEv);
      window.dialogs.answers.push_back(path);
      window.Tab()->saveAnalysisButton->click();
      QVERIFY(window.dialogs.boxes.isEmpty());
    }
    AnalysisWindowFixture again;
    QSignalSpy fitted(again.Tab(), &tsc::ui::analysis::DeconvolutionTab::FitDone);
    again.dialogs.answers.push_back(path);
    again.Tab()->openAnalysisButton->click();
    QVERIFY2(again.dialogs.boxes.isEmpty(),
             qPrintable(again.dialogs.boxes.isEmpty() ? QString() : again.dialogs.boxes[0].text));
    QTRY_COMPARE_WITH_TIMEOUT(fitted.count(), 1, 60000);
    QVERIFY(again.Tab()->CurrentFit());
    QCOMPARE(again.Tab()->orderChoice->currentIndex(), 0);
    if (!fromRun) QCOMPARE(again.Tab()->rangeLowEdit->text(), QStringLiteral("330"));
    std::vector<double> reopened;
    const auto refitted = again.Tab()->CurrentFit();
    for (const auto& peak : refitted->peaks) reopened.push_back(peak.energyEv);
    QCOMPARE(reopened, energies);
    QCOMPARE(again.Tab()->automaticPeaks(), placedByFit);
    // Not an analysis: a message, the window as it was.
    const QString other = dir.filePath(QStringLiteral("other.json"));
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"format\": \"something else\"}");
    file.close();
    again.dialogs.answers.push_back(other);
    again.Tab()->openAnalysisButton->click();
    QVERIFY(again.WaitForRead());
    QCOMPARE(again.dialogs.boxes.size(), 1);
    QVERIFY(again.Tab()->CurrentFit());
  }

  // A saved analysis whose curve travels inside it is checked like a curve
  // file: a bad one gives the message and leaves the window as it was.
  void savedAnalysisWithABadCurveIsRefused_data() {
    QTest::addColumn<QByteArray>("temperatures");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("too few points") << QByteArray("[300, 301, 302, 303]")
                                    << QByteArray("[1, 2, 3, 2]");
    QTest::newRow("not ascending") << QByteArray("[300, 302, 301, 303, 304]")
                                   << QByteArray("[1, 2, 3, 2, 1]");
    QTest::newRow("signal short") << QByteArray("[300, 301, 302, 303, 304]")
                                  << QByteArray("[1, 2, 3, 2]");
    QTest::newRow("infinite temperature") << QByteArray("[300, 301, 302, 303, 1e999]")
                                          << QByteArray("[1, 2, 3, 2, 1]");
    QTest::newRow("infinite signal") << QByteArray("[300, 301, 302, 303, 304]")
                                     << QByteArray("[1, 2, -1e999, 2, 1]");
  }
  void savedAnalysisWithABadCurveIsRefused() {
    QFETCH(QByteArray, temperatures);
    QFETCH(QByteArray, signal);
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    const QByteArray json = "{\"format\": \"tsc-analysis\", \"version\": 1, \"curve\": "
                            "{\"name\": \"run\", \"temperaturesK\": " + temperatures +
                            ", \"signal\": " + signal + "}}";
    window.Tab()->OpenAnalysisJson(json, QStringLiteral("bad.json"));
    QVERIFY(window.WaitForRead());
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QVERIFY2(window.dialogs.boxes[0].text.contains(QStringLiteral("bad.json")),
             qPrintable(window.dialogs.boxes[0].text));
    QVERIFY(window.Tab()->curveLabel->text().contains(QStringLiteral("Refglow001.csv")));
  }

  // One results file: header with file, rate, order and FOM; a row per peak
  // with every digit. The heating-rate tab writes the same kind of file.
  void resultsFileFromBothTabs() {
    QTemporaryDir dir;
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.Tab()->orderChoice->setCurrentIndex(0);
    window.Tab()->heatingRateEdit->setText(QStringLiteral("1"));
    window.Tab()->rateUnitChoice->setCurrentIndex(1);
    window.Tab()->AddPeak(490);
    QVERIFY(window.FitAndWait());
    const QString path = dir.filePath(QStringLiteral("results.csv"));
    window.dialogs.answers.push_back(path);
    window.Tab()->saveResultsButton->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromStdString(tsc::text::Cp932ToUtf8(file.readAll().toStdString()));
    QVERIFY(text.contains(QStringLiteral("Refglow001.csv")));
    QVERIFY(text.contains(QStringLiteral("% FOM")));
    QVERIFY(text.contains(QStringLiteral("\r\n")));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QStringList row = lines.last().split(QLatin1Char(','));
    QCOMPARE(row[0], QStringLiteral("1"));
    QCOMPARE(row[5].toDouble(), window.Tab()->CurrentFit()->peaks[0].energyEv);
    QCOMPARE(row[7].toDouble(), *window.Tab()->CurrentFit()->peaks[0].frequencyPerS);

    auto* rate = window.Analysis()->heatingRate;
    for (const char* name : {"Refglow001.csv", "Refglow003.csv"}) {
      auto curve = tsc::analysis::ReadCurveFile(QFile::encodeName(Glocanin(name)).toStdString());
      rate->AddCurve(curve, QString::fromLatin1(name));
    }
    QVERIFY(rate->curveTable->item(0, tsc::ui::analysis::HeatingRateTab::kTm)
                ->text()
                .contains(QRegularExpression(QStringLiteral("[.,]\\d{3}$"))));
    const QString ratePath = dir.filePath(QStringLiteral("rate.csv"));
    window.dialogs.answers.push_back(ratePath);
    rate->saveResultsButton->click();
    QFile rateFile(ratePath);
    QVERIFY(rateFile.open(QIODevice::ReadOnly));
    const QString rateText =
        QString::fromStdString(tsc::text::Cp932ToUtf8(rateFile.readAll().toStdString()));
    QVERIFY2(rateText.contains(QStringLiteral("Refglow003.csv,")), qPrintable(rateText));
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
  // Files dropped on the window: one curve into the deconvolution tab, and
  // several at once into the heating-rate tab.
  void droppedFilesOpen() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    const auto drop = [&](const QStringList& paths) {
      QMimeData data;
      QList<QUrl> urls;
      for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
      data.setUrls(urls);
      const QPointF at(window.Analysis()->width() / 2.0, window.Analysis()->height() / 2.0);
      QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
      QCoreApplication::sendEvent(window.Analysis(), &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
      QCoreApplication::sendEvent(window.Analysis(), &dropped);
    };
    drop({Glocanin("Refglow004.csv")});
    QVERIFY(window.WaitForRead());
    QVERIFY(window.Tab()->curveLabel->text().contains(QStringLiteral("Refglow004.csv")));
    window.Analysis()->tabs->setCurrentWidget(window.Analysis()->heatingRate);
    drop({Glocanin("Refglow005.csv"), Glocanin("Refglow006.csv"), Glocanin("Refglow007.csv")});
    QVERIFY(window.WaitForRead());
    QCOMPARE(window.Analysis()->heatingRate->curveTable->rowCount(), 3);
    QVERIFY(window.dialogs.boxes.isEmpty());
  }
  // Print to a PDF file: one page with the chart and the results.
  void printsToPdf() {
    QTemporaryDir dir;
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.Tab()->AddPeak(490);
    QVERIFY(window.FitAndWait());
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    window.dialogs.answers.push_back(path);
    window.Tab()->printButton->click();
    QVERIFY(window.dialogs.boxes.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QVERIFY(bytes.contains("/Count 1"));
  }
  // A °C axis along the top follows the kelvin axis; a range typed in °C is
  // taken in kelvin.
  void celsiusAxisAndInput() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    tsc::ui::plot::Plot* chart = window.Tab()->plot->main();
    QCOMPARE(chart->AxisRange(Axis::kTopX).first, chart->AxisRange(Axis::kX).first - 273.15);
    chart->ZoomX(0.5, 450.0);
    QCOMPARE(chart->AxisRange(Axis::kTopX).second, chart->AxisRange(Axis::kX).second - 273.15);
    window.Tab()->AddPeak(490);
    window.Tab()->rangeLowEdit->setText(QStringLiteral("150 °C"));
    QVERIFY(window.FitAndWait());
    QVERIFY(window.dialogs.boxes.isEmpty());
    QVERIFY(window.Tab()->CurrentFit());
    QVERIFY(window.Tab()->CurrentFit()->curves.temperaturesK.front() >= 423.15);
  }

  // The intensity on a log axis: whole decades, never more than a few
  // whatever the values (zeros, negatives, 1e-300 beside 100), nothing that
  // is not positive drawn, the peak markers spanning the axis; the linear
  // axis back on a second click; the choice kept in a saved analysis.
  void logIntensityAxis_data() {
    QTest::addColumn<QList<double>>("values");  // at 300, 301, ... K
    QTest::addColumn<double>("low");           // the axis' range expected
    QTest::addColumn<double>("high");
    QTest::newRow("positive") << QList<double>{1, 2, 5, 20, 50, 20, 5, 2, 1} << 1.0 << 100.0;
    QTest::newRow("zeros and negatives")
        << QList<double>{0, -3, 2, 40, 300, 40, 2, 0, -1} << 1.0 << 1000.0;
    QTest::newRow("tiny beside large")
        << QList<double>{1e-300, 1, 10, 100, 10, 1, 1e-300} << 1e-5 << 1000.0;
    QTest::newRow("nothing positive") << QList<double>{0, -1, -5, -1, 0, -2} << 1.0 << 10.0;
    QTest::newRow("within a decade") << QList<double>{3, 4, 5, 4, 3} << 1.0 << 10.0;
  }
  void logIntensityAxis() {
    QFETCH(QList<double>, values);
    QFETCH(double, low);
    QFETCH(double, high);
    AnalysisWindowFixture window;
    tsc::analysis::MeasuredCurve curve;
    qsizetype positive = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
      curve.temperaturesK.push_back(300.0 + static_cast<double>(i));
      curve.signal.push_back(values[i]);
      if (values[i] > 0) ++positive;
    }
    window.Tab()->SetCurve(curve, QStringLiteral("values"));
    window.Tab()->UseFitFunction(FakeFitOfStarts);
    CurvePlot* plot = window.Tab()->plot;
    window.Tab()->logScaleCheck->setChecked(true);
    QVERIFY(plot->logScale());
    tsc::ui::plot::Plot* chart = plot->main();
    QVERIFY(chart->AxisVisible(Axis::kLogY) && !chart->AxisVisible(Axis::kY));
    QCOMPARE(chart->AxisRange(Axis::kLogY).first, low);
    QCOMPARE(chart->AxisRange(Axis::kLogY).second, high);
    QCOMPARE(chart->PointCount(CurvePlot::kData), static_cast<std::size_t>(positive));
    // Saved and opened again in another window: the log axis again.
    {
      AnalysisWindowFixture again;
      again.Tab()->OpenAnalysisJson(window.Tab()->AnalysisJson(), QStringLiteral("a.json"));
      QVERIFY(again.WaitForRead());
      QVERIFY(again.dialogs.boxes.isEmpty());
      QVERIFY(again.Tab()->logScaleCheck->isChecked() && again.Tab()->plot->logScale());
    }
    // A fit drawn on the log axis: its curves (the data again here, with
    // its zeros, and Gaussians) keep to positive values; the markers span
    // the axis. A
    // curve with nothing positive is refused as negative, as ever.
    window.Tab()->AddPeak(302);
    QVERIFY(window.FitAndWait());
    QCOMPARE(window.Tab()->CurrentFit().has_value(), positive > 0);
    for (const QString& id : {CurvePlot::kData, CurvePlot::kFit})
      for (const QPointF& point : chart->Points(id)) QVERIFY2(point.y() > 0, qPrintable(id));
    QCOMPARE(plot->markerSeries().size(), std::size_t{1});
    // The axis still follows the data, not the fitted peaks' tails.
    const std::vector<QPointF> marker = chart->Points(plot->markerSeries()[0]);
    QCOMPARE(marker.at(0).y(), low);
    QCOMPARE(marker.at(1).y(), high);
    const auto [logLow, logHigh] = chart->AxisRange(Axis::kLogY);
    QCOMPARE(logLow, low);
    const double decades = std::log10(logHigh / logLow);
    QVERIFY(decades >= 1 && decades <= CurvePlot::kMostDecades);
    // Back to linear: every point again, on the value axis.
    window.Tab()->logScaleCheck->setChecked(false);
    QVERIFY(!plot->logScale() && chart->AxisVisible(Axis::kY) && !chart->AxisVisible(Axis::kLogY));
    QCOMPARE(chart->PointCount(CurvePlot::kData), static_cast<std::size_t>(values.size()));
    QCOMPARE(chart->AxisAttachments(CurvePlot::kData, Axis::kY), 1);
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
};

QTEST_MAIN(AnalysisDefectsTest)
#include "analysis_defects_test.moc"
