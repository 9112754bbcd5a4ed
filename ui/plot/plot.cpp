// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/plot/plot.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include "ui/plot/nice_axis.h"

namespace tsc::ui::plot {

namespace {

void RenderChart(QPainter& painter, const QRectF& target, const QChart* chart) {
  QGraphicsScene* scene = chart->scene();
  if (!scene) return;
  scene->render(&painter, target, chart->sceneBoundingRect(), Qt::IgnoreAspectRatio);
}

}  // namespace

Plot::Plot(QWidget* parent) : QWidget(parent), chart_(new QChart) {
  chart_->legend()->hide();
  chart_->setMargins(QMargins(4, 4, 4, 4));
  xAxis_ = new QValueAxis;
  yAxis_ = new QValueAxis;
  chart_->addAxis(xAxis_, Qt::AlignBottom);
  chart_->addAxis(yAxis_, Qt::AlignLeft);
  view_ = new QChartView(chart_);
  view_->setRenderHint(QPainter::Antialiasing);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
}

QValueAxis* Plot::AxisOf(Axis axis) const { return axis == Axis::kX ? xAxis_ : yAxis_; }

void Plot::SetAxisTitle(Axis axis, const QString& title) { AxisOf(axis)->setTitleText(title); }

QString Plot::AxisTitle(Axis axis) const { return AxisOf(axis)->titleText(); }

void Plot::AddSeries(const QString& id, const SeriesStyle& style) {
  QXYSeries* series = nullptr;
  if (style.kind == SeriesStyle::Kind::kPoints) {
    auto* scatter = new QScatterSeries;
    scatter->setMarkerSize(style.markerSize);
    if (style.colour.isValid()) scatter->setColor(style.colour);
    series = scatter;
  } else {
    series = new QLineSeries;
    if (style.colour.isValid()) series->setPen(QPen(style.colour, style.lineWidth));
  }
  chart_->addSeries(series);
  series->attachAxis(xAxis_);
  series->attachAxis(yAxis_);
  series_[id] = series;
}

void Plot::SetPoints(const QString& id, const QList<QPointF>& points) {
  const auto found = series_.find(id);
  if (found != series_.end()) found->second->replace(points);
}

std::vector<QPointF> Plot::Points(const QString& id) const {
  const auto found = series_.find(id);
  if (found == series_.end()) return {};
  const QList<QPointF> points = found->second->points();
  return {points.begin(), points.end()};
}

void Plot::SetAxisRange(Axis axis, double min, double max, int targetTicks) {
  plot::SetAxisRange(AxisOf(axis), min, max, targetTicks);
}

std::pair<double, double> Plot::AxisRange(Axis axis) const {
  return {AxisOf(axis)->min(), AxisOf(axis)->max()};
}

void RenderChartView(QPainter& painter, const QRectF& target, const QWidget* view) {
  const auto* chartView = qobject_cast<const QChartView*>(view);
  if (chartView && chartView->chart()) RenderChart(painter, target, chartView->chart());
}

}  // namespace tsc::ui::plot
