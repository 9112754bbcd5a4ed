// SPDX-License-Identifier: GPL-3.0-or-later
// A plain x-y plot: named series of points on value axes. The charting
// library stays behind this class (and the rest of ui/plot/), so the windows
// and their tests speak in points, ranges and ticks only.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <map>
#include <utility>
#include <vector>

class QAbstractAxis;
class QChart;
class QChartView;
class QLogValueAxis;
class QPainter;
class QValueAxis;
class QXYSeries;

namespace tsc::ui::plot {

// kX along the bottom, kY on the left; kTopX (AddTopAxis) along the top,
// kLogY (AddLogAxis) on the left in place of kY when SetLogY(true).
enum class Axis { kX, kY, kTopX, kLogY };

struct SeriesStyle {
  enum class Kind { kLine, kPoints };
  Kind kind = Kind::kLine;
  // Invalid: the theme's colour for the next series. For points, the fill.
  QColor colour;
  double lineWidth = 1.5;
  double markerSize = 8;
  Qt::PenStyle penStyle = Qt::SolidLine;
  // Points only; invalid: the library's own outline.
  QColor borderColour;
  // The name in the legend, where the plot shows one.
  QString name;
  bool inLegend = true;

  static SeriesStyle Line(QColor colour, double width = 1.5,
                          Qt::PenStyle penStyle = Qt::SolidLine) {
    SeriesStyle style;
    style.colour = colour;
    style.lineWidth = width;
    style.penStyle = penStyle;
    return style;
  }
  static SeriesStyle Points(double markerSize = 8, QColor fill = {}, QColor border = {}) {
    SeriesStyle style;
    style.kind = Kind::kPoints;
    style.markerSize = markerSize;
    style.colour = fill;
    style.borderColour = border;
    return style;
  }
  SeriesStyle Named(const QString& legendName) const {
    SeriesStyle style = *this;
    style.name = legendName;
    return style;
  }
  SeriesStyle Unlisted() const {
    SeriesStyle style = *this;
    style.inLegend = false;
    return style;
  }
};

class Plot : public QWidget {
  Q_OBJECT

 public:
  // kPanZoomX: the wheel zooms x about the pointer, a drag pans it,
  // Shift+drag marks an x range (RangeMarked), clicks are reported (Clicked
  // once no double click can follow, RightClicked at once), a double click
  // asks to show everything (ShowAllRequested), a press on a grip (SetGrips)
  // drags it (GripMoving, GripDropped).
  enum class Mouse { kNone, kPanZoomX };

  explicit Plot(QWidget* parent = nullptr, Mouse mouse = Mouse::kNone);

  // The frame, set once after construction. The legend is hidden until shown.
  void ShowLegend(Qt::Alignment where);
  void SetSquareCorners();
  void AddTopAxis(const QString& title);
  // Beside kY, hidden; SetLogY moves every series onto it and back.
  void AddLogAxis();
  void SetLogY(bool on);
  bool logY() const { return logY_; }

  void SetAxisTitle(Axis axis, const QString& title);
  QString AxisTitle(Axis axis) const;
  // The range and its ticks change together (nice_axis.h); the log axis
  // takes the range as given.
  void SetAxisRange(Axis axis, double min, double max, int targetTicks);
  std::pair<double, double> AxisRange(Axis axis) const;
  bool AxisVisible(Axis axis) const;
  // Round ticks over the axis' current range, after a change made elsewhere
  // (a pan).
  void ApplyNiceTicks(Axis axis, int targetTicks);
  // Zooms x by `factor` (< 1 zooms in) about `centre`.
  void ZoomX(double factor, double centre);

  // Series are drawn in the order they are added, the last on top; a
  // series added again under its id replaces the old one, on top.
  void AddSeries(const QString& id, const SeriesStyle& style);
  void RemoveSeries(const QString& id);
  // Unknown ids are ignored.
  void SetPoints(const QString& id, const QList<QPointF>& points);
  std::vector<QPointF> Points(const QString& id) const;
  std::size_t PointCount(const QString& id) const;
  // The colour drawn: the line's, or the points' fill.
  QColor SeriesColour(const QString& id) const;
  // How often the series is drawn against `axis` (0 or 1 when all is well).
  int AxisAttachments(const QString& id, Axis axis) const;
  // Names the legend shows.
  int LegendEntries() const;

  // The plot area in the chart's coordinates, and in the view's.
  QRectF PlotArea() const;
  QRectF PlotAreaInView() const;
  // x at a point of the view, and the view's x of a value.
  double XAt(QPointF viewPoint) const;
  double ViewXOf(double x) const;
  // The x of the things the mouse can drag (kPanZoomX only).
  void SetGrips(std::vector<double> xs);
  // The widget the mouse acts on.
  QWidget* Viewport() const;
  // Draws the chart, stretched, into `target`.
  void Render(QPainter& painter, const QRectF& target) const;
  // Draws the chart as laid out at `size` (in the widget's pixels) into
  // `target`: a picture of another shape is filled without stretching the
  // texts. The chart is laid out at its own size again afterwards.
  void RenderLaidOut(QPainter& painter, const QRectF& target, const QSizeF& size) const;

  // Keeps the left and right edges of both plot areas together, so an x
  // lies at the same place in both; margins, not fixed plot areas, so the
  // plots keep laying themselves out on a resize.
  static void AlignEdges(Plot* upper, Plot* lower);

 signals:
  void XRangeChanged(double min, double max);
  void Clicked(double x);
  // toleranceX: how far from the click, in x, a thing still counts as hit.
  void RightClicked(double x, double toleranceX);
  void RangeMarked(double low, double high);
  void ShowAllRequested();
  void GripMoving(int index, double x);
  void GripDropped(int index, double x);

 private:
  QAbstractAxis* AxisOf(Axis axis) const;
  QValueAxis* ValueAxisOf(Axis axis) const;
  QAbstractAxis* YInUse() const;
  QXYSeries* SeriesOf(const QString& id) const;

  QChart* chart_;
  QChartView* view_;
  QValueAxis* xAxis_;
  QValueAxis* yAxis_;
  QValueAxis* topAxis_ = nullptr;
  QLogValueAxis* logAxis_ = nullptr;
  bool logY_ = false;
  std::map<QString, QXYSeries*> series_;
};

}  // namespace tsc::ui::plot
