// The chart of the graph tab: its look as laid out, its one red line
// series, and axes that span the series' points whenever they change.
#pragma once

#include <QObject>

class QChartView;
class QLineSeries;
class QCategoryAxis;

namespace tsc::ui {

// Keeps both axes spanning the points of the series, with labels on round
// values: left "0.####E+00", bottom "#,##0.###". QValueAxis takes only
// printf formats, so both are category axes whose labels sit on the values.
class AutoScaledAxes : public QObject {
  Q_OBJECT
 public:
  AutoScaledAxes(QLineSeries* series, QCategoryAxis* bottom, QCategoryAxis* left,
                 QObject* parent);
  // Rebuilds both axes from the series' current points.
  void Rescale();

 private:
  QLineSeries* series_;
  QCategoryAxis* bottom_;
  QCategoryAxis* left_;
};

// Configures the view's chart and returns its only series.
QLineSeries* SetUpChart(QChartView* view);

}  // namespace tsc::ui
