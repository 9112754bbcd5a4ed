// SPDX-License-Identifier: GPL-3.0-or-later
// The plot layer on its own: a series added again under its id leaves no
// copy behind, the log axis takes every series and gives each back once, a
// zoom stops where the labels would run out of digits.
#include <QtTest>
#include <cmath>
#include <limits>

#include "ui/plot/plot.h"

using tsc::ui::plot::Axis;
using tsc::ui::plot::Plot;
using tsc::ui::plot::SeriesStyle;

class PlotTest : public QObject {
  Q_OBJECT

 private slots:
  void seriesAddedAgainReplacesTheOld() {
    Plot plot;
    plot.ShowLegend(Qt::AlignTop);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.AddSeries(QStringLiteral("data"), SeriesStyle::Points().Named(QStringLiteral("Data")));
    plot.SetPoints(QStringLiteral("data"), {QPointF(1, 2), QPointF(3, 4)});
    QCOMPARE(plot.PointCount(QStringLiteral("data")), std::size_t{2});
    // Again, as a line: one series, new and empty, one legend entry (the
    // legend shows its entries once laid out).
    plot.AddSeries(QStringLiteral("data"),
                   SeriesStyle::Line(Qt::blue).Named(QStringLiteral("Data")));
    QCOMPARE(plot.PointCount(QStringLiteral("data")), std::size_t{0});
    QCOMPARE(plot.SeriesColour(QStringLiteral("data")), QColor(Qt::blue));
    QTRY_COMPARE(plot.LegendEntries(), 1);
    plot.AddSeries(QStringLiteral("hidden"), SeriesStyle::Line(Qt::red).Unlisted());
    QTRY_COMPARE(plot.LegendEntries(), 1);
    // Gone, and unknown from then on: its points are not kept.
    plot.RemoveSeries(QStringLiteral("data"));
    plot.SetPoints(QStringLiteral("data"), {QPointF(1, 2)});
    plot.RemoveSeries(QStringLiteral("data"));
    QVERIFY(plot.Points(QStringLiteral("data")).empty());
  }

  void logAxisTakesEverySeriesAndGivesItBack() {
    Plot plot;
    plot.AddSeries(QStringLiteral("before"), SeriesStyle::Line(Qt::black));
    // Without a log axis there is nothing to switch to.
    plot.SetLogY(true);
    QVERIFY(!plot.logY());
    plot.AddLogAxis();
    QVERIFY(!plot.AxisVisible(Axis::kLogY) && plot.AxisVisible(Axis::kY));
    plot.SetLogY(true);
    plot.AddSeries(QStringLiteral("during"), SeriesStyle::Points());
    QVERIFY(plot.logY() && plot.AxisVisible(Axis::kLogY) && !plot.AxisVisible(Axis::kY));
    for (const QString& id : {QStringLiteral("before"), QStringLiteral("during")}) {
      QCOMPARE(plot.AxisAttachments(id, Axis::kLogY), 1);
      QCOMPARE(plot.AxisAttachments(id, Axis::kY), 0);
      QCOMPARE(plot.AxisAttachments(id, Axis::kX), 1);
    }
    plot.SetAxisRange(Axis::kLogY, 1e-3, 1e2, 0);
    QCOMPARE(plot.AxisRange(Axis::kLogY), std::make_pair(1e-3, 1e2));
    plot.SetLogY(false);
    plot.SetLogY(false);
    QVERIFY(!plot.AxisVisible(Axis::kLogY) && plot.AxisVisible(Axis::kY));
    for (const QString& id : {QStringLiteral("before"), QStringLiteral("during")}) {
      QCOMPARE(plot.AxisAttachments(id, Axis::kY), 1);
      QCOMPARE(plot.AxisAttachments(id, Axis::kLogY), 0);
    }
  }

  void zoomKeepsTheCentreAndStopsInTime() {
    Plot plot;
    plot.SetAxisRange(Axis::kX, 0, 10, 8);
    plot.ZoomX(0.5, 4);
    QCOMPARE(plot.AxisRange(Axis::kX), std::make_pair(2.0, 7.0));
    const auto zoomed = plot.AxisRange(Axis::kX);
    // Below a span of 1e-3 the labels would need more digits than they have.
    plot.ZoomX(1e-4, 4);
    plot.ZoomX(0, 4);
    plot.ZoomX(-1, 4);
    plot.ZoomX(0.5, std::numeric_limits<double>::quiet_NaN());
    plot.ZoomX(std::numeric_limits<double>::infinity(), 4);
    QCOMPARE(plot.AxisRange(Axis::kX), zoomed);
    // An axis the plot does not have has no range.
    QCOMPARE(plot.AxisRange(Axis::kTopX), std::make_pair(0.0, 0.0));
    plot.AddTopAxis(QStringLiteral("top"));
    QCOMPARE(plot.AxisTitle(Axis::kTopX), QStringLiteral("top"));
  }
};

QTEST_MAIN(PlotTest)
#include "plot_test.moc"
