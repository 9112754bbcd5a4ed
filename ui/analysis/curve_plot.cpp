// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/curve_plot.h"

#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScatterSeries>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/fit/fit_result.h"
#include "text/analysis_ui_texts.h"
#include "ui/analysis/curve_chart_view.h"
#include "ui/analysis/curve_decimation.h"
#include "ui/plot/nice_axis.h"

namespace tsc::ui::analysis {

using plot::ApplyNiceTicks;
using plot::SetAxisRange;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Curves beyond this many points are drawn as a line: scatter marks would
// hide each other and slow every redraw.
constexpr std::size_t kMostScatterPoints = 2000;
constexpr int kChartMargin = 4;
constexpr double kZeroCelsiusK = 273.15;

void HideFromLegend(QChart* chart, QAbstractSeries* series) {
  for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(false);
}

QLineSeries* AddLine(QChart* chart, QAbstractAxis* x, QAbstractAxis* y, const QPen& pen,
                     const QString& name) {
  auto* series = new QLineSeries;
  series->setName(name);
  series->setPen(pen);
  chart->addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
  return series;
}

QChart* MakeChart() {
  auto* chart = new QChart;
  chart->setMargins(QMargins(kChartMargin, kChartMargin, kChartMargin, kChartMargin));
  chart->setBackgroundRoundness(0);
  chart->legend()->setAlignment(Qt::AlignTop);
  return chart;
}

QValueAxis* MakeAxis(QChart* chart, Qt::Alignment alignment, const QString& title) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  chart->addAxis(axis, alignment);
  return axis;
}

}  // namespace

QColor PeakColour(int colourNumber) {
  // Fifteen colours picked greedily for the largest least difference
  // (sum of |ΔR|+|ΔG|+|ΔB| at least 112) from Kelly's colours of maximum
  // contrast and a few web colours; none is the fit's black or the data's blue.
  static const QColor colours[] = {
      QColor(0x00, 0x67, 0xA5), QColor(0xF3, 0x84, 0x00), QColor(0x00, 0x88, 0x56),
      QColor(0xBE, 0x00, 0x32), QColor(0xA1, 0xCA, 0xF1), QColor(0xFF, 0x00, 0xFF),
      QColor(0xE6, 0x8F, 0xAC), QColor(0x65, 0x45, 0x22), QColor(0x87, 0x56, 0x92),
      QColor(0x00, 0xFF, 0x7F), QColor(0x8D, 0xB6, 0x00), QColor(0x17, 0xBE, 0xCF),
      QColor(0x94, 0x00, 0xD3), QColor(0x00, 0x00, 0x80), QColor(0xFF, 0x14, 0x93)};
  const auto count = static_cast<int>(std::size(colours));
  return colours[((colourNumber % count) + count) % count];
}

CurvePlot::CurvePlot(QWidget* parent) : QWidget(parent) {
  chart_ = MakeChart();
  temperatureAxis_ = MakeAxis(chart_, Qt::AlignBottom, U(text::kTemperatureAxis));
  valueAxis_ = MakeAxis(chart_, Qt::AlignLeft, U(text::kIntensityAxis));
  celsiusAxis_ = MakeAxis(chart_, Qt::AlignTop, U(text::kCelsiusAxis));
  // Beside the linear axis, shown instead of it when chosen.
  logAxis_ = new QLogValueAxis;
  logAxis_->setBase(10);
  logAxis_->setLabelFormat(QStringLiteral("%g"));
  logAxis_->setVisible(false);
  chart_->addAxis(logAxis_, Qt::AlignLeft);
  background_ = AddLine(chart_, temperatureAxis_, valueAxis_, QPen(Qt::gray, 1, Qt::DashLine),
                        U(text::kSeriesBackground));
  fit_ = AddLine(chart_, temperatureAxis_, valueAxis_, QPen(Qt::black, 2), U(text::kSeriesFit));
  const QPen rangePen(QColor(90, 90, 90), 1, Qt::DotLine);
  rangeLow_ = AddLine(chart_, temperatureAxis_, valueAxis_, rangePen, QString());
  rangeHigh_ = AddLine(chart_, temperatureAxis_, valueAxis_, rangePen, QString());
  used_ = new QScatterSeries;
  used_->setName(U(text::kSeriesUsedPoints));
  used_->setMarkerSize(8);
  used_->setColor(QColor(0, 0, 0, 0));
  used_->setBorderColor(QColor(200, 0, 0));
  chart_->addSeries(used_);
  used_->attachAxis(temperatureAxis_);
  used_->attachAxis(valueAxis_);
  HideFromLegend(chart_, rangeLow_);
  HideFromLegend(chart_, rangeHigh_);
  HideFromLegend(chart_, background_);
  HideFromLegend(chart_, used_);

  residualChart_ = MakeChart();
  residualChart_->legend()->hide();
  residualTemperatureAxis_ = MakeAxis(residualChart_, Qt::AlignBottom, QString());
  residualAxis_ = MakeAxis(residualChart_, Qt::AlignLeft, U(text::kResidualAxis));
  residual_ = AddLine(residualChart_, residualTemperatureAxis_, residualAxis_,
                      QPen(QColor(160, 0, 0), 1), U(text::kResidualAxis));

  mainView_ = new CurveChartView(chart_, temperatureAxis_);
  mainView_->setObjectName(QStringLiteral("CurveChart"));
  auto* residualView = new QChartView(residualChart_);
  residualView->setObjectName(QStringLiteral("ResidualChart"));
  residualView->setRenderHint(QPainter::Antialiasing);
  residualView_ = residualView;

  auto* splitter = new QSplitter(Qt::Vertical);
  splitter->addWidget(mainView_);
  splitter->addWidget(residualView_);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  splitter->setChildrenCollapsible(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);

  // The residual follows the curve's temperature axis; both keep round
  // ticks. A pan or zoom redraws the long curves once the events of the
  // moment are through, not once per step.
  connect(temperatureAxis_, &QValueAxis::rangeChanged, this, [this](qreal min, qreal max) {
    SetAxisRange(residualTemperatureAxis_, min, max, 8);
    SetAxisRange(celsiusAxis_, min - kZeroCelsiusK, max - kZeroCelsiusK, 8);
    ApplyNiceTicks(temperatureAxis_, 8);
    QTimer::singleShot(0, this, [this] { Redraw(); });
  });
  connect(mainView_, &CurveChartView::ShowAllRequested, this, &CurvePlot::ShowAll);
  connect(chart_, &QChart::plotAreaChanged, this, &CurvePlot::AlignPlotAreas);
  connect(residualChart_, &QChart::plotAreaChanged, this, &CurvePlot::AlignPlotAreas);
  SetCurve({}, {}, std::nullopt);
}

CurvePlot::Trace* CurvePlot::TraceOf(QXYSeries* series) {
  for (Trace& trace : traces_)
    if (trace.series == series) return &trace;
  traces_.push_back({series, {}, {}});
  return &traces_.back();
}

void CurvePlot::SetCurve(const std::vector<double>& temperaturesK,
                         const std::vector<double>& values, std::optional<double> amperesPerUnit) {
  double largest = 0;
  for (double v : values)
    if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
  scale_ = ScaleFor(largest, amperesPerUnit);
  const QString quantity = U(amperesPerUnit ? text::kCurrentAxis : text::kIntensityAxis);
  valueTitle_ = scale_.unitText.empty()
                    ? quantity
                    : QStringLiteral("%1 [%2]").arg(quantity, QString::fromStdString(scale_.unitText));
  valueAxis_->setTitleText(valueTitle_);
  logAxis_->setTitleText(valueTitle_);
  residualAxis_->setTitleText(
      scale_.unitText.empty()
          ? U(text::kResidualAxis)
          : QStringLiteral("%1 [%2]").arg(U(text::kResidualAxis),
                                          QString::fromStdString(scale_.unitText)));

  if (data_) {
    traces_.erase(std::remove_if(traces_.begin(), traces_.end(),
                                 [this](const Trace& t) { return t.series == data_; }),
                  traces_.end());
    chart_->removeSeries(data_);
    delete data_;
  }
  if (temperaturesK.size() > kMostScatterPoints) {
    auto* line = new QLineSeries;
    line->setPen(QPen(QColor(0, 0, 160), 1));
    data_ = line;
  } else {
    auto* scatter = new QScatterSeries;
    scatter->setMarkerSize(5);
    scatter->setColor(QColor(0, 0, 160));
    scatter->setBorderColor(QColor(0, 0, 160));
    data_ = scatter;
  }
  data_->setName(U(text::kSeriesData));
  chart_->addSeries(data_);
  data_->attachAxis(temperatureAxis_);
  data_->attachAxis(IntensityAxis());
  Trace* data = TraceOf(data_);
  data->t = temperaturesK;
  data->y = values;
  data->y.resize(data->t.size());
  if (!temperaturesK.empty()) {
    firstK_ = temperaturesK.front();
    lastK_ = temperaturesK.back();
  } else {
    firstK_ = 0;
    lastK_ = 1;
  }
  ClearFit();
  SetPeakMarkers({}, {});
  SetUsedPoints(std::nullopt, std::nullopt);
  SetRange(std::nullopt, std::nullopt);
  ShowAll();
}

void CurvePlot::SetFit(const tsc::analysis::fit::FitCurves& curves,
                       const std::vector<int>& colourNumbers) {
  ClearFit();
  const auto set = [&](QXYSeries* series, const std::vector<double>& y) {
    Trace* trace = TraceOf(series);
    trace->t = curves.temperaturesK;
    trace->y = y;
    trace->y.resize(trace->t.size(), std::nan(""));
  };
  set(fit_, curves.fit);
  bool anyBackground = false;
  for (double b : curves.background) anyBackground = anyBackground || b != 0;
  if (anyBackground) set(background_, curves.background);
  for (std::size_t i = 0; i < curves.peaks.size(); ++i) {
    const int colour = i < colourNumbers.size() ? colourNumbers[i] : static_cast<int>(i);
    QLineSeries* series =
        AddLine(chart_, temperatureAxis_, IntensityAxis(), QPen(PeakColour(colour), 1),
                U(text::kSeriesPeak).replace(QStringLiteral("%s"), QString::number(i + 1)));
    // Peaks are named in the table, beside their colour: fifteen legend
    // entries leave no room for their names.
    HideFromLegend(chart_, series);
    set(series, curves.peaks[i]);
    peaks_.push_back(series);
  }
  set(residual_, curves.residual);
  Redraw();
  FitValueAxes();
}

void CurvePlot::ClearFit() {
  const auto gone = [this](const Trace& t) {
    return t.series == fit_ || t.series == background_ || t.series == residual_ ||
           std::find(peaks_.begin(), peaks_.end(), t.series) != peaks_.end();
  };
  traces_.erase(std::remove_if(traces_.begin(), traces_.end(), gone), traces_.end());
  fit_->clear();
  background_->clear();
  residual_->clear();
  for (QLineSeries* series : peaks_) {
    chart_->removeSeries(series);
    delete series;
  }
  peaks_.clear();
  FitValueAxes();
}

void CurvePlot::SetPeakMarkers(const std::vector<double>& temperaturesK,
                               const std::vector<int>& colourNumbers) {
  for (QLineSeries* series : markers_) {
    chart_->removeSeries(series);
    delete series;
  }
  markers_.clear();
  markerTemperatures_ = temperaturesK;
  for (std::size_t i = 0; i < temperaturesK.size(); ++i) {
    const int colour = i < colourNumbers.size() ? colourNumbers[i] : static_cast<int>(i);
    QLineSeries* marker = AddLine(chart_, temperatureAxis_, IntensityAxis(),
                                  QPen(PeakColour(colour), 1.5, Qt::DashLine), QString());
    HideFromLegend(chart_, marker);
    markers_.push_back(marker);
  }
  FitValueAxes();
}

void CurvePlot::SetRange(std::optional<double> lowK, std::optional<double> highK) {
  rangeLowK_ = lowK;
  rangeHighK_ = highK;
  FitValueAxes();
}

void CurvePlot::SetUsedPoints(std::optional<double> lowK, std::optional<double> highK) {
  usedLowK_ = lowK;
  usedHighK_ = highK;
  Redraw();
}

void CurvePlot::ShowAll() {
  const double span = lastK_ - firstK_;
  SetAxisRange(temperatureAxis_, firstK_, span > 0 ? lastK_ : firstK_ + 1, 8);
  Redraw();
  FitValueAxes();
}

void CurvePlot::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  QTimer::singleShot(0, this, [this] { Redraw(); });
}

void CurvePlot::Redraw() {
  const int columns = std::max(100, mainView_->width());
  const double low = temperatureAxis_->min();
  const double high = temperatureAxis_->max();
  for (const Trace& trace : traces_) {
    QList<QPointF> points = DecimatedPoints(trace.t, trace.y, scale_.factor, low, high, columns);
    trace.series->replace(trace.series == residual_ ? points : ForAxis(std::move(points)));
  }
  used_->clear();
  if (usedLowK_ && usedHighK_ && data_) {
    const Trace* data = TraceOf(data_);
    QList<QPointF> used = DecimatedPoints(data->t, data->y, scale_.factor,
                                          std::max(low, *usedLowK_), std::min(high, *usedHighK_),
                                          columns);
    // The neighbours outside the range are for lines only.
    used.removeIf([&](const QPointF& p) { return p.x() < *usedLowK_ || p.x() > *usedHighK_; });
    used_->replace(ForAxis(std::move(used)));
  }
}

void CurvePlot::FitValueAxes() {
  double low = 0, high = 0;
  for (const Trace& trace : traces_) {
    if (trace.series == residual_) continue;
    for (double y : trace.y) {
      if (!std::isfinite(y)) continue;
      low = std::min(low, y * scale_.factor);
      high = std::max(high, y * scale_.factor);
    }
  }
  if (!(high > low)) high = low + 1;
  const double pad = 0.05 * (high - low);
  SetAxisRange(valueAxis_, low < 0 ? low - pad : 0.0, high > 0 ? high + pad : 0.0, 6);
  if (logScale_) {
    // The top of everything, the bottom of the data: the fitted peaks' tails
    // would otherwise always ask for the most decades.
    double top = 0, lowest = std::numeric_limits<double>::infinity(), lowestAny = lowest;
    for (const Trace& trace : traces_) {
      if (trace.series == residual_) continue;
      for (double y : trace.y) {
        const double v = y * scale_.factor;
        if (!std::isfinite(v) || !(v > 0)) continue;
        top = std::max(top, v);
        lowestAny = std::min(lowestAny, v);
        if (trace.series == data_) lowest = std::min(lowest, v);
      }
    }
    if (!std::isfinite(lowest)) lowest = lowestAny;
    if (!(top > 0)) top = lowest = 1;
    // Whole decades, a tick each: a few of them whatever the values.
    const double highExponent = std::ceil(std::log10(top) + 1e-9);
    const double lowExponent =
        std::clamp(std::floor(std::log10(lowest)), highExponent - kMostDecades, highExponent - 1);
    logAxis_->setRange(std::pow(10.0, lowExponent), std::pow(10.0, highExponent));
  }

  // Vertical lines for the peaks and the range ends span the axis.
  const auto vertical = [&](QLineSeries* series, std::optional<double> k) {
    if (!k) {
      series->clear();
      return;
    }
    series->replace(QList<QPointF>{QPointF(*k, AxisLow()), QPointF(*k, AxisHigh())});
  };
  for (std::size_t i = 0; i < markers_.size(); ++i) vertical(markers_[i], markerTemperatures_[i]);
  vertical(rangeLow_, rangeLowK_);
  vertical(rangeHigh_, rangeHighK_);

  double largest = 0;
  for (const Trace& trace : traces_) {
    if (trace.series != residual_) continue;
    for (double y : trace.y)
      if (std::isfinite(y)) largest = std::max(largest, std::fabs(y * scale_.factor));
  }
  if (!(largest > 0)) largest = 1;
  SetAxisRange(residualAxis_, -1.1 * largest, 1.1 * largest, 4);
}

QAbstractAxis* CurvePlot::IntensityAxis() const {
  return logScale_ ? static_cast<QAbstractAxis*>(logAxis_) : valueAxis_;
}

double CurvePlot::AxisLow() const { return logScale_ ? logAxis_->min() : valueAxis_->min(); }

double CurvePlot::AxisHigh() const { return logScale_ ? logAxis_->max() : valueAxis_->max(); }

QList<QPointF> CurvePlot::ForAxis(QList<QPointF> points) const {
  if (!logScale_) return points;
  // No logarithm for what is not positive; what lies far below the axis is
  // drawn just below it, where the plot area cuts it off.
  points.removeIf([](const QPointF& p) { return !(p.y() > 0) || !std::isfinite(p.y()); });
  const double floor = logAxis_->min() / 10;
  for (QPointF& p : points)
    if (p.y() < floor) p.setY(floor);
  return points;
}

void CurvePlot::SetLogScale(bool on) {
  if (on == logScale_) return;
  QAbstractAxis* from = IntensityAxis();
  logScale_ = on;
  QAbstractAxis* to = IntensityAxis();
  for (QAbstractSeries* series : chart_->series()) {
    series->detachAxis(from);
    series->attachAxis(to);
  }
  from->setVisible(false);
  to->setVisible(true);
  to->setTitleText(valueTitle_);
  // The range first, so the clipped points are placed against it.
  FitValueAxes();
  Redraw();
}

void CurvePlot::AlignPlotAreas() {
  // Both charts get the left and right edges of the wider axis labels, so a
  // temperature lies at the same x in both. Margins, not fixed plot areas:
  // the charts keep laying themselves out on a resize.
  if (aligning_) return;
  const QRectF a = chart_->plotArea();
  const QRectF b = residualChart_->plotArea();
  if (a.isEmpty() || b.isEmpty()) return;
  aligning_ = true;
  const QMargins ma = chart_->margins();
  const QMargins mb = residualChart_->margins();
  const double leftA = a.left() - ma.left(), leftB = b.left() - mb.left();
  const double rightA = chart_->size().width() - a.right() - ma.right();
  const double rightB = residualChart_->size().width() - b.right() - mb.right();
  const double left = std::max(leftA, leftB) + kChartMargin;
  const double right = std::max(rightA, rightB) + kChartMargin;
  QMargins na = ma, nb = mb;
  na.setLeft(static_cast<int>(std::lround(left - leftA)));
  nb.setLeft(static_cast<int>(std::lround(left - leftB)));
  na.setRight(static_cast<int>(std::lround(right - rightA)));
  nb.setRight(static_cast<int>(std::lround(right - rightB)));
  if (na != ma) chart_->setMargins(na);
  if (nb != mb) residualChart_->setMargins(nb);
  aligning_ = false;
}

}  // namespace tsc::ui::analysis
