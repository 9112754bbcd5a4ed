// The deconvolution tab: the chart with its residual, the peak table, the
// choices of the fit, the buttons of the methods, the result panel and the
// exports. The fit runs off the window's thread; while it runs only the
// cancel button and the view (zoom, pan) take input.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "analysis/fit/fit_result.h"
#include "analysis/measured_curve.h"
#include "ui/dialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace tsc::ui::analysis {

class CurvePlot;
class FitRunner;
class PeakTable;

class DeconvolutionTab : public QWidget {
  Q_OBJECT

 public:
  explicit DeconvolutionTab(Dialogs& dialogs, QWidget* parent = nullptr);
  ~DeconvolutionTab() override;

  // A new curve: peaks, fit and results are cleared, the rate and its unit
  // taken from the file when it names them.
  void SetCurve(const tsc::analysis::MeasuredCurve& curve, const QString& name);

  // Peaks by their start temperatures, kept in ascending order.
  const std::vector<double>& StartPeaks() const { return startPeaks_; }
  void AddPeak(double temperatureK);
  // Removes the peak nearest to temperatureK if it lies within toleranceK.
  void RemovePeakNear(double temperatureK, double toleranceK);
  const std::optional<tsc::analysis::fit::FitResult>& CurrentFit() const { return fit_; }
  bool Busy() const;

  // Controls by role.
  QLabel* curveLabel = nullptr;
  CurvePlot* plot = nullptr;
  PeakTable* peakTable = nullptr;
  QComboBox* orderChoice = nullptr;
  QComboBox* backgroundChoice = nullptr;
  QLineEdit* rangeLowEdit = nullptr;
  QLineEdit* rangeHighEdit = nullptr;
  QLineEdit* heatingRateEdit = nullptr;
  QComboBox* rateUnitChoice = nullptr;
  QSpinBox* peakCountSpin = nullptr;
  QPushButton* findPeaksButton = nullptr;
  QPushButton* clearPeaksButton = nullptr;
  QPushButton* fitButton = nullptr;
  QPushButton* cancelButton = nullptr;
  QPushButton* initialRiseButton = nullptr;
  QPushButton* chenButton = nullptr;
  QPushButton* exportCsvButton = nullptr;
  QPushButton* exportPngButton = nullptr;
  QPushButton* exportSvgButton = nullptr;
  QPushButton* copyTableButton = nullptr;
  QProgressBar* busyBar = nullptr;
  QLabel* statusLabel = nullptr;
  QPlainTextEdit* resultPanel = nullptr;
  QWidget* chartArea = nullptr;  // what the picture exports show

  // The export dialogs' settings and memory.
  FileDialogState csvDialog, pngDialog, svgDialog;

 signals:
  // A fit has been drawn (or refused, failed or cancelled): the window is idle.
  void FitDone();

 private:
  void BuildLayout();
  void Bind();
  void StartFit();
  void CancelFit();
  void ShowFit(const tsc::analysis::fit::FitResult& result);
  void FindPeaks();
  void RunChen();
  void RunInitialRise();
  void ExportCsv();
  void ExportPicture(bool svg);
  void CopyTable();
  void EditStart(int row, const QString& text);
  void SetRangeFields(double lowK, double highK);

  // Peaks or choices changed: the fit no longer belongs to them.
  void DropFit();
  void Refresh();
  void SetBusy(bool busy);
  void ShowResults();
  void Message(const QString& text);

  // Field values; a field that is not a number shows a message and gives
  // false.
  bool ReadRange(std::optional<double>& lowK, std::optional<double>& highK);
  bool ReadRate(std::optional<double>& kPerS);

  Dialogs& dialogs_;
  FitRunner* runner_;
  tsc::analysis::MeasuredCurve curve_;
  std::vector<double> startPeaks_;
  std::optional<tsc::analysis::fit::FitResult> fit_;
  QString fitSummary_;
  QStringList methodLines_;
};

}  // namespace tsc::ui::analysis
