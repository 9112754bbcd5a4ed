// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/plot/calculator_chart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QGraphicsLayout>
#include <QLinearGradient>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <functional>

#include "text/ui_texts.h"
#include "ui/axis_labels.h"
#include "ui/axis_scale.h"
#include "ui/fonts.h"

namespace tsc::ui::plot {

namespace {

constexpr int kBottomTicks = 8;
constexpr int kLeftTicks = 8;

const QColor kSilver(192, 192, 192);
const QColor kGray(128, 128, 128);

// Range of the finite values; false when there is none.
bool FiniteRange(const QList<QPointF>& points, bool yValues, double& lo, double& hi) {
  bool any = false;
  for (const QPointF& point : points) {
    const double v = yValues ? point.y() : point.x();
    if (!std::isfinite(v)) continue;
    if (!any) {
      lo = hi = v;
      any = true;
    } else {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  return any;
}

void ClearCategories(QCategoryAxis* axis) {
  for (const QString& label : axis->categoriesLabels()) axis->remove(label);
}

// Sets the hidden axis the series is drawn against to the scale's span and
// puts the labels of the shown axis where their values fall in it.
void ApplyScale(const AxisScale& scale, QValueAxis* data, QCategoryAxis* shown,
                const std::function<QString(double)>& label) {
  ClearCategories(shown);
  data->setRange(scale.min, scale.max);
  shown->setStartValue(0);
  shown->setRange(0, 1);
  // An empty chart has no grid.
  shown->setGridLineVisible(!scale.empty);
  for (std::size_t i = 0; i < scale.ticks.size(); ++i) {
    // Category labels must be unique; a label that rounds like its
    // neighbour is left out.
    const QString text = label(scale.ticks[i]);
    if (!shown->categoriesLabels().contains(text)) shown->append(text, scale.positions[i]);
  }
  // Without a category the component neither lays the axis out nor places
  // its title; one blank category over the whole span keeps both.
  if (shown->count() == 0) shown->append(QStringLiteral(" "), 1);
}

QCategoryAxis* MakeAxis(const QFont& titleFont, const char* title) {
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis->setLabelsFont(PMinchoFont(12));
  axis->setLabelsColor(Qt::black);
  axis->setTitleFont(titleFont);
  axis->setTitleBrush(Qt::black);
  axis->setTitleText(QString::fromUtf8(title));
  axis->setLinePenColor(Qt::black);
  axis->setGridLineColor(kGray);
  return axis;
}

// Hidden: it only maps the series' values onto the plot area.
QValueAxis* MakeDataAxis() {
  auto* axis = new QValueAxis;
  axis->setLabelsFont(PMinchoFont(12));
  axis->setVisible(false);
  return axis;
}

}  // namespace

AutoScaledAxes::AutoScaledAxes(QLineSeries* series, QCategoryAxis* bottom, QCategoryAxis* left,
                               QValueAxis* bottomData, QValueAxis* leftData, QObject* parent)
    : QObject(parent),
      series_(series),
      bottom_(bottom),
      left_(left),
      bottomData_(bottomData),
      leftData_(leftData) {
  // A run replaces all points at once; Clear removes them.
  connect(series_, &QXYSeries::pointsReplaced, this, &AutoScaledAxes::Rescale);
  connect(series_, &QXYSeries::pointsRemoved, this, &AutoScaledAxes::Rescale);
  connect(series_, &QXYSeries::pointAdded, this, &AutoScaledAxes::Rescale);
  connect(series_, &QXYSeries::pointRemoved, this, &AutoScaledAxes::Rescale);
  connect(series_, &QXYSeries::pointReplaced, this, &AutoScaledAxes::Rescale);
  Rescale();
}

void AutoScaledAxes::Rescale() {
  const QList<QPointF> points = series_->points();
  const QChar decimal = RegionalDecimalSeparator();
  const QChar thousands = RegionalThousandsSeparator();
  double lo = 0;
  double hi = 0;
  bool any = FiniteRange(points, false, lo, hi);
  ApplyScale(ScaleAxis(any, lo, hi, kBottomTicks), bottomData_, bottom_,
             [&](double v) { return GroupedLabel(v, decimal, thousands); });
  any = FiniteRange(points, true, lo, hi);
  ApplyScale(ScaleAxis(any, lo, hi, kLeftTicks), leftData_, left_,
             [&](double v) { return ScientificLabel(v, decimal); });
}

QLineSeries* SetUpChart(QChartView* view) {
  auto* chart = new QChart;
  chart->setBackgroundRoundness(0);
  chart->setDropShadowEnabled(false);
  chart->layout()->setContentsMargins(0, 0, 0, 0);

  QLinearGradient gradient(0, 0, 0, 1);
  gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
  gradient.setColorAt(0, kSilver);
  gradient.setColorAt(1, kGray);
  chart->setBackgroundBrush(gradient);
  chart->setBackgroundPen(Qt::NoPen);
  chart->setPlotAreaBackgroundVisible(false);

  // The title is drawn as rich text: its spaces must not collapse, and the
  // second, empty line keeps its room above the plot.
  QFont titleFont = PMinchoFont(13);
  titleFont.setBold(true);
  chart->setTitleFont(titleFont);
  chart->setTitleBrush(Qt::blue);
  chart->setTitle(QStringLiteral("<span style=\"white-space:pre\">%1</span><br>&nbsp;")
                      .arg(QString::fromUtf8(text::kChartTitleLine1).toHtmlEscaped()));

  chart->legend()->setFont(PMinchoFont(12));
  chart->legend()->setLabelColor(Qt::black);
  chart->legend()->hide();

  auto* series = new QLineSeries;
  QPen pen(Qt::red);
  pen.setWidth(1);
  series->setPen(pen);
  series->setColor(Qt::red);
  series->setPointsVisible(false);
  series->setUseOpenGL(false);
  chart->addSeries(series);

  QCategoryAxis* bottom = MakeAxis(PMinchoFont(12), text::kBottomAxisTitle);
  QCategoryAxis* left = MakeAxis(GothicFont(12), text::kLeftAxisTitle);
  chart->addAxis(bottom, Qt::AlignBottom);
  chart->addAxis(left, Qt::AlignLeft);
  // Added after the shown axes, so those come first in the chart's lists.
  QValueAxis* bottomData = MakeDataAxis();
  QValueAxis* leftData = MakeDataAxis();
  chart->addAxis(bottomData, Qt::AlignBottom);
  chart->addAxis(leftData, Qt::AlignLeft);
  series->attachAxis(bottomData);
  series->attachAxis(leftData);

  view->setChart(chart);
  view->setRenderHint(QPainter::Antialiasing, false);
  view->setFrameShape(QFrame::NoFrame);
  // The chart takes no keyboard focus, nor does its viewport.
  view->setFocusPolicy(Qt::NoFocus);
  view->viewport()->setFocusPolicy(Qt::NoFocus);

  // Margins as fractions of the chart: left 5 %, top 4 %, right 3 %,
  // bottom 5 %.
  const QSize size = view->size();
  chart->setMargins(QMargins(qRound(size.width() * 0.05), qRound(size.height() * 0.04),
                             qRound(size.width() * 0.03), qRound(size.height() * 0.05)));

  new AutoScaledAxes(series, bottom, left, bottomData, leftData, view);
  return series;
}

}  // namespace tsc::ui::plot
