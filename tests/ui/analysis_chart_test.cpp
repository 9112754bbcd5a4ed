// SPDX-License-Identifier: GPL-3.0-or-later
// The deconvolution tab's chart: ticks after a fit, a large curve decimated,
// the residual plot aligned, distinct peak colours, the Celsius axis and the
// logarithmic intensity axis.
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
using tsc::ui::analysis::PeakColour;
using tsc::ui::plot::Axis;
using tsc::ui::plot::TickWatch;
using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::FakeFitOfStarts;
using tsc::ui::testing::Glocanin;

class AnalysisChartTest : public QObject {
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
};

QTEST_MAIN(AnalysisChartTest)
#include "analysis_chart_test.moc"
