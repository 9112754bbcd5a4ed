// SPDX-License-Identifier: GPL-3.0-or-later
// The TSDC tab: a Debye curve's Bucci plot (its τ points, the range and the
// fitted line on them) and a range marked by Shift+drag over that plot;
// a curve without a heating rate waits for one; three curves on a
// compensation law give the relaxation map and the compensation plot.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QtTest>
#include <cmath>

#include "analysis/tsdc/relaxation.h"
#include "fake_dialogs.h"
#include "ui/analysis/tsdc/tsdc_tab.h"
#include "ui/app_setup.h"

using tsc::ui::analysis::TsdcTab;
using tsc::ui::testing::FakeDialogs;
namespace tsdc = tsc::analysis::tsdc;

namespace {

constexpr double kRateKPerMin = 2;

// One Debye peak from 0.8 Tm to 1.12 Tm, Tm/400 apart, its rate in the header
// when `withRate`.
tsc::analysis::MeasuredCurve DebyeCurve(double energyEv, double tau0S, bool withRate = true) {
  const tsdc::Relaxation r{tsdc::RelaxationLaw::kArrhenius, energyEv, tau0S, 0, 1e-9};
  const double rate = kRateKPerMin / 60;
  const double tm = *tsdc::DepolarizationPeakK(r, rate, tsc::analysis::kCodata2018);
  tsc::analysis::MeasuredCurve curve;
  for (int i = 0; i <= 128; ++i) curve.temperaturesK.push_back(0.8 * tm + i * tm / 400);
  curve.signal = tsdc::DepolarizationCurrentA(r, curve.temperaturesK.front(), rate,
                                              curve.temperaturesK, tsc::analysis::kCodata2018);
  if (withRate) {
    curve.fromResultFile = true;
    curve.heatingRateKPerMin = kRateKPerMin;
  }
  return curve;
}

bool WaitAnalysed(const TsdcTab& tab, std::size_t curves) {
  return QTest::qWaitFor([&] { return !tab.Busy() && tab.Results().size() == curves; }, 60000);
}

}  // namespace

class AnalysisTsdcTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  void bucciPlotAndDraggedRange() {
    FakeDialogs dialogs;
    TsdcTab tab(dialogs);
    tab.resize(1400, 900);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    tab.AddCurve(DebyeCurve(1.2, 1e-15), QStringLiteral("peak"));
    QVERIFY(WaitAnalysed(tab, 1));
    const tsdc::BucciResult automatic = tab.Results().front();
    QVERIFY2(automatic.status.ok, automatic.status.message.c_str());
    QVERIFY(automatic.rangeChosen);
    QVERIFY(std::abs(automatic.arrhenius.energyEv / 1.2 - 1) < 0.003);

    // Every τ of the table is plotted, those of the range apart, at
    // (1000/T, ln τ), and the line ends lie on the fitted line.
    const auto tau = tab.bucciPlot->Points(TsdcTab::kTauSeries);
    const auto range = tab.bucciPlot->Points(TsdcTab::kRangeSeries);
    QCOMPARE(tau.size() + range.size(), automatic.table.size());
    QCOMPARE(range.size(), automatic.pointCount);
    const auto line = tab.bucciPlot->Points(TsdcTab::kLineSeries);
    QCOMPARE(line.size(), std::size_t{2});
    const double slope = automatic.arrhenius.line.slopeK / 1000;
    for (const QPointF& p : range) {
      const double onLine = automatic.arrhenius.line.interceptLn + slope * p.x();
      QVERIFY2(std::abs(p.y() - onLine) < 1e-3, qPrintable(QString::number(p.x())));
    }
    QVERIFY(std::abs(line[0].x() - 1000 / automatic.rangeHighK) < 1e-9);
    QVERIFY(std::abs(line[1].x() - 1000 / automatic.rangeLowK) < 1e-9);
    const QString result = tab.resultPanel->toPlainText();
    QVERIFY2(result.contains(QString::fromUtf8("自動で選びました")), qPrintable(result));

    const QString automaticRange = tab.curveTable->item(0, TsdcTab::kRange)->text();
    // Shift+drag from the peak to 8 K below it: the line over that range only.
    const double highK = automatic.peakTemperatureK, lowK = highK - 8;
    QWidget* viewport = tab.bucciPlot->Viewport();
    const int y = qRound(tab.bucciPlot->PlotAreaInView().center().y());
    const QPoint from(qRound(tab.bucciPlot->ViewXOf(1000 / highK)), y);
    const QPoint to(qRound(tab.bucciPlot->ViewXOf(1000 / lowK)), y);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::ShiftModifier, from);
    QTest::mouseMove(viewport, (from + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ShiftModifier, to);
    QVERIFY(QTest::qWaitFor([&] { return !tab.Busy() && !tab.Results().front().rangeChosen; },
                            60000));
    const tsdc::BucciResult marked = tab.Results().front();
    QVERIFY2(marked.status.ok, marked.status.message.c_str());
    // The drag's ends are pixels, so the range is the one asked within a
    // pixel's worth of 1000/T.
    const double pixelK = 1.5 * (highK - lowK) / std::abs(to.x() - from.x());
    QVERIFY2(std::abs(marked.rangeLowK - lowK) < pixelK + highK / 400,
             qPrintable(QString::number(marked.rangeLowK)));
    QVERIFY2(std::abs(marked.rangeHighK - highK) < pixelK + highK / 400,
             qPrintable(QString::number(marked.rangeHighK)));
    QVERIFY(marked.pointCount < automatic.pointCount);
    for (const QPointF& p : tab.bucciPlot->Points(TsdcTab::kRangeSeries)) {
      QVERIFY(p.x() >= 1000 / marked.rangeHighK - 1e-9 && p.x() <= 1000 / marked.rangeLowK + 1e-9);
    }
    QVERIFY(std::abs(marked.arrhenius.energyEv / 1.2 - 1) < 0.003);
    QVERIFY(tab.curveTable->item(0, TsdcTab::kRange)->text() != automaticRange);

    // A double click goes back to the automatic range.
    emit tab.bucciPlot->ShowAllRequested();
    QVERIFY(QTest::qWaitFor([&] { return !tab.Busy() && tab.Results().front().rangeChosen; },
                            60000));
  }

  void curveWithoutRateWaitsForOne() {
    FakeDialogs dialogs;
    TsdcTab tab(dialogs);
    tab.AddCurve(DebyeCurve(1.0, 1e-12, false), QStringLiteral("norate"));
    QVERIFY(WaitAnalysed(tab, 1));
    QVERIFY(!tab.Results().front().status.ok);
    QVERIFY(tab.resultPanel->toPlainText().contains(QString::fromUtf8("昇温率がありません")));
    tab.rateEdit->setText(QStringLiteral("2"));
    emit tab.rateEdit->editingFinished();
    QVERIFY(QTest::qWaitFor([&] { return !tab.Busy() && tab.Results().front().status.ok; }, 60000));
    QVERIFY(std::abs(tab.Results().front().arrhenius.energyEv - 1.0) < 0.003);
  }

  void seriesGivesMapAndCompensation() {
    FakeDialogs dialogs;
    TsdcTab tab(dialogs);
    // log10 τ0 = log10 τc − E/(k Tc ln 10), Tc = 400 K, τc = 1 s.
    const double k = tsc::analysis::kCodata2018.BoltzmannEvPerK();
    for (double e : {1.0, 1.3, 1.6}) {
      tab.AddCurve(DebyeCurve(e, std::exp(-e / (k * 400))), QStringLiteral("E%1").arg(e));
    }
    QVERIFY(WaitAnalysed(tab, 3));
    QCOMPARE(tab.compensationPlot->PointCount(TsdcTab::kCurvesSeries), std::size_t{3});
    QCOMPARE(tab.compensationPlot->PointCount(TsdcTab::kLawSeries), std::size_t{2});
    for (int i = 1; i <= 3; ++i) {
      const auto line = tab.mapPlot->Points(QStringLiteral("line%1").arg(i));
      QCOMPARE(line.size(), std::size_t{2});
      // Each line reaches 1000/Tc, where they meet near ln τc = 0.
      const double xc = 1000.0 / 400;
      const double y = line[0].y() + (line[1].y() - line[0].y()) * (xc - line[0].x()) /
                                         (line[1].x() - line[0].x());
      QVERIFY2(std::abs(y) < 0.1, qPrintable(QString::number(y)));
    }
    const QString result = tab.resultPanel->toPlainText();
    QVERIFY2(result.contains(QString::fromUtf8("補償温度 Tc = 400")), qPrintable(result));
  }
};

QTEST_MAIN(AnalysisTsdcTest)
#include "analysis_tsdc_test.moc"
