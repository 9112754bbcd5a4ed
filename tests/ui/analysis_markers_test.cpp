// SPDX-License-Identifier: GPL-3.0-or-later
// The peak markers on the deconvolution chart are dragged with the mouse:
// the start peak goes where the marker is let go, as one step of the undo
// history; a press that does not move stays a click, a drop outside the
// curve changes nothing, and a fitted peak's marker moves its start too.
#include <QMouseEvent>
#include <QUndoStack>
#include <QtTest>

#include "analysis_fixture.h"

namespace fit = tsc::analysis::fit;
using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::Glocanin;

namespace {

// Each start peak a fitted peak at the same temperature, at once.
fit::FitResult QuickFit(const fit::FitDescription& description) {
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
    // Away from the start, so a marker drawn at the fitted place shows.
    peak.tmK = tm + 3;
    peak.im = 1;
    peak.energyEv = 1;
    result.peaks.push_back(peak);
    result.curves.peaks.push_back(description.intensities);
  }
  return result;
}

// Press at `from`, move in steps to `to`, release there: what a hand does.
void Drag(QWidget* viewport, QPoint from, QPoint to) {
  const auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  constexpr int kSteps = 5;
  for (int i = 1; i <= kSteps; ++i)
    send(QEvent::MouseMove, from + (to - from) * i / kSteps, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

}  // namespace

class AnalysisMarkersTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  void draggedMarkerMovesItsStartPeak_data() {
    QTest::addColumn<double>("grabK");
    QTest::addColumn<double>("dropK");
    QTest::addColumn<std::vector<double>>("expected");
    // Peaks placed at 420 and 490 K.
    QTest::newRow("lower peak up") << 420.0 << 450.0 << std::vector<double>{450, 490};
    QTest::newRow("upper peak down") << 490.0 << 470.0 << std::vector<double>{420, 470};
    // Past its neighbour: the peaks are kept in order of temperature.
    QTest::newRow("past the other") << 420.0 << 520.0 << std::vector<double>{490, 520};
    // Let go beyond the curve's end (556 K): the marker goes back.
    QTest::newRow("beyond the curve") << 490.0 << 600.0 << std::vector<double>{420, 490};
  }

  void draggedMarkerMovesItsStartPeak() {
    QFETCH(double, grabK);
    QFETCH(double, dropK);
    QFETCH(std::vector<double>, expected);
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    // Wide enough that a pixel is well below a kelvin.
    window.Analysis()->resize(1600, 900);
    window.Tab()->AddPeak(420);
    window.Tab()->AddPeak(490);
    const std::vector<double> placed = window.Tab()->startPeaks();
    QTRY_VERIFY(window.Tab()->plot->main()->PlotAreaInView().width() > 2 * (556 - 301));
    const std::size_t stepsBefore = static_cast<std::size_t>(window.Tab()->peakHistory->index());
    Drag(window.Tab()->plot->main()->Viewport(), window.PointAt(grabK), window.PointAt(dropK));
    const std::vector<double> moved = window.Tab()->startPeaks();
    QCOMPARE(moved.size(), expected.size());
    // A pixel's worth of the drop's place.
    for (std::size_t i = 0; i < expected.size(); ++i) QVERIFY(std::fabs(moved[i] - expected[i]) < 1.0);
    // The markers are drawn where the peaks now are.
    const auto& markers = window.Tab()->plot->markerSeries();
    QCOMPARE(markers.size(), expected.size());
    for (std::size_t i = 0; i < markers.size(); ++i) {
      const std::vector<QPointF> line = window.Tab()->plot->main()->Points(markers[i]);
      QVERIFY(!line.empty());
      QCOMPARE(line.front().x(), moved[i]);
    }
    // No click came after the drag: a click made after it lands alone (a
    // click the drag had started would have come first, its timer earlier).
    QVERIFY(window.AddPeaksByClicks({400}));
    QCOMPARE(window.Tab()->startPeaks().size(), expected.size() + 1);
    window.Tab()->peakHistory->undo();
    QCOMPARE(window.Tab()->startPeaks(), moved);
    if (moved == placed) {
      QCOMPARE(window.Tab()->peakHistory->index(), static_cast<int>(stepsBefore));
      return;
    }
    // One step back and forth.
    window.Tab()->peakHistory->undo();
    QCOMPARE(window.Tab()->startPeaks(), placed);
    window.Tab()->peakHistory->redo();
    QCOMPARE(window.Tab()->startPeaks(), moved);
  }

  // A press on a marker that does not move is a click: a peak is added
  // there, as anywhere else, and nothing is moved.
  void pressWithoutMoveIsAClick() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    // Wide enough that a pixel is well below a kelvin.
    window.Analysis()->resize(1600, 900);
    QTRY_VERIFY(window.Tab()->plot->main()->PlotAreaInView().width() > 2 * (556 - 301));
    window.Tab()->AddPeak(490);
    Drag(window.Tab()->plot->main()->Viewport(), window.PointAt(490), window.PointAt(490));
    QTRY_COMPARE(window.Tab()->startPeaks().size(), std::size_t{2});
    for (double k : window.Tab()->startPeaks()) QVERIFY(std::fabs(k - 490) < 1.0);
  }

  // After a fit the markers stand where the fit put the peaks; dragging
  // one moves that peak's start, the fit belonged to the starts before and
  // goes, and undo brings the fit back.
  void draggingFittedMarkerMovesItsStart() {
    AnalysisWindowFixture window;
    window.Tab()->UseFitFunction(QuickFit);
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    // Wide enough that a pixel is well below a kelvin.
    window.Analysis()->resize(1600, 900);
    window.Tab()->AddPeak(420);
    window.Tab()->AddPeak(490);
    QTRY_VERIFY(window.Tab()->plot->main()->PlotAreaInView().width() > 2 * (556 - 301));
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    // The marker is at 493 (the fitted Tm): a press at the start's 490 K
    // misses it by several pixels, one at 493 K takes it.
    Drag(window.Tab()->plot->main()->Viewport(), window.PointAt(493), window.PointAt(510));
    QVERIFY(!window.Tab()->CurrentFit());
    const std::vector<double> moved = window.Tab()->startPeaks();
    QCOMPARE(moved.size(), std::size_t{2});
    QCOMPARE(moved[0], 420.0);
    QVERIFY(std::fabs(moved[1] - 510) < 1.0);
    window.Tab()->peakHistory->undo();
    QVERIFY(window.Tab()->CurrentFit());
    QCOMPARE(window.Tab()->startPeaks(), (std::vector<double>{420, 490}));
  }
};

QTEST_MAIN(AnalysisMarkersTest)
#include "analysis_markers_test.moc"
