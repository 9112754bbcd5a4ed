// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/plot/plot.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/plot/nice_axis.h"
#include "ui/plot/plot_view.h"

namespace tsc::ui::plot {

namespace {

// Puts a Qt chart, its axes and its view behind one widget, whose callers name series by string id
// and axes by the Axis enum. The constructor builds the chart, the bottom and left axes and the
// view; series_ then maps each id to the series the chart draws. Axis calls resolve through
// AxisOf, so while the top or log axis has not been added they do nothing or return an empty
// value. logY_ decides which left axis carries the series, which is why both AddSeries and SetLogY
// ask YInUse. Mouse signals come only from the view built for kPanZoomX and are passed on
// unchanged.
constexpr int kChartMargin = 4;

}  // namespace

Plot::Plot(QWidget* parent, Mouse mouse) : QWidget(parent), chart_(new QChart) {
  chart_->legend()->hide();
  chart_->setMargins(QMargins(kChartMargin, kChartMargin, kChartMargin, kChartMargin));
  xAxis_ = new QValueAxis;
  yAxis_ = new QValueAxis;
  // The chart takes ownership of its axes. Both must be in the chart before AddSeries runs, since
  // a series can attach only to an axis of its own chart.
  chart_->addAxis(xAxis_, Qt::AlignBottom);
  chart_->addAxis(yAxis_, Qt::AlignLeft);
  // The signals are declared by PlotView, so they are connected through the concrete pointer
  // before view_ keeps it as a plain QChartView.
  if (mouse == Mouse::kPanZoomX) {
    auto* view = new PlotView(chart_, xAxis_);
    connect(view, &PlotView::Clicked, this, &Plot::Clicked);
    connect(view, &PlotView::RightClicked, this, &Plot::RightClicked);
    connect(view, &PlotView::RangeMarked, this, &Plot::RangeMarked);
    connect(view, &PlotView::ShowAllRequested, this, &Plot::ShowAllRequested);
    connect(view, &PlotView::GripMoving, this, &Plot::GripMoving);
    connect(view, &PlotView::GripDropped, this, &Plot::GripDropped);
    view_ = view;
  } else {
    view_ = new QChartView(chart_);
    view_->setRenderHint(QPainter::Antialiasing);
  }
  // Fires for a change of range from any source, so listeners hear of wheel zooms and pans as well
  // as of SetAxisRange.
  connect(xAxis_, &QValueAxis::rangeChanged, this, &Plot::XRangeChanged);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
}

void Plot::ShowLegend(Qt::Alignment where) {
  chart_->legend()->setAlignment(where);
  chart_->legend()->show();
}

void Plot::SetSquareCorners() { chart_->setBackgroundRoundness(0); }

void Plot::AddTopAxis(const QString& title) {
  // A second call returns before the title is set; SetAxisTitle is the way to change it later.
  if (topAxis_) return;
  topAxis_ = new QValueAxis;
  topAxis_->setTitleText(title);
  chart_->addAxis(topAxis_, Qt::AlignTop);
}

void Plot::AddLogAxis() {
  if (logAxis_) return;
  logAxis_ = new QLogValueAxis;
  logAxis_->setBase(10);
  // %g keeps labels short across decades: 0.01 stays 0.01, while 1000000 becomes 1e+06.
  logAxis_->setLabelFormat(QStringLiteral("%g"));
  logAxis_->setVisible(false);
  chart_->addAxis(logAxis_, Qt::AlignLeft);
}

void Plot::SetLogY(bool on) {
  // Without a log axis the request is dropped and logY_ stays false, so YInUse never returns null.
  if (on == logY_ || !logAxis_) return;
  // YInUse depends on logY_, so the old axis must be fetched before the flag flips and the new one
  // after it.
  QAbstractAxis* from = YInUse();
  logY_ = on;
  QAbstractAxis* to = YInUse();
  for (QAbstractSeries* series : chart_->series()) {
    series->detachAxis(from);
    series->attachAxis(to);
  }
  from->setVisible(false);
  to->setVisible(true);
}

QAbstractAxis* Plot::AxisOf(Axis axis) const {
  switch (axis) {
    case Axis::kX:
      return xAxis_;
    case Axis::kY:
      return yAxis_;
    case Axis::kTopX:
      return topAxis_;
    case Axis::kLogY:
      return logAxis_;
  }
  return nullptr;
}

// Null for an axis that was not added and also for kLogY, because QLogValueAxis does not derive
// from QValueAxis. Callers that support the log axis therefore handle it in a separate branch.
QValueAxis* Plot::ValueAxisOf(Axis axis) const { return qobject_cast<QValueAxis*>(AxisOf(axis)); }

QAbstractAxis* Plot::YInUse() const {
  // The two pointer types do not convert to each other, so one is cast to the common base to give
  // the conditional a type.
  return logY_ ? static_cast<QAbstractAxis*>(logAxis_) : yAxis_;
}

void Plot::SetAxisTitle(Axis axis, const QString& title) {
  if (QAbstractAxis* found = AxisOf(axis)) found->setTitleText(title);
}

QString Plot::AxisTitle(Axis axis) const {
  const QAbstractAxis* found = AxisOf(axis);
  return found ? found->titleText() : QString();
}

void Plot::SetAxisRange(Axis axis, double min, double max, int targetTicks) {
  if (QValueAxis* value = ValueAxisOf(axis)) {
    // The qualification is needed: inside the class the member of the same name hides the free
    // function.
    plot::SetAxisRange(value, min, max, targetTicks);
  } else if (axis == Axis::kLogY && logAxis_) {
    logAxis_->setRange(min, max);
  }
}

std::pair<double, double> Plot::AxisRange(Axis axis) const {
  if (const QValueAxis* value = ValueAxisOf(axis)) return {value->min(), value->max()};
  if (axis == Axis::kLogY && logAxis_) return {logAxis_->min(), logAxis_->max()};
  return {0, 0};
}

bool Plot::AxisVisible(Axis axis) const {
  const QAbstractAxis* found = AxisOf(axis);
  return found && found->isVisible();
}

void Plot::ApplyNiceTicks(Axis axis, int targetTicks) {
  if (QValueAxis* value = ValueAxisOf(axis)) plot::ApplyNiceTicks(value, targetTicks);
}

// Passes the same last argument, 8, as the wheel handler in PlotView, so both ways of zooming
// treat the axis alike.
void Plot::ZoomX(double factor, double centre) { ZoomAxis(xAxis_, factor, centre, 8); }

void Plot::AddSeries(const QString& id, const SeriesStyle& style) {
  // Dropping the old series first puts the new one last in the chart, hence on top, and keeps the
  // old one from staying in the chart once its map entry is overwritten.
  RemoveSeries(id);
  QXYSeries* series = nullptr;
  if (style.kind == SeriesStyle::Kind::kPoints) {
    auto* scatter = new QScatterSeries;
    scatter->setMarkerSize(style.markerSize);
    if (style.colour.isValid()) scatter->setColor(style.colour);
    if (style.borderColour.isValid()) scatter->setBorderColor(style.borderColour);
    series = scatter;
  } else {
    series = new QLineSeries;
    if (style.colour.isValid())
      series->setPen(QPen(style.colour, style.lineWidth, style.penStyle));
  }
  series->setName(style.name);
  // Must come before the lines below: axes attach only to a series already in the chart, and the
  // legend has markers only for the chart's own series.
  chart_->addSeries(series);
  series->attachAxis(xAxis_);
  series->attachAxis(YInUse());
  if (!style.inLegend)
    for (QLegendMarker* marker : chart_->legend()->markers(series)) marker->setVisible(false);
  series_[id] = series;
}

void Plot::RemoveSeries(const QString& id) {
  const auto found = series_.find(id);
  if (found == series_.end()) return;
  // removeSeries hands ownership back to the caller, hence the delete. The map entry goes last
  // because found is still read until then.
  chart_->removeSeries(found->second);
  delete found->second;
  series_.erase(found);
}

QXYSeries* Plot::SeriesOf(const QString& id) const {
  const auto found = series_.find(id);
  return found == series_.end() ? nullptr : found->second;
}

void Plot::SetPoints(const QString& id, const QList<QPointF>& points) {
  // Swaps the whole list in one step, so the chart is notified once and not for each point.
  if (QXYSeries* series = SeriesOf(id)) series->replace(points);
}

std::vector<QPointF> Plot::Points(const QString& id) const {
  const QXYSeries* series = SeriesOf(id);
  if (!series) return {};
  // Held in a local because points() returns by value; begin and end taken from two calls would
  // belong to different lists.
  const QList<QPointF> points = series->points();
  return {points.begin(), points.end()};
}

std::size_t Plot::PointCount(const QString& id) const {
  const QXYSeries* series = SeriesOf(id);
  return series ? static_cast<std::size_t>(series->count()) : 0;
}

QColor Plot::SeriesColour(const QString& id) const {
  const QXYSeries* series = SeriesOf(id);
  return series ? series->color() : QColor();
}

// After SetLogY(true) a series gives 1 for kLogY and 0 for kY. An unknown id or an axis that was
// not added also gives 0.
int Plot::AxisAttachments(const QString& id, Axis axis) const {
  QXYSeries* series = SeriesOf(id);
  QAbstractAxis* wanted = AxisOf(axis);
  if (!series || !wanted) return 0;
  return static_cast<int>(series->attachedAxes().count(wanted));
}

int Plot::LegendEntries() const {
  int shown = 0;
  // Each visible marker adds one. With the legend shown, three series of which one is unlisted
  // give 2, since AddSeries hid that marker.
  for (const QLegendMarker* marker : chart_->legend()->markers()) shown += marker->isVisible();
  return shown;
}

QRectF Plot::PlotArea() const { return chart_->plotArea(); }

QRectF Plot::PlotAreaInView() const {
  const QRectF area = chart_->plotArea();
  return QRectF(view_->mapFromScene(chart_->mapToScene(area.topLeft())),
                view_->mapFromScene(chart_->mapToScene(area.bottomRight())));
}

double Plot::XAt(QPointF viewPoint) const { return plot::XAt(*view_, viewPoint); }

double Plot::ViewXOf(double x) const { return plot::ViewXOf(*view_, x); }

QWidget* Plot::Viewport() const { return view_->viewport(); }

void Plot::SetGrips(std::vector<double> xs) {
  // With a plain QChartView the cast gives null and the grips are ignored.
  if (auto* view = qobject_cast<PlotView*>(view_)) view->SetGrips(std::move(xs));
}

void Plot::Render(QPainter& painter, const QRectF& target) const {
  QGraphicsScene* scene = chart_->scene();
  if (!scene) return;
  // Width and height scale independently: a 400 by 300 chart drawn into 800 by 300 has its texts
  // doubled in width only.
  scene->render(&painter, target, chart_->sceneBoundingRect(), Qt::IgnoreAspectRatio);
}

void Plot::RenderLaidOut(QPainter& painter, const QRectF& target, const QSizeF& size) const {
  QGraphicsScene* scene = chart_->scene();
  if (!scene || size.isEmpty()) return;
  const QSizeF before = chart_->size();
  const auto layOut = [this](const QSizeF& at) {
    chart_->resize(at);
    // Activating the layout applies the new size at once. Otherwise it would wait for the event
    // loop, and the render below would draw the old arrangement.
    if (chart_->layout()) chart_->layout()->activate();
  };
  layOut(size);
  // The source rectangle has the temporary size, so a size of 500 by 250 drawn into 1000 by 500 is
  // scaled by two both ways and keeps its proportions.
  scene->render(&painter, target, QRectF(chart_->scenePos(), size), Qt::IgnoreAspectRatio);
  layOut(before);
}

void Plot::AlignEdges(Plot* upper, Plot* lower) {
  QChart* first = upper->chart_;
  QChart* second = lower->chart_;
  // New margins move the plot areas again, which calls back in: one pass.
  auto aligning = std::make_shared<bool>(false);
  // Each connection below stores its own copy of this lambda; the shared pointer gives both copies
  // the same flag.
  const auto align = [first, second, aligning] {
    if (*aligning) return;
    const QRectF firstArea = first->plotArea();
    const QRectF secondArea = second->plotArea();
    // A chart that has not been laid out has no usable edges, so nothing is aligned until both
    // areas exist.
    if (firstArea.isEmpty() || secondArea.isEmpty()) return;
    *aligning = true;
    const QMargins firstMargins = first->margins();
    const QMargins secondMargins = second->margins();
    // The labels' widths: what lies between the margin and the plot area.
    const double firstLeft = firstArea.left() - firstMargins.left();
    const double secondLeft = secondArea.left() - secondMargins.left();
    const double firstRight = first->size().width() - firstArea.right() - firstMargins.right();
    const double secondRight = second->size().width() - secondArea.right() - secondMargins.right();
    // The wider label column gets exactly kChartMargin and the other chart makes up the
    // difference. With label widths 50 and 30, left is 54, the margins become 4 and 24, and both
    // plot areas start at 54. The present margins were subtracted beforehand, so repeated passes
    // do not make them grow.
    const double left = std::max(firstLeft, secondLeft) + kChartMargin;
    const double right = std::max(firstRight, secondRight) + kChartMargin;
    QMargins firstWanted = firstMargins, secondWanted = secondMargins;
    firstWanted.setLeft(static_cast<int>(std::lround(left - firstLeft)));
    secondWanted.setLeft(static_cast<int>(std::lround(left - secondLeft)));
    firstWanted.setRight(static_cast<int>(std::lround(right - firstRight)));
    secondWanted.setRight(static_cast<int>(std::lround(right - secondRight)));
    // Margins are set only when they differ, so a notification that arrives after the flag is
    // cleared finds nothing to change and the exchange ends.
    if (firstWanted != firstMargins) first->setMargins(firstWanted);
    if (secondWanted != secondMargins) second->setMargins(secondWanted);
    *aligning = false;
  };
  connect(first, &QChart::plotAreaChanged, upper, align);
  connect(second, &QChart::plotAreaChanged, upper, align);
}

}  // namespace tsc::ui::plot
