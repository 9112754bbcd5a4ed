// SPDX-License-Identifier: GPL-3.0-or-later
// A plot's mouse, for plots that ask for one (Plot::Mouse::kPanZoomX): the
// wheel zooms the x axis about the pointer, a drag pans it, Shift+drag
// marks an x range, a click and a right click report where they fell, a
// press on a grip (SetGrips) drags it, and a double click asks to show
// everything. Only Plot uses this view.
#pragma once

#include <QChartView>
#include <QPoint>
#include <QTimer>
#include <vector>

class QRubberBand;
class QValueAxis;

namespace tsc::ui::plot {

// x at a point of a chart view, and the view's x of a value.
double XAt(const QChartView& view, QPointF viewPoint);
double ViewXOf(const QChartView& view, double x);

class PlotView : public QChartView {
  Q_OBJECT

 public:
  PlotView(QChart* chart, QValueAxis* xAxis, QWidget* parent = nullptr);

  // The x of things a press can take and drag (the peak markers); a press
  // within a few pixels of one drags the nearest instead of panning.
  void SetGrips(std::vector<double> xs) { grips_ = std::move(xs); }

 signals:
  void Clicked(double x);
  // toleranceX: how far from the click, in x, a thing still counts as hit.
  void RightClicked(double x, double toleranceX);
  void RangeMarked(double low, double high);
  void ShowAllRequested();
  // While a grip is dragged, and once where it was let go; a press that
  // does not move is a click as elsewhere.
  void GripMoving(int index, double x);
  void GripDropped(int index, double x);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  enum class Drag { kNone, kPending, kPan, kRange, kGripPending, kGrip };

  QValueAxis* xAxis_;
  QRubberBand* band_;
  // A click waits for the double-click interval, so a double click does not
  // first report a click.
  QTimer clickTimer_;
  double clickX_ = 0;
  Drag drag_ = Drag::kNone;
  QPoint pressPoint_;
  QPoint lastPoint_;
  std::vector<double> grips_;
  int grip_ = -1;
};

}  // namespace tsc::ui::plot
