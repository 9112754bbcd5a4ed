// SPDX-License-Identifier: GPL-3.0-or-later
// The TSDC tab (熱刺激脱分極電流): depolarization curves, the selected one's
// current and Bucci plot (ln τ against 1000/T, the fitted line, the range
// marked by a Shift+drag), its results (copy, save); with several curves
// the relaxation map (every line, meeting at Tc) and the compensation plot
// (log10 τ0 against E), exportable as PNG or SVG. The analysis runs on a
// worker (TsdcRunner); this tab only shows what it gave.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/common/measured_curve.h"
#include "analysis/tsdc/bucci_fieschi.h"
#include "ui/analysis/curve_loading.h"
#include "ui/analysis/tsdc/tsdc_runner.h"
#include "ui/dialogs.h"
#include "ui/plot/plot.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tsc::ui::analysis {

class CurveReader;

class TsdcTab : public QWidget {
  Q_OBJECT

 public:
  enum Column { kFile, kTm, kEnergy, kLogTau0, kRange, kColumnCount };

  explicit TsdcTab(Dialogs& dialogs, QWidget* parent = nullptr);

  void AddCurve(const tsc::analysis::MeasuredCurve& curve, const QString& name);
  // Read off the window's thread, then added in turn.
  void AddFiles(const QStringList& paths);
  bool Reading() const;
  // An analysis is running (the results shown are from the one before).
  bool Busy() const;
  // The selected curve's Bucci line from lowK to highK; nothing: the
  // straight part chosen by the library.
  void SetRange(int row, std::optional<std::pair<double, double>> rangeK);
  // The latest results, one per curve (empty while none has come).
  const std::vector<tsc::analysis::tsdc::BucciResult>& Results() const { return results_; }

  QPushButton* addFileButton = nullptr;
  QPushButton* removeFileButton = nullptr;
  QPushButton* copyResultsButton = nullptr;
  QPushButton* saveResultsButton = nullptr;
  QPushButton* pngButton = nullptr;
  QPushButton* svgButton = nullptr;
  QPushButton* cancelButton = nullptr;
  QLineEdit* rateEdit = nullptr;  // K/min, for files that give none
  QLabel* status = nullptr;
  QTableWidget* curveTable = nullptr;
  plot::Plot* curvePlot = nullptr;
  // kTauSeries every τ point, kRangeSeries those in the line's range,
  // kLineSeries the line across the range.
  plot::Plot* bucciPlot = nullptr;
  plot::Plot* mapPlot = nullptr;           // one line series a curve: "line1", "line2", ...
  plot::Plot* compensationPlot = nullptr;  // kCurvesSeries, kLawSeries
  QPlainTextEdit* resultPanel = nullptr;
  FileDialogState openDialog;
  FileDialogState resultsDialog;
  FileDialogState pictureDialog;

  static constexpr const char* kCurveSeries = "curve";
  static constexpr const char* kTauSeries = "tau";
  static constexpr const char* kRangeSeries = "range";
  static constexpr const char* kLineSeries = "line";
  static constexpr const char* kCurvesSeries = "curves";
  static constexpr const char* kLawSeries = "law";

 signals:
  // The results of the latest analysis are shown.
  void Analysed();

 private:
  struct Entry {
    QString name;
    tsc::analysis::MeasuredCurve curve;
    std::optional<std::pair<double, double>> rangeK;
  };

  void AddFile();
  void AddRead(const std::vector<CurveLoad>& loads);
  void RemoveSelected();
  void Recompute();
  void Show(const TsdcOutcome& outcome);
  void ShowSelected();
  void ShowMaps();
  QString ResultsText() const;
  std::string ResultsCsv() const;
  void CopyResults();
  void SaveResults();
  void SavePicture(bool svg);
  int SelectedRow() const;

  Dialogs& dialogs_;
  CurveReader* reader_;
  TsdcRunner* runner_;
  std::vector<Entry> entries_;
  std::vector<tsc::analysis::tsdc::BucciResult> results_;
  std::vector<QString> skipped_;  // per entry: why it was not analysed
  std::optional<tsc::analysis::tsdc::CompensationResult> compensation_;
  std::vector<int> compensationRows_;
  int mapSeries_ = 0;
};

}  // namespace tsc::ui::analysis
