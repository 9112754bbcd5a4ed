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
#include "ui/plot/plot.h"

namespace tsc::analysis::fit {
struct FitCurves;
}

namespace tsc::ui::analysis {

// The colour of a peak's colour number: fifteen distinct colours, so the
// most peaks a fit takes never share one.
QColor PeakColour(int colourNumber);

class CurvePlot : public QWidget {
  Q_OBJECT

 public:
  // Peaks named in the legend when a fit has at most this many.
  static constexpr std::size_t kMostNamedPeaks = 5;
  explicit CurvePlot(QWidget* parent = nullptr);

  // The curve in its own unit; amperesPerUnit when it is a current.
  void SetCurve(const std::vector<double>& temperaturesK, const std::vector<double>& values,
                std::optional<double> amperesPerUnit);
  // colourNumbers: one per peak, in the order of curves.peaks.
  void SetFit(const tsc::analysis::fit::FitCurves& curves, const std::vector<int>& colourNumbers);
  void ClearFit();
  // Vertical markers where the peaks are, each in its peak's colour.
  // The markers can be dragged: MarkerDropped says where one was let go
  // (while it moves, its line follows the mouse; nothing else changes).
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
  bool logScale() const { return logScale_; }
  static constexpr int kMostDecades = 8;

  // The curve chart (with the mouse of plot::Plot::Mouse::kPanZoomX) and
  // the residual chart below it; their series go by these ids.
  plot::Plot* main() const { return main_; }
  plot::Plot* residual() const { return residual_; }
  static const QString kData, kFit, kBackground, kUsedPoints, kResidual;
  // The peaks' and the markers' series in main(), in the order of the peaks.
  const std::vector<QString>& peakSeries() const { return peaks_; }
  const std::vector<QString>& markerSeries() const { return markers_; }
  const IntensityScale& scale() const { return scale_; }

 signals:
  void MarkerDropped(int index, double temperatureK);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A series and the full data it shows a decimated view of.
  struct Trace {
    plot::Plot* plot = nullptr;
    QString id;
    std::vector<double> t, y;
  };

  void Redraw();
  void FitValueAxes();
  Trace* TraceOf(plot::Plot* plot, const QString& id);
  bool IsResidual(const Trace& trace) const { return trace.plot == residual_; }
  // The intensity axis in use: kY or kLogY.
  plot::Axis IntensityAxis() const;
  // Drawn points as the intensity axis can show them.
  QList<QPointF> ForAxis(QList<QPointF> points) const;

  plot::Plot* main_;
  plot::Plot* residual_;
  bool logScale_ = false;
  std::vector<QString> peaks_;
  std::vector<QString> markers_;
  std::vector<double> markerTemperatures_;
  std::vector<Trace> traces_;
  std::optional<double> rangeLowK_, rangeHighK_;
  std::optional<double> usedLowK_, usedHighK_;
  IntensityScale scale_;
  double firstK_ = 0, lastK_ = 1;
  QString valueTitle_;
};

}  // namespace tsc::ui::analysis
