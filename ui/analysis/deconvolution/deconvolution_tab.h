// SPDX-License-Identifier: GPL-3.0-or-later
// The deconvolution tab: the chart with its residual, the peak table, the
// choices of the fit, the buttons of the methods, the result panel and the
// exports. Reading a file, the marker search (F4) and the fit run off the window's
// thread; while one runs only the cancel button and the view (zoom, pan)
// take input.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/common/constants.h"
#include "analysis/fit/fit_result.h"
#include "analysis/common/measured_curve.h"
#include "ui/analysis/chart_export.h"
#include "ui/analysis/curve_reader.h"
#include "ui/analysis/deconvolution/fit_runner.h"
#include "ui/analysis/deconvolution/marker_search_runner.h"
#include "ui/dialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QUndoStack;

namespace tsc::ui::analysis {

class CurvePlot;
class PeakTable;

class DeconvolutionTab : public QWidget {
  Q_OBJECT

 public:
  explicit DeconvolutionTab(Dialogs& dialogs, QWidget* parent = nullptr);
  ~DeconvolutionTab() override;

  // The peaks and the fit drawn on them, as one step of the history keeps
  // them: undo after a fit brings back the peaks and fit before it, redo
  // the fit itself.
  struct Snapshot {
    std::vector<double> peaksK;
    std::vector<int> colours;
    std::optional<tsc::analysis::fit::FitResult> fit;
    std::vector<int> fitColours;
    double fitRateKPerS = 1.0;
    QString summary;
    QString status;
    bool automatic = false;
    std::optional<tsc::analysis::fit::MonteCarloResult> monteCarlo;
  };

  // A new curve: peaks, fit, results and status are cleared, the rate and
  // its unit taken from the file when it names them, cleared otherwise.
  // path: the file it came from, kept in a saved analysis; empty for a run.
  // sha256: that file's, as read (worked out when saving where not given).
  void SetCurve(const tsc::analysis::MeasuredCurve& curve, const QString& name,
                const QString& path = QString(), const QString& sha256 = QString());

  // The analysis as a small JSON file: the curve's path and SHA-256 (or its
  // points, for a run), the choices, the peaks and the results. Opening it
  // restores the window and fits again, which gives the same numbers.
  QByteArray AnalysisJson() const;
  // Reads the curve file off the window's thread; it replaces the curve
  // shown when it arrives, and a file that cannot be read leaves that as it
  // was, with its box given to messageOwner (the window when null). A fit
  // or search still running is cancelled; a read still running is
  // superseded.
  void OpenCurveFile(const QString& path, QWidget* messageOwner = nullptr);
  // The same for a saved analysis, from its file or from its bytes; one
  // that cannot be used gives a message and leaves the window as it was.
  void OpenAnalysisFile(const QString& path);
  void OpenAnalysisJson(const QByteArray& json, const QString& fileName);
  void SaveAnalysis();
  void OpenAnalysis();
  // Peaks placed or a fit made since the curve came or was saved: lost by
  // another curve, an analysis opened or the window closed.
  bool Unsaved() const { return unsaved_; }
  // Before such a loss: true when nothing is unsaved, or the user saved or
  // discarded it (保存 / 破棄); false for キャンセル or a save not made.
  bool ConfirmDiscard();
  // A fit or search under way stops, as the cancel button stops it; a read
  // goes on.
  void StopWork();
  void SaveResults();
  // The report on one or more pages of a PDF file.
  void Print();
  // The report as Print writes it: what the window shows, rounded as shown.
  Report BuildReport() const;

  // Peaks by their start temperatures, kept in ascending order.
  const std::vector<double>& startPeaks() const { return startPeaks_; }
  // The peaks are where a fit without placed peaks put them, unchanged
  // since: a saved analysis reopens by fitting that way again.
  bool automaticPeaks() const { return automaticPeaks_; }
  // Each peak's colour number, beside startPeaks(); a peak keeps its colour
  // while others come and go.
  const std::vector<int>& peakColours() const { return colours_; }
  void AddPeak(double temperatureK);
  // Removes the peak nearest to temperatureK if it lies within toleranceK.
  void RemovePeakNear(double temperatureK, double toleranceK);
  // The start of peak `index` to temperatureK (a dragged marker), one step
  // to undo; outside the curve nothing changes.
  void MovePeak(int index, double temperatureK);
  // Parameters the next fit holds, set by the table's check boxes.
  const std::vector<tsc::analysis::fit::FixedParameter>& fixedParameters() const {
    return fixed_;
  }
  // The fit as drawn, its s for the rate now in the field (none without).
  std::optional<tsc::analysis::fit::FitResult> CurrentFit() const;
  // The Monte Carlo intervals of CurrentFit(), s for the rate in the field
  // (none without a rate); nothing without intervals.
  std::optional<tsc::analysis::fit::MonteCarloResult> CurrentMonteCarlo() const;
  bool Busy() const;
  bool Reading() const { return reader_->running(); }
  // Tests put a fake in the place of the library's search or fit.
  void UsePeakFinder(MarkerSearchRunner::FindFunction find);
  void UseFitFunction(FitRunner::FitFunction fit);
  void UseCurveReadFunction(CurveReadFunction read);

  // Controls by role.
  QLabel* curveLabel = nullptr;
  CurvePlot* plot = nullptr;
  PeakTable* peakTable = nullptr;
  QLabel* chartHint = nullptr;
  QComboBox* orderChoice = nullptr;
  QComboBox* backgroundChoice = nullptr;
  QLineEdit* rangeLowEdit = nullptr;
  QLineEdit* rangeHighEdit = nullptr;
  QLineEdit* heatingRateEdit = nullptr;
  QComboBox* rateUnitChoice = nullptr;
  // The electrode area in mm² (tsc-cli fit --area): the fit adds each
  // peak's charge and trap density; needs the current's unit and the rate.
  QLineEdit* areaEdit = nullptr;
  // The most peaks the search places, and the count a fit without peaks
  // placed takes (as tsc-cli fit --peaks N); 0 shows 自動 (--peaks auto).
  QSpinBox* peakCountSpin = nullptr;
  QCheckBox* invertSignCheck = nullptr;
  // The physical constants of every method: CODATA 2018 or the calculator's
  // own (tsc-cli --constants classic), which a curve from the calculator
  // takes by default, so its E comes back as typed.
  QComboBox* constantsChoice = nullptr;
  // Weights (none, Poisson), loss (least squares, Huber, Cauchy) and the
  // number of starts, as tsc-cli fit --weights, --loss and --starts.
  QComboBox* weightingChoice = nullptr;
  QComboBox* lossChoice = nullptr;
  QSpinBox* startsSpin = nullptr;
  // Monte Carlo replicas after the fit (tsc-cli fit --uncertainty mc:N);
  // 0: none. The 95 % intervals go to the results and the report.
  QSpinBox* monteCarloSpin = nullptr;
  // The file's temperatures in °C (tsc-cli --celsius); a header that names
  // its unit is read as it says. Changing it reads the file again.
  QCheckBox* celsiusCheck = nullptr;
  // The intensity on a logarithmic axis; a view only, kept in a saved analysis.
  QCheckBox* logScaleCheck = nullptr;
  QLineEdit* riseLowEdit = nullptr;
  QLineEdit* riseHighEdit = nullptr;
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
  QPushButton* saveResultsButton = nullptr;
  QPushButton* saveAnalysisButton = nullptr;
  QPushButton* openAnalysisButton = nullptr;
  QPushButton* printButton = nullptr;
  // Adding, removing and moving peaks, undone with Ctrl+Z, redone with Ctrl+Y.
  QUndoStack* peakHistory = nullptr;
  QSpinBox* pngWidthSpin = nullptr;
  QSpinBox* pngHeightSpin = nullptr;
  QProgressBar* busyBar = nullptr;
  QLabel* statusLabel = nullptr;
  QPlainTextEdit* resultPanel = nullptr;
  QWidget* chartArea = nullptr;  // what the picture exports show

  // The export dialogs' settings and memory.
  FileDialogState csvDialog, pngDialog, svgDialog, analysisDialog, resultsDialog, pdfDialog;

 signals:
  // A fit has been drawn (or refused, failed or cancelled): the window is idle.
  void FitDone();
  // A marker search has ended (found, found nothing, or cancelled).
  void SearchDone();
  // A read has ended (shown, refused or cancelled); not one superseded.
  void ReadDone();
  // A read has begun (it supersedes one under way), or has been refused,
  // just before ReadDone, its box shown.
  void ReadStarted();
  void ReadRefused();

 private:
  void BuildLayout();
  // BuildLayout's parts (deconvolution_layout.cpp).
  QWidget* BuildChartSide();
  QWidget* BuildChoices();
  QLayout* BuildStatusRow();
  QLayout* BuildExports();
  void Bind();
  // searchOnly: the automatic count's fit, for F4 under 自動: its peaks
  // become the markers, so F4 and F5 give the same count.
  void StartFit(bool searchOnly = false);
  void Cancel();
  void ShowFit(const tsc::analysis::fit::FitResult& result);
  void FindPeaks();
  void ShowFoundPeaks(const std::vector<double>& temperaturesK, bool ok);
  // Before a read: the work on the old curve stops, the window shows it reads.
  void StartReading(const QString& what, QWidget* messageOwner);
  // OpenCurveFile without the question.
  void ReadCurveFile(const QString& path, QWidget* messageOwner);
  void ShowReadCurve(const std::vector<CurveLoad>& loads);
  void RestoreAnalysis(const AnalysisLoad& load);
  void ShowReadFailure(const LoadFailure& failure);
  // A method on one peak, given the range read from its fields: the lines
  // it shows, or nothing when it has told the user why not.
  using PeakMethod =
      std::function<std::optional<QStringList>(std::optional<double>, std::optional<double>)>;
  // The frame the methods share: nothing while busy, the range read first,
  // the lines shown.
  void RunOnPeak(const PeakMethod& method);
  void RunChen();
  void RunInitialRise();
  void ExportCsv();
  void ExportPicture(bool svg);
  void CopyTable();
  void EditStart(int row, const QString& text);
  void SetRangeFields(double lowK, double highK);
  void ShowSignedCurve();

  // The peaks change as a whole, as one step the user can undo; colours
  // follow their peaks.
  void SetPeaks(std::vector<double> temperaturesK, std::vector<int> colours);
  // One step to the state `after`, undone back to the state now.
  void PushStep(Snapshot after);
  Snapshot Current() const;
  // Without a step: for undo and redo themselves.
  void Restore(const Snapshot& state);
  const tsc::analysis::PhysicalConstants& Constants() const;
  int FreeColour() const;
  // Peaks or choices changed: the fit no longer belongs to them.
  void DropFit();
  void Refresh();
  void SetBusy(bool busy, const char* what = nullptr);
  void ShowResults();
  void Message(const QString& text);
  // The range as "300 – 500 K", or the whole curve.
  QString RangeText(std::optional<double> lowK, std::optional<double> highK) const;
  bool NegativeCurve() const;

  // Field values; a field that is not a number shows a message and gives
  // false.
  bool ReadRange(std::optional<double>& lowK, std::optional<double>& highK);
  bool ReadRate(std::optional<double>& kPerS);
  // The model, the background and the loss the choices hold.
  tsc::analysis::fit::PeakOrder ChosenOrder() const;
  tsc::analysis::fit::BackgroundKind ChosenBackground() const;
  tsc::analysis::fit::LossKind ChosenLoss() const;
  // The rate field's number in K/s, in the unit chosen beside it.
  double RateKPerS(double fieldValue) const;
  // The rate as shown: nothing when the field is not a positive number.
  std::optional<double> FieldRateKPerS() const;
  bool ReadPair(QLineEdit* lowEdit, QLineEdit* highEdit, const char* label,
                std::optional<double>& lowK, std::optional<double>& highK);

  Dialogs& dialogs_;
  FitRunner* runner_;
  MarkerSearchRunner* searcher_;
  CurveReader* reader_;
  // Where the running read's boxes go, and the status it covers.
  QPointer<QWidget> readOwner_;
  QString statusBeforeRead_;
  tsc::analysis::MeasuredCurve curve_;  // as read
  std::optional<int> curveRecord_;      // the record, when an instrument's file gave the curve
  std::vector<double> signal_;           // as analysed: the sign maybe turned
  QString curveName_;
  QString curvePath_;
  QString curveSha256_;
  std::vector<double> startPeaks_;
  std::vector<int> colours_;
  std::optional<tsc::analysis::fit::FitResult> fit_;
  std::optional<tsc::analysis::fit::MonteCarloResult> monteCarlo_;  // of fit_
  std::vector<int> fitColours_;
  // The rate the fit computed s for; s scales with the rate, so another
  // rate needs no new fit.
  double fitRateKPerS_ = 1.0;
  // What the running fit started from, and the range the search looks in.
  double pendingRateKPerS_ = 1.0;
  bool pendingAutomatic_ = false;
  bool pendingSearchOnly_ = false;
  bool automaticPeaks_ = false;
  std::vector<int> pendingColours_;
  QString searchRange_;
  QString fitSummary_;
  QStringList methodLines_;
  bool unsaved_ = false;
  std::vector<tsc::analysis::fit::FixedParameter> fixed_;
  void ToggleFixed(int row, int column, bool fixed);
  void EditFixed(int row, int column, const QString& text);
  // The fit that restores a saved analysis: what it gives is saved already.
  bool restoring_ = false;
};

}  // namespace tsc::ui::analysis
