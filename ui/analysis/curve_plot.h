// SPDX-License-Identifier: GPL-3.0-or-later
// The two charts of the deconvolution tab: the curve with the fitted sum,
// every peak and the peak markers above, the residual below, sharing the
// temperature axis and the plot area's left and right edges. Values are
// shown scaled (intensity_scale.h) so the labels stay short at any
// magnitude; long curves are drawn decimated (curve_decimation.h).
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "ui/analysis/intensity_scale.h"

class QAbstractAxis;
class QChart;
class QLineSeries;
class QLogValueAxis;
class QScatterSeries;
class QValueAxis;
class QXYSeries;

namespace tsc::analysis::fit {
struct FitCurves;
}

namespace tsc::ui::analysis {

class CurveChartView;

// The colour of a peak's colour number: fifteen distinct colours, so the
// most peaks a fit takes never share one.
QColor PeakColour(int colourNumber);

class CurvePlot : public QWidget {
  Q_OBJECT

 public:
  explicit CurvePlot(QWidget* parent = nullptr);

  // The curve in its own unit; amperesPerUnit when it is a current.
  void SetCurve(const std::vector<double>& temperaturesK, const std::vector<double>& values,
                std::optional<double> amperesPerUnit);
  // colourNumbers: one per peak, in the order of curves.peaks.
  void SetFit(const tsc::analysis::fit::FitCurves& curves, const std::vector<int>& colourNumbers);
  void ClearFit();
  // Vertical markers where the peaks are, each in its peak's colour.
  void SetPeakMarkers(const std::vector<double>& temperaturesK,
                      const std::vector<int>& colourNumbers);
  void SetRange(std::optional<double> lowK, std::optional<double> highK);
  // The points a method used, marked on the curve; nothing clears them.
  void SetUsedPoints(std::optional<double> lowK, std::optional<double> highK);
  // Temperature axis over the whole curve, value axes over all series.
  void ShowAll();
  // The intensity on a logarithmic axis: whole decades over the positive
  // values, at most kMostDecades below the top; what is not positive is
  // left out of the drawing (the residual stays linear, as it has a sign).
  void SetLogScale(bool on);
  bool LogScale() const { return logScale_; }
  static constexpr int kMostDecades = 8;

  CurveChartView* MainView() const { return mainView_; }
  QWidget* ResidualView() const { return residualView_; }
  QChart* MainChart() const { return chart_; }
  QChart* ResidualChart() const { return residualChart_; }
  QValueAxis* TemperatureAxis() const { return temperatureAxis_; }
  // The same temperatures in °C, along the top.
  QValueAxis* CelsiusAxis() const { return celsiusAxis_; }
  QValueAxis* ValueAxis() const { return valueAxis_; }
  QLogValueAxis* LogAxis() const { return logAxis_; }
  // The intensity axis in use: ValueAxis() or LogAxis().
  QAbstractAxis* IntensityAxis() const;
  QValueAxis* ResidualAxis() const { return residualAxis_; }
  const IntensityScale& Scale() const { return scale_; }
  QXYSeries* DataSeries() const { return data_; }
  QLineSeries* FitSeries() const { return fit_; }
  const std::vector<QLineSeries*>& PeakSeries() const { return peaks_; }
  const std::vector<QLineSeries*>& MarkerSeries() const { return markers_; }
  QLineSeries* ResidualSeries() const { return residual_; }
  QScatterSeries* UsedPointsSeries() const { return used_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A series and the full data it shows a decimated view of.
  struct Trace {
    QXYSeries* series = nullptr;
    std::vector<double> t, y;
  };

  void Redraw();
  void FitValueAxes();
  void AlignPlotAreas();
  Trace* TraceOf(QXYSeries* series);
  // The y range in use, whichever axis.
  double AxisLow() const;
  double AxisHigh() const;
  // Drawn points as the intensity axis can show them.
  QList<QPointF> ForAxis(QList<QPointF> points) const;

  QChart* chart_;
  QChart* residualChart_;
  CurveChartView* mainView_;
  QWidget* residualView_;
  QValueAxis* temperatureAxis_;
  QValueAxis* valueAxis_;
  QLogValueAxis* logAxis_;
  bool logScale_ = false;
  QValueAxis* celsiusAxis_;
  QValueAxis* residualTemperatureAxis_;
  QValueAxis* residualAxis_;
  QXYSeries* data_ = nullptr;
  QLineSeries* fit_;
  QLineSeries* background_;
  QLineSeries* residual_;
  QLineSeries* rangeLow_;
  QLineSeries* rangeHigh_;
  QScatterSeries* used_;
  std::vector<QLineSeries*> peaks_;
  std::vector<QLineSeries*> markers_;
  std::vector<double> markerTemperatures_;
  std::vector<Trace> traces_;
  std::optional<double> rangeLowK_, rangeHighK_;
  std::optional<double> usedLowK_, usedHighK_;
  IntensityScale scale_;
  double firstK_ = 0, lastK_ = 1;
  QString valueTitle_;
  bool aligning_ = false;
};

}  // namespace tsc::ui::analysis
