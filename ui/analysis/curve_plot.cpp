#include "ui/analysis/curve_plot.h"

#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSplitter>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "analysis/fit/fit_result.h"
#include "text/analysis_ui_texts.h"
#include "ui/analysis/curve_chart_view.h"
#include "ui/analysis/nice_axis.h"

namespace tsc::ui::analysis {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Curves beyond this many points are drawn as a line: scatter marks would
// hide each other and slow every redraw.
constexpr std::size_t kMostScatterPoints = 2000;

QList<QPointF> Points(const std::vector<double>& x, const std::vector<double>& y, double factor) {
  QList<QPointF> points;
  const std::size_t n = std::min(x.size(), y.size());
  points.reserve(static_cast<qsizetype>(n));
  for (std::size_t i = 0; i < n; ++i)
    if (std::isfinite(y[i])) points.append(QPointF(x[i], y[i] * factor));
  return points;
}

void HideFromLegend(QChart* chart, QAbstractSeries* series) {
  for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(false);
}

QLineSeries* AddLine(QChart* chart, QValueAxis* x, QValueAxis* y, const QPen& pen,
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
  chart->setMargins(QMargins(4, 4, 4, 4));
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

QColor PeakColour(int index) {
  static const QColor colours[] = {
      QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44),  QColor(214, 39, 40),
      QColor(148, 103, 189), QColor(140, 86, 75), QColor(227, 119, 194), QColor(127, 127, 127),
      QColor(188, 189, 34), QColor(23, 190, 207), QColor(0, 0, 128),    QColor(128, 0, 0),
      QColor(0, 128, 128), QColor(128, 128, 0), QColor(255, 0, 255)};
  return colours[static_cast<std::size_t>(index) % std::size(colours)];
}

CurvePlot::CurvePlot(QWidget* parent) : QWidget(parent) {
  chart_ = MakeChart();
  temperatureAxis_ = MakeAxis(chart_, Qt::AlignBottom, U(text::kTemperatureAxis));
  valueAxis_ = MakeAxis(chart_, Qt::AlignLeft, U(text::kIntensityAxis));
  background_ = AddLine(chart_, temperatureAxis_, valueAxis_, QPen(Qt::gray, 1, Qt::DashLine),
                        U(text::kSeriesBackground));
  fit_ = AddLine(chart_, temperatureAxis_, valueAxis_, QPen(Qt::black, 2), U(text::kSeriesFit));
  const QPen rangePen(QColor(90, 90, 90), 1, Qt::DotLine);
  rangeLow_ = AddLine(chart_, temperatureAxis_, valueAxis_, rangePen, QString());
  rangeHigh_ = AddLine(chart_, temperatureAxis_, valueAxis_, rangePen, QString());
  HideFromLegend(chart_, rangeLow_);
  HideFromLegend(chart_, rangeHigh_);
  HideFromLegend(chart_, background_);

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

  // The residual follows the curve's temperature axis; both keep round ticks.
  connect(temperatureAxis_, &QValueAxis::rangeChanged, this, [this](qreal min, qreal max) {
    residualTemperatureAxis_->setRange(min, max);
    ApplyNiceTicks(temperatureAxis_, 8);
    ApplyNiceTicks(residualTemperatureAxis_, 8);
  });
  connect(mainView_, &CurveChartView::ShowAllRequested, this, &CurvePlot::ShowAll);
  SetCurve({}, {}, std::nullopt);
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
  residualAxis_->setTitleText(
      scale_.unitText.empty()
          ? U(text::kResidualAxis)
          : QStringLiteral("%1 [%2]").arg(U(text::kResidualAxis),
                                          QString::fromStdString(scale_.unitText)));

  if (data_) {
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
  data_->attachAxis(valueAxis_);
  data_->replace(Points(temperaturesK, values, scale_.factor));
  if (!temperaturesK.empty()) {
    firstK_ = temperaturesK.front();
    lastK_ = temperaturesK.back();
  } else {
    firstK_ = 0;
    lastK_ = 1;
  }
  ClearFit();
  SetStartPeaks({});
  SetRange(std::nullopt, std::nullopt);
  ShowAll();
}

void CurvePlot::SetFit(const tsc::analysis::fit::FitCurves& curves) {
  ClearFit();
  const double f = scale_.factor;
  fit_->replace(Points(curves.temperaturesK, curves.fit, f));
  bool anyBackground = false;
  for (double b : curves.background) anyBackground = anyBackground || b != 0;
  if (anyBackground) background_->replace(Points(curves.temperaturesK, curves.background, f));
  for (std::size_t i = 0; i < curves.peaks.size(); ++i) {
    const int index = static_cast<int>(i);
    QLineSeries* series =
        AddLine(chart_, temperatureAxis_, valueAxis_, QPen(PeakColour(index), 1),
                U(text::kSeriesPeak).replace(QStringLiteral("%s"), QString::number(index + 1)));
    series->replace(Points(curves.temperaturesK, curves.peaks[i], f));
    peaks_.push_back(series);
  }
  residual_->replace(Points(curves.temperaturesK, curves.residual, f));
  FitValueAxes();
}

void CurvePlot::ClearFit() {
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

void CurvePlot::SetStartPeaks(const std::vector<double>& temperaturesK) {
  for (QLineSeries* series : markers_) {
    chart_->removeSeries(series);
    delete series;
  }
  markers_.clear();
  markerTemperatures_ = temperaturesK;
  for (std::size_t i = 0; i < temperaturesK.size(); ++i) {
    QLineSeries* marker = AddLine(chart_, temperatureAxis_, valueAxis_,
                                  QPen(PeakColour(static_cast<int>(i)), 1.5, Qt::DashLine),
                                  QString());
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

void CurvePlot::ShowAll() {
  const double span = lastK_ - firstK_;
  temperatureAxis_->setRange(firstK_, span > 0 ? lastK_ : firstK_ + 1);
  FitValueAxes();
}

void CurvePlot::FitValueAxes() {
  double low = 0, high = 0;
  const auto take = [&](QXYSeries* series) {
    if (!series) return;
    for (const QPointF& p : series->points()) {
      low = std::min(low, p.y());
      high = std::max(high, p.y());
    }
  };
  take(data_);
  take(fit_);
  take(background_);
  for (QLineSeries* series : peaks_) take(series);
  if (!(high > low)) high = low + 1;
  const double pad = 0.05 * (high - low);
  valueAxis_->setRange(low < 0 ? low - pad : 0.0, high + pad);
  ApplyNiceTicks(valueAxis_, 6);

  // Vertical lines for the start peaks and the range ends span the axis.
  const auto vertical = [&](QLineSeries* series, std::optional<double> k) {
    if (!k) {
      series->clear();
      return;
    }
    series->replace(QList<QPointF>{QPointF(*k, valueAxis_->min()), QPointF(*k, valueAxis_->max())});
  };
  for (std::size_t i = 0; i < markers_.size(); ++i) vertical(markers_[i], markerTemperatures_[i]);
  vertical(rangeLow_, rangeLowK_);
  vertical(rangeHigh_, rangeHighK_);

  double largest = 0;
  for (const QPointF& p : residual_->points()) largest = std::max(largest, std::fabs(p.y()));
  if (!(largest > 0)) largest = 1;
  residualAxis_->setRange(-1.1 * largest, 1.1 * largest);
  ApplyNiceTicks(residualAxis_, 4);
}

}  // namespace tsc::ui::analysis
