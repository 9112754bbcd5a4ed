// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis chart's mouse: the wheel zooms the temperature axis about
// the pointer, a drag pans it, Shift+drag marks a temperature range, a
// click asks for a peak there, a right click asks to remove the nearest
// peak, and a double click shows everything.
#pragma once

#include <QChartView>
#include <QPoint>
#include <QTimer>

class QRubberBand;
class QValueAxis;

namespace tsc::ui::analysis {

class CurveChartView : public QChartView {
  Q_OBJECT

 public:
  CurveChartView(QChart* chart, QValueAxis* temperatureAxis, QWidget* parent = nullptr);

  // Temperature at a point of the view, and the view's x of a temperature.
  double TemperatureAt(QPointF viewPoint) const;
  double ViewXOf(double temperatureK) const;
  // Zooms the temperature axis by `factor` (< 1 zooms in) about `centreK`.
  void ZoomTemperature(double factor, double centreK);

 signals:
  void PeakAddRequested(double temperatureK);
  // toleranceK: how far from the click, in K, a peak still counts as hit.
  void PeakRemoveRequested(double temperatureK, double toleranceK);
  void RangeMarked(double lowK, double highK);
  void ShowAllRequested();

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  enum class Drag { None, Pending, Pan, Range };

  QValueAxis* temperatureAxis_;
  QRubberBand* band_;
  // A click waits for the double-click interval, so a double click does not
  // first add a peak.
  QTimer clickTimer_;
  double clickTemperatureK_ = 0;
  Drag drag_ = Drag::None;
  QPoint pressPoint_;
  QPoint lastPoint_;
};

}  // namespace tsc::ui::analysis
