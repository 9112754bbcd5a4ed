// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/curve_chart_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <QValueAxis>
#include <QWheelEvent>
#include <cmath>

#include "ui/plot/nice_axis.h"

namespace tsc::ui::analysis {

using plot::SetAxisRange;

namespace {

// Pixels a press may move and still be a click; a peak within this many
// pixels of a right click is hit.
constexpr int kClickSlop = 4;
constexpr double kHitPixels = 12.0;

}  // namespace

// Left-button gestures run through drag_: a press sets Range or Pending, a move beyond the slop
// turns Pending into Pan, and the release acts on the state it finds and resets it. QChartView's
// own rubber band is switched off so that it does not act on the same drag.
CurveChartView::CurveChartView(QChart* chart, QValueAxis* temperatureAxis, QWidget* parent)
    : QChartView(chart, parent),
      temperatureAxis_(temperatureAxis),
      band_(new QRubberBand(QRubberBand::Rectangle, this)) {
  setRenderHint(QPainter::Antialiasing);
  setRubberBand(QChartView::NoRubberBand);
  setMouseTracking(false);
  // With this policy Qt delivers the right button to mousePressEvent instead of asking for a
  // context menu.
  setContextMenuPolicy(Qt::PreventContextMenu);
  clickTimer_.setSingleShot(true);
  clickTimer_.setInterval(QApplication::doubleClickInterval());
  connect(&clickTimer_, &QTimer::timeout, this,
          [this] { emit PeakAddRequested(clickTemperatureK_); });
}

// Maps from view to scene, then to the chart, then to axis values. The point is rounded to whole
// pixels first, as mapToScene takes a QPoint.
double CurveChartView::TemperatureAt(QPointF viewPoint) const {
  const QPointF scenePoint = mapToScene(viewPoint.toPoint());
  return chart()->mapToValue(chart()->mapFromScene(scenePoint)).x();
}

// The way back of TemperatureAt. The 0 only fills the y coordinate, which is dropped at the end.
double CurveChartView::ViewXOf(double temperatureK) const {
  const QPointF chartPoint = chart()->mapToPosition(QPointF(temperatureK, 0));
  return mapFromScene(chart()->mapToScene(chartPoint)).x();
}

void CurveChartView::ZoomTemperature(double factor, double centreK) {
  const double low = temperatureAxis_->min();
  const double high = temperatureAxis_->max();
  // Written as a negated comparison so that a NaN factor is refused too.
  if (!(factor > 0) || !std::isfinite(centreK)) return;
  // Each end keeps its distance from the centre times the factor, so the centre stays under the
  // pointer: 300 to 500 K about 350 K with factor 0.8 becomes 310 to 470 K.
  const double newLow = centreK - (centreK - low) * factor;
  const double newHigh = centreK + (high - centreK) * factor;
  // Stop before the labels run out of digits.
  if (newHigh - newLow < 1e-3 || !std::isfinite(newHigh - newLow)) return;
  SetAxisRange(temperatureAxis_, newLow, newHigh, 8);
}

void CurveChartView::wheelEvent(QWheelEvent* event) {
  // A usual wheel notch reports 120. Finer devices send fractions of it, which the power below
  // turns into smaller zoom steps; two notches forward give 0.64, one back gives 1.25.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  ZoomTemperature(std::pow(0.8, steps), TemperatureAt(event->position()));
  event->accept();
}

void CurveChartView::mousePressEvent(QMouseEvent* event) {
  pressPoint_ = lastPoint_ = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    const double temperatureK = TemperatureAt(event->position());
    // Holds the width in K of all 12 hit pixels, not of one. At 0.5 K per pixel the tolerance is 6
    // K, so it shrinks as the user zooms in.
    const double perPixel =
        std::fabs(TemperatureAt(event->position() + QPointF(kHitPixels, 0)) - temperatureK);
    emit PeakRemoveRequested(temperatureK, perPixel);
    event->accept();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (event->modifiers() & Qt::ShiftModifier) {
    drag_ = Drag::Range;
    band_->setGeometry(QRect(pressPoint_, QSize(1, 1)));
    band_->show();
  } else {
    drag_ = Drag::Pending;
  }
  event->accept();
}

void CurveChartView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  switch (drag_) {
    case Drag::Pending:
      // Small movements leave the state at Pending, so an unsteady click still counts as a click.
      if ((point - pressPoint_).manhattanLength() <= kClickSlop) break;
      drag_ = Drag::Pan;
      [[fallthrough]];
    case Drag::Pan:
      // The curve follows the pointer: a move of 10 pixels to the right scrolls by -10 and brings
      // in lower temperatures.
      chart()->scroll(lastPoint_.x() - point.x(), 0);
      break;
    case Drag::Range: {
      const QRectF plot = chart()->plotArea();
      const QPoint top = mapFromScene(chart()->mapToScene(plot.topLeft()));
      const QPoint bottom = mapFromScene(chart()->mapToScene(plot.bottomLeft()));
      // The band covers the full height of the plot area, and min and max let the drag run in
      // either direction.
      band_->setGeometry(QRect(QPoint(std::min(pressPoint_.x(), point.x()), top.y()),
                               QPoint(std::max(pressPoint_.x(), point.x()), bottom.y())));
      break;
    }
    case Drag::None:
      QChartView::mouseMoveEvent(event);
      return;
  }
  lastPoint_ = point;
  event->accept();
}

void CurveChartView::mouseReleaseEvent(QMouseEvent* event) {
  const Drag drag = drag_;
  drag_ = Drag::None;
  if (event->button() != Qt::LeftButton) return;
  if (drag == Drag::Range) {
    band_->hide();
    const double a = TemperatureAt(pressPoint_);
    const double b = TemperatureAt(event->position());
    if (std::fabs(event->position().x() - pressPoint_.x()) > kClickSlop)
      emit RangeMarked(std::min(a, b), std::max(a, b));
  } else if (drag == Drag::Pending) {
    // Taken at the release and not when the timer fires, because the axis may have been zoomed by
    // then.
    clickTemperatureK_ = TemperatureAt(event->position());
    clickTimer_.start();
  }
  event->accept();
}

void CurveChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The first click's release has started the timer; stopping it drops that peak request. With
  // drag_ at None, the release that ends the double click does nothing.
  clickTimer_.stop();
  drag_ = Drag::None;
  emit ShowAllRequested();
  event->accept();
}

}  // namespace tsc::ui::analysis
