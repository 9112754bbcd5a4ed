// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/curve_plot.h"

#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/fit/fit_result.h"
#include "core/units.h"
#include "text/analysis_ui_texts.h"
#include "ui/analysis/curve_decimation.h"
#include "ui/utf8_text.h"

namespace tsc::ui::analysis {

using plot::Axis;
using plot::SeriesStyle;

// An id names a series in a plot and, for curves, also the Trace that holds its full points.
// Redraw thins each trace into the series of the same id. kUsedPoints has no trace of its own: it
// is cut out of the data's.
const QString CurvePlot::kData = QStringLiteral("data");
const QString CurvePlot::kFit = QStringLiteral("fit");
const QString CurvePlot::kBackground = QStringLiteral("background");
const QString CurvePlot::kUsedPoints = QStringLiteral("used");
const QString CurvePlot::kResidual = QStringLiteral("residual");

namespace {


// Curves beyond this many points are drawn as a line: scatter marks would
// hide each other and slow every redraw.
constexpr std::size_t kMostScatterPoints = 2000;
// These two have no trace either. FitValueAxes draws each as a line of two points from the bottom
// to the top of the value axis.
const QString kRangeLow = QStringLiteral("range low");
const QString kRangeHigh = QStringLiteral("range high");

}  // namespace

// Numbers beyond the table wrap round, so 15 gives the first colour again.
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
  // In C++ the remainder of a negative number is negative, hence the second step: -1 gives -1,
  // then 14, the last colour, instead of an index before the array.
  return colours[((colourNumber % count) + count) % count];
}

// Creates the series that stay for the widget's life and connects the two plots. The data series
// is missing here because SetCurve adds it, and the call at the end does so for an empty curve,
// leaving axes and traces in a valid state.
CurvePlot::CurvePlot(QWidget* parent)
    : QWidget(parent),
      main_(new plot::Plot(nullptr, plot::Plot::Mouse::kPanZoomX)),
      residual_(new plot::Plot) {
  main_->setObjectName(QStringLiteral("CurveChart"));
  main_->SetSquareCorners();
  main_->ShowLegend(Qt::AlignTop);
  main_->SetAxisTitle(Axis::kX, FromUtf8(text::kTemperatureAxis));
  main_->SetAxisTitle(Axis::kY, FromUtf8(text::kIntensityAxis));
  main_->AddTopAxis(FromUtf8(text::kCelsiusAxis));
  // Beside the linear axis, shown instead of it when chosen.
  main_->AddLogAxis();
  main_->AddSeries(kBackground, SeriesStyle::Line(Qt::gray, 1, Qt::DashLine)
                                    .Named(FromUtf8(text::kSeriesBackground))
                                    .Unlisted());
  main_->AddSeries(kFit, SeriesStyle::Line(Qt::black, 2).Named(FromUtf8(text::kSeriesFit)));
  const auto rangeStyle = SeriesStyle::Line(QColor(90, 90, 90), 1, Qt::DotLine).Unlisted();
  main_->AddSeries(kRangeLow, rangeStyle);
  main_->AddSeries(kRangeHigh, rangeStyle);
  main_->AddSeries(kUsedPoints, SeriesStyle::Points(8, QColor(0, 0, 0, 0), QColor(200, 0, 0))
                                    .Named(FromUtf8(text::kSeriesUsedPoints))
                                    .Unlisted());

  residual_->setObjectName(QStringLiteral("ResidualChart"));
  residual_->SetSquareCorners();
  residual_->SetAxisTitle(Axis::kY, FromUtf8(text::kResidualAxis));
  residual_->AddSeries(
      kResidual, SeriesStyle::Line(QColor(160, 0, 0), 1).Named(FromUtf8(text::kResidualAxis)));

  auto* splitter = new QSplitter(Qt::Vertical);
  splitter->addWidget(main_);
  splitter->addWidget(residual_);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  splitter->setChildrenCollapsible(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);

  // The residual follows the curve's temperature axis; both keep round
  // ticks. A pan or zoom redraws the long curves once the events of the
  // moment are through, not once per step.
  connect(main_, &plot::Plot::XRangeChanged, this, [this](double min, double max) {
    // The residual plot has no pan or zoom of its own here; its temperature range is copied from
    // the main plot, so the two stay in step.
    residual_->SetAxisRange(Axis::kX, min, max, 8);
    main_->SetAxisRange(Axis::kTopX, min - tsc::kZeroCelsiusK, max - tsc::kZeroCelsiusK, 8);
    main_->ApplyNiceTicks(Axis::kX, 8);
    QTimer::singleShot(0, this, [this] { Redraw(); });
  });
  connect(main_, &plot::Plot::ShowAllRequested, this, &CurvePlot::ShowAll);
  // The grips were set from the same list as the markers, so a grip's index is also the marker's.
  // While it moves, just the drawn line follows; markerTemperatures_ keeps the old value.
  connect(main_, &plot::Plot::GripMoving, this, [this](int index, double k) {
    if (index < 0 || static_cast<std::size_t>(index) >= markers_.size()) return;
    const auto [axisLow, axisHigh] = main_->AxisRange(IntensityAxis());
    main_->SetPoints(markers_[static_cast<std::size_t>(index)],
                     QList<QPointF>{QPointF(k, axisLow), QPointF(k, axisHigh)});
  });
  connect(main_, &plot::Plot::GripDropped, this, [this](int index, double k) {
    if (index < 0 || static_cast<std::size_t>(index) >= markers_.size()) return;
    // Drawn back where it was until the owner moves it.
    FitValueAxes();
    emit MarkerDropped(index, k);
  });
  plot::Plot::AlignEdges(main_, residual_);
  SetCurve({}, {}, std::nullopt);
}

// Finds the trace or appends an empty one. The pointer leads into traces_, so use it before
// anything adds or erases a trace.
CurvePlot::Trace* CurvePlot::TraceOf(plot::Plot* plot, const QString& id) {
  for (Trace& trace : traces_)
    if (trace.plot == plot && trace.id == id) return &trace;
  traces_.push_back({plot, id, {}, {}});
  return &traces_.back();
}

// Starts over with a new curve: the scale and titles first, since all drawing multiplies by
// scale_.factor, then the data trace, then the fit, markers, used points and range of the old
// curve are removed, and at last the whole curve is shown.
void CurvePlot::SetCurve(const std::vector<double>& temperaturesK,
                         const std::vector<double>& values, std::optional<double> amperesPerUnit) {
  // Non-finite values are skipped so that one of them cannot decide the unit; the magnitude is
  // used so that negative signals count too.
  double largest = 0;
  for (double v : values)
    if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
  scale_ = ScaleFor(largest, amperesPerUnit);
  const QString quantity = FromUtf8(amperesPerUnit ? text::kCurrentAxis : text::kIntensityAxis);
  valueTitle_ = scale_.unitText.empty()
                    ? quantity
                    : QStringLiteral("%1 [%2]").arg(quantity, QString::fromStdString(scale_.unitText));
  main_->SetAxisTitle(Axis::kY, valueTitle_);
  main_->SetAxisTitle(Axis::kLogY, valueTitle_);
  residual_->SetAxisTitle(
      Axis::kY, scale_.unitText.empty()
                    ? FromUtf8(text::kResidualAxis)
                    : QStringLiteral("%1 [%2]").arg(FromUtf8(text::kResidualAxis),
                                                    QString::fromStdString(scale_.unitText)));

  // The old data trace is dropped, so TraceOf below starts a fresh one for the new curve.
  traces_.erase(std::remove_if(traces_.begin(), traces_.end(),
                               [this](const Trace& t) { return t.plot == main_ && t.id == kData; }),
                traces_.end());
  const QColor dataColour(0, 0, 160);
  const SeriesStyle dataStyle = temperaturesK.size() > kMostScatterPoints
                                    ? SeriesStyle::Line(dataColour, 1)
                                    : SeriesStyle::Points(5, dataColour, dataColour);
  // Added again: on top of the fit, in the style its length asks for.
  main_->AddSeries(kData, dataStyle.Named(FromUtf8(text::kSeriesData)));
  Trace* data = TraceOf(main_, kData);
  data->t = temperaturesK;
  data->y = values;
  // Both lists must be equally long, because they are read as pairs by index.
  data->y.resize(data->t.size());
  // The first and last temperatures are taken as the ends of the curve, so the list must ascend.
  // An empty curve gets the range 0 to 1, which keeps the axis from being zero wide.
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

// Replaces the fit shown before. ClearFit must come first: the new fit may have fewer peaks, whose
// old series would otherwise stay in the chart.
void CurvePlot::SetFit(const tsc::analysis::fit::FitCurves& curves,
                       const std::vector<int>& colourNumbers) {
  ClearFit();
  const auto set = [&](plot::Plot* plot, const QString& id, const std::vector<double>& y) {
    Trace* trace = TraceOf(plot, id);
    trace->t = curves.temperaturesK;
    trace->y = y;
    // Where a curve is shorter than the temperatures, the rest becomes NaN, which the decimation
    // and the axis ranges leave out, rather than zeros that would be drawn.
    trace->y.resize(trace->t.size(), std::nan(""));
  };
  set(main_, kFit, curves.fit);
  // A background of nothing but zeros gets no trace, so its series stays empty instead of drawing
  // a dashed line along the axis.
  bool anyBackground = false;
  for (double b : curves.background) anyBackground = anyBackground || b != 0;
  if (anyBackground) set(main_, kBackground, curves.background);
  for (std::size_t i = 0; i < curves.peaks.size(); ++i) {
    // A peak without a colour number takes its position in the list, as SetPeakMarkers does, so a
    // peak and its marker still agree in colour when they share an index.
    const int colour = i < colourNumbers.size() ? colourNumbers[i] : static_cast<int>(i);
    const QString id = QStringLiteral("peak %1").arg(i + 1);
    // A few peaks are named in the legend, so a picture handed on says
    // which is which; more are named in the table only, beside their
    // colour: fifteen legend entries leave no room for the chart.
    const SeriesStyle style = SeriesStyle::Line(PeakColour(colour), 1).Named(
        FromUtf8(text::kSeriesPeak).replace(QStringLiteral("%s"), QString::number(i + 1)));
    main_->AddSeries(id, curves.peaks.size() <= kMostNamedPeaks ? style : style.Unlisted());
    set(main_, id, curves.peaks[i]);
    peaks_.push_back(id);
  }
  set(residual_, kResidual, curves.residual);
  Redraw();
  FitValueAxes();
}

// Empties the fixed series but removes the peaks' series, whose number changes from fit to fit.
void CurvePlot::ClearFit() {
  const auto gone = [this](const Trace& trace) {
    return IsResidual(trace) || trace.id == kFit || trace.id == kBackground ||
           std::find(peaks_.begin(), peaks_.end(), trace.id) != peaks_.end();
  };
  // This must run before peaks_ is cleared, since `gone` recognises the peaks' traces by the ids
  // in it.
  traces_.erase(std::remove_if(traces_.begin(), traces_.end(), gone), traces_.end());
  // Redraw touches just the series that have a trace, so with the traces gone these would keep
  // their old points unless emptied here.
  main_->SetPoints(kFit, {});
  main_->SetPoints(kBackground, {});
  residual_->SetPoints(kResidual, {});
  for (const QString& id : peaks_) main_->RemoveSeries(id);
  peaks_.clear();
  FitValueAxes();
}

// markers_ and markerTemperatures_ run in parallel and FitValueAxes reads both by the same index,
// so they must change together. The grips get the same list in the same order.
void CurvePlot::SetPeakMarkers(const std::vector<double>& temperaturesK,
                               const std::vector<int>& colourNumbers) {
  for (const QString& id : markers_) main_->RemoveSeries(id);
  markers_.clear();
  markerTemperatures_ = temperaturesK;
  for (std::size_t i = 0; i < temperaturesK.size(); ++i) {
    const int colour = i < colourNumbers.size() ? colourNumbers[i] : static_cast<int>(i);
    const QString id = QStringLiteral("marker %1").arg(i + 1);
    main_->AddSeries(id, SeriesStyle::Line(PeakColour(colour), 1.5, Qt::DashLine).Unlisted());
    markers_.push_back(id);
  }
  main_->SetGrips(temperaturesK);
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
  // The marks are cut out of the visible data in Redraw, so a redraw is enough; the axes do not
  // depend on them.
  Redraw();
}

// A curve of one point, or one whose ends coincide, is shown 1 K wide, as an axis needs a range
// above zero.
void CurvePlot::ShowAll() {
  const double span = lastK_ - firstK_;
  main_->SetAxisRange(Axis::kX, firstK_, span > 0 ? lastK_ : firstK_ + 1, 8);
  Redraw();
  FitValueAxes();
}

void CurvePlot::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The number of points kept depends on the chart's width. Waiting for the event loop lets the
  // splitter's layout settle, so that main_->width() is the new one.
  QTimer::singleShot(0, this, [this] { Redraw(); });
}

// Thins each trace to the visible temperatures and the chart's width and hands it to its series.
// The traces keep the full points, so zooming in brings the detail back.
void CurvePlot::Redraw() {
  // At least 100 columns, so a chart that is still tiny or not laid out yet keeps a recognisable
  // curve.
  const int columns = std::max(100, main_->width());
  const auto [low, high] = main_->AxisRange(Axis::kX);
  for (const Trace& trace : traces_) {
    QList<QPointF> points = DecimatedPoints(trace.t, trace.y, scale_.factor, low, high, columns);
    // The residual keeps its negative values, because its plot has a linear axis even while the
    // main one is logarithmic.
    trace.plot->SetPoints(trace.id, IsResidual(trace) ? points : ForAxis(std::move(points)));
  }
  main_->SetPoints(kUsedPoints, {});
  if (usedLowK_ && usedHighK_) {
    const Trace* data = TraceOf(main_, kData);
    // The wanted range is cut to the visible one, so the columns are spent on what can be seen.
    QList<QPointF> used = DecimatedPoints(data->t, data->y, scale_.factor,
                                          std::max(low, *usedLowK_), std::min(high, *usedHighK_),
                                          columns);
    // The neighbours outside the range are for lines only.
    used.removeIf([&](const QPointF& p) { return p.x() < *usedLowK_ || p.x() > *usedHighK_; });
    main_->SetPoints(kUsedPoints, ForAxis(std::move(used)));
  }
}

// Sets the value axes from the whole of each trace, not just the visible part, so panning does not
// make the height jump. It then redraws the vertical lines, which end at the limits just set;
// whatever changes traces, markers or range ends has to call it.
void CurvePlot::FitValueAxes() {
  // Starting both at 0 keeps zero on the linear axis whatever the values.
  double low = 0, high = 0;
  for (const Trace& trace : traces_) {
    if (IsResidual(trace)) continue;
    for (double y : trace.y) {
      if (!std::isfinite(y)) continue;
      low = std::min(low, y * scale_.factor);
      high = std::max(high, y * scale_.factor);
    }
  }
  if (!(high > low)) high = low + 1;
  // The margin goes on the sides that have values: 0 to 200 gives an axis from 0 to 210, and -20
  // to 180 gives -30 to 190.
  const double pad = 0.05 * (high - low);
  main_->SetAxisRange(Axis::kY, low < 0 ? low - pad : 0.0, high > 0 ? high + pad : 0.0, 6);
  if (logScale_) {
    // The top of everything, the bottom of the data: the fitted peaks' tails
    // would otherwise always ask for the most decades.
    double top = 0, lowest = std::numeric_limits<double>::infinity(), lowestAny = lowest;
    for (const Trace& trace : traces_) {
      if (IsResidual(trace)) continue;
      for (double y : trace.y) {
        const double v = y * scale_.factor;
        if (!std::isfinite(v) || !(v > 0)) continue;
        top = std::max(top, v);
        lowestAny = std::min(lowestAny, v);
        if (trace.id == kData) lowest = std::min(lowest, v);
      }
    }
    // Without a positive data value the lowest positive value of the fit's curves serves instead;
    // without any at all, the next line settles on 1, which gives an axis from 1 to 10.
    if (!std::isfinite(lowest)) lowest = lowestAny;
    if (!(top > 0)) top = lowest = 1;
    // Whole decades, a tick each: a few of them whatever the values.
    const double highExponent = std::ceil(std::log10(top) + 1e-9);
    // With a top of 250 and a lowest value of 3 the axis runs from 1 to 1000. The clamp leaves at
    // least one decade and at most kMostDecades, however small the lowest value is.
    const double lowExponent =
        std::clamp(std::floor(std::log10(lowest)), highExponent - kMostDecades, highExponent - 1);
    main_->SetAxisRange(Axis::kLogY, std::pow(10.0, lowExponent), std::pow(10.0, highExponent),
                        0);
  }

  // Vertical lines for the peaks and the range ends span the axis.
  const auto [axisLow, axisHigh] = main_->AxisRange(IntensityAxis());
  const auto vertical = [&](const QString& id, std::optional<double> k) {
    if (!k) {
      main_->SetPoints(id, {});
      return;
    }
    main_->SetPoints(id, QList<QPointF>{QPointF(*k, axisLow), QPointF(*k, axisHigh)});
  };
  // An empty temperature clears the line, which is how an unset range end disappears; a marker has
  // a temperature in any case.
  for (std::size_t i = 0; i < markers_.size(); ++i) vertical(markers_[i], markerTemperatures_[i]);
  vertical(kRangeLow, rangeLowK_);
  vertical(kRangeHigh, rangeHighK_);

  // The residual's axis is symmetric about zero, with a tenth to spare: a largest deviation of 50
  // gives -55 to 55. A residual that is missing or zero throughout gets -1.1 to 1.1.
  double largest = 0;
  for (const Trace& trace : traces_) {
    if (!IsResidual(trace)) continue;
    for (double y : trace.y)
      if (std::isfinite(y)) largest = std::max(largest, std::fabs(y * scale_.factor));
  }
  if (!(largest > 0)) largest = 1;
  residual_->SetAxisRange(Axis::kY, -1.1 * largest, 1.1 * largest, 4);
}

Axis CurvePlot::IntensityAxis() const { return logScale_ ? Axis::kLogY : Axis::kY; }

QList<QPointF> CurvePlot::ForAxis(QList<QPointF> points) const {
  if (!logScale_) return points;
  // No logarithm for what is not positive; what lies far below the axis is
  // drawn just below it, where the plot area cuts it off.
  points.removeIf([](const QPointF& p) { return !(p.y() > 0) || !std::isfinite(p.y()); });
  // One decade below the axis: with an axis starting at 1, a point at 0.001 is moved to 0.1, so
  // the line still leaves through the bottom edge at nearly the right place.
  const double floor = main_->AxisRange(Axis::kLogY).first / 10;
  for (QPointF& point : points)
    if (point.y() < floor) point.setY(floor);
  return points;
}

void CurvePlot::SetLogScale(bool on) {
  if (on == logScale_) return;
  logScale_ = on;
  main_->SetLogY(on);
  // The other axis is now the visible one, so it is given the current quantity and unit.
  main_->SetAxisTitle(IntensityAxis(), valueTitle_);
  // The range first, so the clipped points are placed against it.
  FitValueAxes();
  Redraw();
}

}  // namespace tsc::ui::analysis
