// SPDX-License-Identifier: GPL-3.0-or-later
// A plain x-y plot: named series of points on two value axes. The charting
// library stays behind this class (and the rest of ui/plot/), so the windows
// and their tests speak in points, ranges and ticks only.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <map>
#include <utility>
#include <vector>

class QChart;
class QChartView;
class QPainter;
class QRectF;
class QValueAxis;
class QXYSeries;

namespace tsc::ui::plot {

enum class Axis { kX, kY };

struct SeriesStyle {
  enum class Kind { kLine, kPoints };
  Kind kind = Kind::kLine;
  // Invalid: the theme's colour for the next series.
  QColor colour;
  double lineWidth = 1.5;
  double markerSize = 8;

  static SeriesStyle Line(QColor colour, double width = 1.5) {
    return {Kind::kLine, colour, width, 8};
  }
  static SeriesStyle Points(double markerSize = 8) { return {Kind::kPoints, {}, 1.5, markerSize}; }
};

class Plot : public QWidget {
  Q_OBJECT

 public:
  explicit Plot(QWidget* parent = nullptr);

  void SetAxisTitle(Axis axis, const QString& title);
  // Series are drawn in the order they are added, the last on top.
  void AddSeries(const QString& id, const SeriesStyle& style);
  // Unknown ids are ignored.
  void SetPoints(const QString& id, const QList<QPointF>& points);
  std::vector<QPointF> Points(const QString& id) const;
  // The range and its ticks change together (nice_axis.h).
  void SetAxisRange(Axis axis, double min, double max, int targetTicks);
  std::pair<double, double> AxisRange(Axis axis) const;
  QString AxisTitle(Axis axis) const;

 private:
  QValueAxis* AxisOf(Axis axis) const;

  QChart* chart_;
  QChartView* view_;
  QValueAxis* xAxis_;
  QValueAxis* yAxis_;
  std::map<QString, QXYSeries*> series_;
};

// Draws a chart view's chart, stretched, into `target`; a widget that is not
// a chart view draws nothing.
void RenderChartView(QPainter& painter, const QRectF& target, const QWidget* view);

}  // namespace tsc::ui::plot
