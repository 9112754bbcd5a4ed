// SPDX-License-Identifier: GPL-3.0-or-later
// The chart of the graph tab: its look as laid out, its one red line
// series, and axes that span the series' points whenever they change.
#pragma once

#include <QObject>

class QChartView;
class QLineSeries;
class QCategoryAxis;
class QValueAxis;

namespace tsc::ui::plot {

// Keeps both axes spanning the points of the series, with labels on round
// values: left "0.####E+00", bottom "#,##0.###". The series is drawn
// against two hidden value axes that take the points' own span. The axes
// the user sees are category axes (QValueAxis takes only printf formats)
// over 0..1, attached to no series, whose labels stand where their values
// fall in that span (ui/axis_scale.h says why).
class AutoScaledAxes : public QObject {
  Q_OBJECT
 public:
  AutoScaledAxes(QLineSeries* series, QCategoryAxis* bottom, QCategoryAxis* left,
                 QValueAxis* bottomData, QValueAxis* leftData, QObject* parent);
  // Rebuilds all four axes from the series' current points.
  void Rescale();

 private:
  QLineSeries* series_;
  QCategoryAxis* bottom_;
  QCategoryAxis* left_;
  QValueAxis* bottomData_;
  QValueAxis* leftData_;
};

// Configures the view's chart and returns its only series.
QLineSeries* SetUpChart(QChartView* view);

}  // namespace tsc::ui::plot
