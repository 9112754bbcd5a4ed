// The two charts of the deconvolution tab: the curve with the fitted sum,
// every peak and the start markers above, the residual below, sharing the
// temperature axis. Values are shown scaled (intensity_scale.h) so the
// labels stay short at any magnitude.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "ui/analysis/intensity_scale.h"

class QChart;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
class QXYSeries;

namespace tsc::analysis::fit {
struct FitCurves;
}

namespace tsc::ui::analysis {

class CurveChartView;

// One colour per peak, repeating after fifteen.
QColor PeakColour(int index);

class CurvePlot : public QWidget {
  Q_OBJECT

 public:
  explicit CurvePlot(QWidget* parent = nullptr);

  // The curve in its own unit; amperesPerUnit when it is a current.
  void SetCurve(const std::vector<double>& temperaturesK, const std::vector<double>& values,
                std::optional<double> amperesPerUnit);
  void SetFit(const tsc::analysis::fit::FitCurves& curves);
  void ClearFit();
  void SetStartPeaks(const std::vector<double>& temperaturesK);
  void SetRange(std::optional<double> lowK, std::optional<double> highK);
  // Temperature axis over the whole curve, value axes over all series.
  void ShowAll();

  CurveChartView* MainView() const { return mainView_; }
  QWidget* ResidualView() const { return residualView_; }
  QValueAxis* TemperatureAxis() const { return temperatureAxis_; }
  const IntensityScale& Scale() const { return scale_; }
  QXYSeries* DataSeries() const { return data_; }
  QLineSeries* FitSeries() const { return fit_; }
  const std::vector<QLineSeries*>& PeakSeries() const { return peaks_; }
  QLineSeries* ResidualSeries() const { return residual_; }

 private:
  void FitValueAxes();

  QChart* chart_;
  QChart* residualChart_;
  CurveChartView* mainView_;
  QWidget* residualView_;
  QValueAxis* temperatureAxis_;
  QValueAxis* valueAxis_;
  QValueAxis* residualTemperatureAxis_;
  QValueAxis* residualAxis_;
  QXYSeries* data_ = nullptr;
  QLineSeries* fit_;
  QLineSeries* background_;
  QLineSeries* residual_;
  QLineSeries* rangeLow_;
  QLineSeries* rangeHigh_;
  std::vector<QLineSeries*> peaks_;
  std::vector<QLineSeries*> markers_;
  std::vector<double> markerTemperatures_;
  std::optional<double> rangeLowK_, rangeHighK_;
  IntensityScale scale_;
  double firstK_ = 0, lastK_ = 1;
  QString valueTitle_;
};

}  // namespace tsc::ui::analysis
