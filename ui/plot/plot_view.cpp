// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/plot/plot_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <QValueAxis>
#include <QWheelEvent>
#include <cmath>

#include "ui/plot/nice_axis.h"

namespace tsc::ui::plot {

namespace {

// Pixels a press may move and still be a click; a thing within this many
// pixels of a right click is hit.
constexpr int kClickSlop = 4;
// Reach of a right click, converted to x units in mousePressEvent. A left press on a grip uses a
// shorter reach derived from it.
constexpr double kHitPixels = 12.0;

}  // namespace

double XAt(const QChartView& view, QPointF viewPoint) {
  // Goes from view to scene to chart to value. mapToScene takes whole pixels, so the pointer
  // position is rounded first.
  const QPointF scenePoint = view.mapToScene(viewPoint.toPoint());
  return view.chart()->mapToValue(view.chart()->mapFromScene(scenePoint)).x();
}

double ViewXOf(const QChartView& view, double x) {
  const QPointF chartPoint = view.chart()->mapToPosition(QPointF(x, 0));
  return view.mapFromScene(view.chart()->mapToScene(chartPoint)).x();
}

PlotView::PlotView(QChart* chart, QValueAxis* xAxis, QWidget* parent)
    : QChartView(chart, parent), xAxis_(xAxis), band_(new QRubberBand(QRubberBand::Rectangle, this)) {
  setRenderHint(QPainter::Antialiasing);
  // Turns off the rubber band built into QChartView; band_ is shown and sized by the handlers here
  // instead.
  setRubberBand(QChartView::NoRubberBand);
  setMouseTracking(false);
  setContextMenuPolicy(Qt::PreventContextMenu);
  clickTimer_.setSingleShot(true);
  clickTimer_.setInterval(QApplication::doubleClickInterval());
  connect(&clickTimer_, &QTimer::timeout, this, [this] { emit Clicked(clickX_); });
}


void PlotView::wheelEvent(QWheelEvent* event) {
  // A usual wheel notch is 120 units. One notch up gives the factor 0.8, two give 0.64, and one
  // down gives 1.25, which undoes one up.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  ZoomAxis(xAxis_, std::pow(0.8, steps), XAt(*this, event->position()), 8);
  event->accept();
}

void PlotView::mousePressEvent(QMouseEvent* event) {
  pressPoint_ = lastPoint_ = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    const double x = XAt(*this, event->position());
    // The distance in x that kHitPixels covers at the present zoom: where 600 pixels show 300
    // units, it is 6.
    const double perPixel = std::fabs(XAt(*this, event->position() + QPointF(kHitPixels, 0)) - x);
    emit RightClicked(x, perPixel);
    event->accept();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (event->modifiers() & Qt::ShiftModifier) {
    drag_ = Drag::kRange;
    band_->setGeometry(QRect(pressPoint_, QSize(1, 1)));
    band_->show();
  } else {
    drag_ = Drag::kPending;
    grip_ = -1;
    // Starts at 7, so only a grip nearer than 7 pixels is taken. The strict comparison below gives
    // a tie to the lower index, and grip_ stays -1 when none is near.
    double nearest = kHitPixels / 2 + 1;
    for (std::size_t i = 0; i < grips_.size(); ++i) {
      const double distance = std::fabs(ViewXOf(*this, grips_[i]) - event->position().x());
      if (distance < nearest) {
        nearest = distance;
        grip_ = static_cast<int>(i);
      }
    }
    if (grip_ >= 0) drag_ = Drag::kGripPending;
  }
  event->accept();
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  switch (drag_) {
    case Drag::kPending:
      // Horizontal and vertical travel are added: 2 and 2 is still a click, 3 and 2 starts the
      // pan. lastPoint_ advances meanwhile, so the pan does not jump by the distance already
      // moved.
      if ((point - pressPoint_).manhattanLength() <= kClickSlop) break;
      drag_ = Drag::kPan;
      [[fallthrough]];
    case Drag::kPan:
      // The sign makes the curve follow the pointer: moving from 100 to 110 scrolls by -10, which
      // shows lower x values.
      chart()->scroll(lastPoint_.x() - point.x(), 0);
      break;
    case Drag::kGripPending:
      if ((point - pressPoint_).manhattanLength() <= kClickSlop) break;
      drag_ = Drag::kGrip;
      [[fallthrough]];
    case Drag::kGrip:
      emit GripMoving(grip_, XAt(*this, event->position()));
      break;
    case Drag::kRange: {
      const QRectF plot = chart()->plotArea();
      const QPoint top = mapFromScene(chart()->mapToScene(plot.topLeft()));
      const QPoint bottom = mapFromScene(chart()->mapToScene(plot.bottomLeft()));
      // The band spans the full height of the plot area, and the minimum and maximum let the drag
      // run either way.
      band_->setGeometry(QRect(QPoint(std::min(pressPoint_.x(), point.x()), top.y()),
                               QPoint(std::max(pressPoint_.x(), point.x()), bottom.y())));
      break;
    }
    case Drag::kNone:
      QChartView::mouseMoveEvent(event);
      return;
  }
  lastPoint_ = point;
  event->accept();
}

void PlotView::mouseReleaseEvent(QMouseEvent* event) {
  // The state is reset before any signal goes out, so a slot finds the view idle.
  const Drag drag = drag_;
  drag_ = Drag::kNone;
  if (event->button() != Qt::LeftButton) return;
  if (drag == Drag::kRange) {
    band_->hide();
    const double from = XAt(*this, pressPoint_);
    const double to = XAt(*this, event->position());
    // Only horizontal travel counts. A Shift+press let go within the slop reports neither a range
    // nor a click.
    if (std::fabs(event->position().x() - pressPoint_.x()) > kClickSlop)
      emit RangeMarked(std::min(from, to), std::max(from, to));
  } else if (drag == Drag::kGrip) {
    emit GripDropped(grip_, XAt(*this, event->position()));
  } else if (drag == Drag::kPending || drag == Drag::kGripPending) {
    clickX_ = XAt(*this, event->position());
    clickTimer_.start();
  }
  event->accept();
}

void PlotView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The first release of the pair has started the timer, so stopping it here suppresses Clicked.
  // With drag_ at kNone, the second release does not start it again.
  clickTimer_.stop();
  drag_ = Drag::kNone;
  emit ShowAllRequested();
  event->accept();
}

}  // namespace tsc::ui::plot
