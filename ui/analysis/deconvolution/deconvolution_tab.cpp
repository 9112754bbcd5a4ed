// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/deconvolution/deconvolution_tab.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string_view>
#include <variant>

#include "analysis/files/curve_file.h"
#include "analysis/fit/fit_bounds.h"
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/fit_doubts.h"
#include "analysis/fit/start_values.h"
#include "analysis/methods/peak_curve.h"
#include "analysis/fit/components_csv.h"
#include "analysis/common/tm_order.h"
#include "analysis/common/value_text.h"
#include "core/number_text.h"
#include "core/units.h"
#include "text/analysis_ui_texts.h"
#include "text/analysis_window_texts.h"
#include "text/fit_texts.h"
#include "ui/analysis/chart_export.h"
#include "ui/analysis/curve_plot.h"
#include "ui/analysis/deconvolution/peak_methods.h"
#include "ui/analysis/deconvolution/peak_table.h"
#include "ui/analysis/results_file.h"
#include "ui/analysis/window_text.h"
#include "ui/command_guard.h"
#include "ui/utf8_text.h"

namespace tsc::ui::analysis {

using tsc::analysis::ValueText;

namespace fit = tsc::analysis::fit;

namespace {


// Goes through the same ValueText and Separator() as the range fields, so a number in the result
// panel reads as it would in a field.
QString ValueString(double value, int digits = 5) {
  return QString::fromStdString(ValueText(value, Separator(), digits));
}

// One change of the peaks or of the fit drawn on them: the states before
// and after.
class StateStep : public QUndoCommand {
 public:
  using Snapshot = DeconvolutionTab::Snapshot;
  using Apply = std::function<void(const Snapshot&)>;
  // Both states are whole copies, not differences, so a step can be undone or redone without
  // knowing what kind of change it was.
  StateStep(Apply apply, Snapshot before, Snapshot after)
      : apply_(std::move(apply)), before_(std::move(before)), after_(std::move(after)) {}
  void undo() override { apply_(before_); }
  // Runs once straight from the push as well, so the same call makes a change the first time and
  // repeats it after an undo.
  void redo() override { apply_(after_); }

 private:
  // Made in PushStep, where it captures the tab. The undo stack that owns the steps is the tab's
  // child, so no step outlives the tab it calls.
  Apply apply_;
  Snapshot before_;
  Snapshot after_;
};

}  // namespace

// The three runners are children of the tab, which deletes them with itself. The order in the body
// matters: the undo stack and the widgets have to exist before Bind connects them, and SetBusy
// touches nearly every widget.
DeconvolutionTab::DeconvolutionTab(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      dialogs_(dialogs),
      runner_(new FitRunner(fit::FitCurve, this)),
      searcher_(new MarkerSearchRunner(fit::FindPeakTemperatures, this)),
      reader_(new CurveReader(this)) {
  for (FileDialogState* state : {&csvDialog, &pngDialog, &svgDialog}) state->filterIndex = 1;
  csvDialog.filter = FromUtf8(text::kCsvFilter);
  csvDialog.defaultExt = QStringLiteral("csv");
  pngDialog.filter = FromUtf8(text::kPngFilter);
  pngDialog.defaultExt = QStringLiteral("png");
  svgDialog.filter = FromUtf8(text::kSvgFilter);
  svgDialog.defaultExt = QStringLiteral("svg");
  analysisDialog.filter = FromUtf8(text::kAnalysisFilter);
  analysisDialog.filterIndex = 1;
  analysisDialog.defaultExt = QStringLiteral("json");
  resultsDialog.filter = FromUtf8(text::kResultsFilter);
  resultsDialog.filterIndex = 1;
  resultsDialog.defaultExt = QStringLiteral("csv");
  pdfDialog.filter = FromUtf8(text::kPdfFilter);
  pdfDialog.filterIndex = 1;
  pdfDialog.defaultExt = QStringLiteral("pdf");
  // Made before Bind, which asks it for the undo and redo actions.
  peakHistory = new QUndoStack(this);
  BuildLayout();
  Bind();
  // Brings the controls to their idle state: the bar hidden, Cancel disabled, the rest enabled.
  SetBusy(false);
}

DeconvolutionTab::~DeconvolutionTab() = default;

// The runner itself stays and just gets another function, so the connection Bind made to it still
// holds.
void DeconvolutionTab::UsePeakFinder(MarkerSearchRunner::FindFunction find) {
  searcher_->SetFindFunction(std::move(find));
}

// Here the runner is replaced, and its connections go with it. Finished is the one signal of it
// that Bind connects, so it is connected again here; without that a finished fit would never reach
// ShowFit and the controls would stay disabled.
void DeconvolutionTab::UseFitFunction(FitRunner::FitFunction fitFunction) {
  delete runner_;
  runner_ = new FitRunner(std::move(fitFunction), this);
  connect(runner_, &FitRunner::Finished, this, &DeconvolutionTab::ShowFit);
}

void DeconvolutionTab::UseCurveReadFunction(CurveReadFunction read) {
  reader_->SetReadFunction(std::move(read));
}

// Run once, from the constructor, after BuildLayout. A second run would double the connections, so
// that one click on the chart would try to add its peak twice.
void DeconvolutionTab::Bind() {
  plot::Plot* view = plot->main();
  // The chart is not among the widgets SetBusy disables, so its handlers ask Busy themselves. A
  // peak added during a fit would push a step, and applying a step cancels the fit.
  connect(view, &plot::Plot::Clicked, this, [this](double t) {
    if (!Busy()) AddPeak(t);
  });
  connect(view, &plot::Plot::RightClicked, this, [this](double t, double tolerance) {
    if (!Busy()) RemovePeakNear(t, tolerance);
  });
  // The user has already dragged the marker by the time this arrives. Ignoring the drop would
  // leave it in the wrong place, so Refresh draws it again from the stored state.
  connect(plot, &CurvePlot::MarkerDropped, this, [this](int index, double t) {
    if (Busy()) {
      Refresh();
      return;
    }
    MovePeak(index, t);
  });
  connect(view, &plot::Plot::RangeMarked, this, [this](double low, double high) {
    if (!Busy()) SetRangeFields(low, high);
  });
  connect(findPeaksButton, &QPushButton::clicked, this, &DeconvolutionTab::FindPeaks);
  // Clearing goes through SetPeaks, so it can be undone; with no peaks placed it leaves no step
  // behind.
  connect(clearPeaksButton, &QPushButton::clicked, this, [this] { SetPeaks({}, {}); });
  // The signal's checked flag arrives as StartFit's searchOnly. The button is not checkable, so
  // the flag is false and a click runs a full fit; a checkable button would turn some clicks into
  // mere searches.
  connect(fitButton, &QPushButton::clicked, this, &DeconvolutionTab::StartFit);
  connect(cancelButton, &QPushButton::clicked, this, &DeconvolutionTab::Cancel);
  connect(chenButton, &QPushButton::clicked, this, &DeconvolutionTab::RunChen);
  connect(initialRiseButton, &QPushButton::clicked, this, &DeconvolutionTab::RunInitialRise);
  connect(exportCsvButton, &QPushButton::clicked, this, &DeconvolutionTab::ExportCsv);
  connect(exportPngButton, &QPushButton::clicked, this, [this] { ExportPicture(false); });
  connect(exportSvgButton, &QPushButton::clicked, this, [this] { ExportPicture(true); });
  connect(copyTableButton, &QPushButton::clicked, this, &DeconvolutionTab::CopyTable);
  connect(saveResultsButton, &QPushButton::clicked, this, &DeconvolutionTab::SaveResults);
  connect(saveAnalysisButton, &QPushButton::clicked, this, &DeconvolutionTab::SaveAnalysis);
  connect(openAnalysisButton, &QPushButton::clicked, this, &DeconvolutionTab::OpenAnalysis);
  connect(printButton, &QPushButton::clicked, this, &DeconvolutionTab::Print);
  // Queued: the edit rebuilds the table, which must not happen inside its
  // own change signal.
  connect(peakTable, &PeakTable::StartEdited, this, &DeconvolutionTab::EditStart,
          Qt::QueuedConnection);
  connect(peakTable, &PeakTable::FixToggled, this, &DeconvolutionTab::ToggleFixed,
          Qt::QueuedConnection);
  connect(peakTable, &PeakTable::FixEdited, this, &DeconvolutionTab::EditFixed,
          Qt::QueuedConnection);
  connect(runner_, &FitRunner::Finished, this, &DeconvolutionTab::ShowFit);
  connect(searcher_, &MarkerSearchRunner::Finished, this, &DeconvolutionTab::ShowFoundPeaks);
  connect(reader_, &CurveReader::CurvesRead, this, &DeconvolutionTab::ShowReadCurve);
  connect(reader_, &CurveReader::AnalysisRead, this, &DeconvolutionTab::RestoreAnalysis);
  connect(reader_, &CurveReader::ReadFailed, this, &DeconvolutionTab::ShowReadFailure);
  // A fit belongs to its choices and range: changing one drops it.
  for (QComboBox* box : {orderChoice, backgroundChoice, constantsChoice, weightingChoice, lossChoice})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { DropFit(); });
  // textEdited reports typing but not setText, so filling the field from code does not drop a fit.
  // Code that sets such a field and wants the fit gone has to call DropFit itself.
  connect(areaEdit, &QLineEdit::textEdited, this, [this] { DropFit(); });
  for (QLineEdit* edit : {rangeLowEdit, rangeHighEdit})
    connect(edit, &QLineEdit::textEdited, this, [this] {
      DropFit();
      plot->SetRange(FieldTemperatureK(rangeLowEdit->text()),
                     FieldTemperatureK(rangeHighEdit->text()));
    });
  // s is the rate times a function of E, Tm and b: a new rate needs no new fit.
  connect(heatingRateEdit, &QLineEdit::textChanged, this, [this] { Refresh(); });
  // The same number in the other unit is another rate: 60 is 1 K/s when read as K/min and 60 K/s
  // otherwise. Refresh rescales s, charge and trap density from the stored fit.
  connect(rateUnitChoice, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
  QAction* undo = peakHistory->createUndoAction(this);
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  QAction* redo = peakHistory->createRedoAction(this);
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y),
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  // The actions stand in no menu here. Adding them to the tab is what makes their shortcuts work,
  // and the window context lets them act while the focus is on another widget of the window.
  for (QAction* action : {undo, redo}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
  // The number of starts and of Monte Carlo replicas are settings of the fit as well, so a result
  // made with other numbers is dropped.
  connect(startsSpin, &QSpinBox::valueChanged, this, [this] { DropFit(); });
  connect(monteCarloSpin, &QSpinBox::valueChanged, this, [this] { DropFit(); });
  // The scale changes the drawing and not the numbers, so this one goes straight to the plot and
  // keeps the fit.
  connect(logScaleCheck, &QCheckBox::toggled, plot, &CurvePlot::SetLogScale);
  // The file's temperatures read the other way: the file again.
  connect(celsiusCheck, &QCheckBox::toggled, this, [this](bool checked) {
    // A curve without a path cannot be read again.
    if (curvePath_.isEmpty() || Busy()) return;
    if (!ConfirmDiscard()) {
      // Without the blocker, setting the box back would emit toggled again and run this handler,
      // with its question, a second time.
      const QSignalBlocker block(celsiusCheck);
      celsiusCheck->setChecked(!checked);
      return;
    }
    ReadCurveFile(curvePath_, nullptr);
  });
  connect(invertSignCheck, &QCheckBox::toggled, this, [this] {
    // Rebuilds signal_ with the new sign first, as NegativeCurve in the next line judges signal_
    // and not the curve as it was read.
    ShowSignedCurve();
    statusLabel->setText(NegativeCurve() ? FromUtf8(text::kNegativeCurve) : QString());
  });
}

// Puts another curve in place of the present one and clears what belonged to the old: running
// work, ranges, held parameters, method results and, through ShowSignedCurve, peaks, fit and undo
// steps. The fields are set before ShowSignedCurve, which reads the sign box and the range fields.
void DeconvolutionTab::SetCurve(const tsc::analysis::MeasuredCurve& curve, const QString& name,
                                const QString& path, const QString& sha256) {
  // Work on the old curve is stopped before its data are replaced, so that its result is not shown
  // on the new one.
  runner_->Cancel();
  searcher_->Cancel();
  curve_ = curve;
  curveName_ = name;
  curvePath_ = path;
  curveSha256_ = sha256;
  curveRecord_.reset();
  methodLines_.clear();
  rangeLowEdit->clear();
  rangeHighEdit->clear();
  riseLowEdit->clear();
  riseHighEdit->clear();
  {
    // One refresh for the lot, below.
    const QSignalBlocker rateBlock(heatingRateEdit), unitBlock(rateUnitChoice),
        signBlock(invertSignCheck);
    if (curve.heatingRateKPerMin) {
      // The curve carries its rate in K/min, so the unit goes to index 0, the one RateKPerS
      // converts. A curve with 120 shows 120 K/min and is fitted with 2 K/s.
      heatingRateEdit->setText(
          QString::fromStdString(tsc::NumberText(*curve.heatingRateKPerMin, Separator())));
      rateUnitChoice->setCurrentIndex(0);
    } else {
      // A rate belongs to its curve; another file's would give a wrong s.
      // Its unit goes with it: a rate typed now is in K/s, as tsc-cli's --beta.
      heatingRateEdit->clear();
      rateUnitChoice->setCurrentIndex(1);
    }
    // Unticked with its signal blocked; otherwise the handler would rebuild the chart here,
    // halfway through the change.
    invertSignCheck->setChecked(false);
  }
  {
    // A curve from the calculator is analysed with its constants, so the E
    // it was made with comes back (0.8, not 0.80006); another curve with
    // CODATA 2018. A change by the user drops the fit, as any choice does.
    const QSignalBlocker constantsBlock(constantsChoice);
    constantsChoice->setCurrentIndex(curve.fromResultFile ? 1 : 0);
  }
  curveLabel->setText(Fill(text::kCurveCaption,
                           {name, QString::number(curve.temperaturesK.size())}));
  // Held parameters name their peaks by number, and those numbers mean nothing on another curve.
  fixed_.clear();
  // The runners were cancelled directly above and not through the tab's Cancel, so the controls
  // have to be enabled here.
  SetBusy(false);
  statusLabel->clear();
  ShowSignedCurve();
  unsaved_ = false;
  // Comes after the status was cleared and signal_ rebuilt; earlier, the warning would judge the
  // old curve or be wiped at once.
  if (NegativeCurve()) statusLabel->setText(FromUtf8(text::kNegativeCurve));
}

// Starts the analysis of the present curve afresh. The sign is flipped in signal_, a copy, while
// curve_ keeps the values as read, so ticking and unticking the box gives back exactly the same
// numbers.
void DeconvolutionTab::ShowSignedCurve() {
  signal_ = curve_.signal;
  if (invertSignCheck->isChecked())
    for (double& v : signal_) v = -v;
  std::optional<double> amperesPerUnit;
  // The factor counts units per ampere, so its inverse is the amperes in one unit: a factor of
  // 1e12 gives 1e-12. A factor of zero or less leaves the value unset and avoids the division.
  if (curve_.currentUnit && curve_.currentUnit->factor > 0)
    amperesPerUnit = 1.0 / curve_.currentUnit->factor;
  startPeaks_.clear();
  colours_.clear();
  automaticPeaks_ = false;
  // Steps belong to the curve they were made on.
  peakHistory->clear();
  // Reset directly and not through DropFit, whose Refresh would redraw before the plot has the new
  // curve.
  fit_.reset();
  fitSummary_.clear();
  plot->SetCurve(curve_.temperaturesK, signal_, amperesPerUnit);
  plot->SetRange(FieldTemperatureK(rangeLowEdit->text()),
                 FieldTemperatureK(rangeHighEdit->text()));
  // Last, because Refresh takes the unit and factor of the table's columns from the plot's scale,
  // which should be that of the curve just set.
  Refresh();
}

// Judges signal_, so the sign box counts. Both extremes start at 0, so an empty curve or one
// without negative values is never negative. With a lowest value of -5, a highest of 0.4 still
// counts as negative (5 > 4), while 0.6 does not (5 < 6). Values that are not finite are skipped.
bool DeconvolutionTab::NegativeCurve() const {
  double low = 0, high = 0;
  for (double v : signal_) {
    if (!std::isfinite(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // A negative curve with a little positive noise is still negative.
  return low < 0 && -low > 10 * high;
}

// Asks the runners themselves. SetBusy only changes the controls and stores nothing, so the two
// have to be kept in step by whoever starts or ends work.
bool DeconvolutionTab::Busy() const {
  return runner_->running() || searcher_->running() || reader_->running();
}

// Gives a copy of the fit with its rate-dependent numbers converted to the rate now in the field.
// fit_ itself stays at fitRateKPerS_, so repeated changes of the rate always convert from the
// original and rounding does not build up.
std::optional<fit::FitResult> DeconvolutionTab::CurrentFit() const {
  if (!fit_) return std::nullopt;
  fit::FitResult shown = *fit_;
  // A field that is not a number counts as no rate here; fitting says why.
  const std::optional<double> rate = FieldRateKPerS();
  for (fit::PeakFit& peak : shown.peaks) {
    // Without a rate s has no value to show, so it and its error are removed from the copy; Tm, E
    // and the other numbers stay.
    if (!rate || !peak.frequencyPerS) {
      peak.frequencyPerS.reset();
      peak.frequencySigmaPerS.reset();
      continue;
    }
    // The fit's own numbers when the rate is the fit's.
    if (*rate == fitRateKPerS_) continue;
    // s grows in proportion to the rate. A fit made at 1 K/s with s = 1e12 shows 2e12 at 2 K/s,
    // its error doubles too, and the charge is halved.
    const double ratio = *rate / fitRateKPerS_;
    *peak.frequencyPerS *= ratio;
    if (peak.frequencySigmaPerS) *peak.frequencySigmaPerS *= ratio;
    // Q = area/β: the charge goes the other way.
    if (peak.chargeC) *peak.chargeC /= ratio;
    // The trap density follows the charge, so it is divided as well.
    if (peak.trapDensityPerCm2) *peak.trapDensityPerCm2 /= ratio;
  }
  return shown;
}

// Intervals count only together with a fit, so a monteCarlo_ without fit_ is treated as absent. As
// in CurrentFit the stored result stays untouched and the copy is converted.
std::optional<fit::MonteCarloResult> DeconvolutionTab::CurrentMonteCarlo() const {
  if (!fit_ || !monteCarlo_) return std::nullopt;
  fit::MonteCarloResult shown = *monteCarlo_;
  const std::optional<double> rate = FieldRateKPerS();
  for (fit::PeakMonteCarlo& peak : shown.peaks) {
    if (!peak.frequencyPerS) continue;
    if (!rate) {
      peak.frequencyPerS.reset();
      continue;
    }
    // Median and both limits take the same factor, so the interval keeps its relative width.
    const double ratio = *rate / fitRateKPerS_;
    peak.frequencyPerS->median *= ratio;
    peak.frequencyPerS->low *= ratio;
    peak.frequencyPerS->high *= ratio;
  }
  return shown;
}

// The smallest number no placed peak uses: with colours 0 and 2 in use it is 1. The loop ends at
// the latest after one number more than there are peaks. The other peaks keep their colours when
// one is added.
int DeconvolutionTab::FreeColour() const {
  for (int c = 0;; ++c)
    if (std::find(colours_.begin(), colours_.end(), c) == colours_.end()) return c;
}

// The values are listed in the order of Snapshot's fields. A new field has to be added here and in
// Restore, or undo would lose it. The held parameters are not part of the state, so undo leaves
// them alone.
DeconvolutionTab::Snapshot DeconvolutionTab::Current() const {
  return {startPeaks_, colours_,   fit_,       fitColours_, fitRateKPerS_,
          fitSummary_, statusLabel->text(), automaticPeaks_, monteCarlo_};
}

// Serves undo, redo and the first application of each step, so it is the one place where a step
// reaches the tab.
void DeconvolutionTab::Restore(const Snapshot& state) {
  // A search or fit for the state before the step no longer applies; a
  // read goes on, as the step is not about the curve coming.
  if (runner_->running() || searcher_->running()) Cancel();
  startPeaks_ = state.peaksK;
  colours_ = state.colours;
  fit_ = state.fit;
  fitColours_ = state.fitColours;
  fitRateKPerS_ = state.fitRateKPerS;
  fitSummary_ = state.summary;
  automaticPeaks_ = state.automatic;
  monteCarlo_ = state.monteCarlo;
  // Set after a possible Cancel above, which writes its own words into the label.
  statusLabel->setText(state.status);
  // An undo also changes what would be saved, so it counts as unsaved work like any other step.
  unsaved_ = true;
  Refresh();
}

// Callers describe the new state and leave the members alone. Current() is taken before the push,
// while the old state still stands; a caller that changed the members first would make undo return
// to the new state.
void DeconvolutionTab::PushStep(Snapshot after) {
  // The stack applies the step at once (redo).
  peakHistory->push(new StateStep([this](const Snapshot& state) { Restore(state); }, Current(),
                                  std::move(after)));
}

// Every change of the placed peaks comes through here: adding, removing, moving, typing, clearing
// and the results of a search. Setting what is already there makes no step, so undo never seems to
// do nothing.
void DeconvolutionTab::SetPeaks(std::vector<double> temperaturesK, std::vector<int> colours) {
  if (temperaturesK == startPeaks_ && colours == colours_) return;
  // Sort the pairs together, so each colour stays with its peak; the fit
  // belonged to the peaks before.
  const std::vector<std::size_t> order = tsc::analysis::OrderByTm(temperaturesK);
  // A fresh snapshot holds no fit, intervals or summary, which is how the old fit disappears when
  // the step is applied.
  Snapshot after;
  for (std::size_t i : order) {
    after.peaksK.push_back(temperaturesK[i]);
    // Peaks at 450 and 380 with colours 0 and 1 become 380 and 450 with colours 1 and 0. A peak
    // beyond the end of the colour list gets colour 0.
    after.colours.push_back(i < colours.size() ? colours[i] : 0);
  }
  after.status = statusLabel->text();
  PushStep(std::move(after));
}

// Both ends of the curve are allowed. The front and back of the temperatures serve as its limits,
// which relies on their rising order.
void DeconvolutionTab::AddPeak(double temperatureK) {
  if (curve_.temperaturesK.empty() || !std::isfinite(temperatureK)) return;
  if (temperatureK < curve_.temperaturesK.front() || temperatureK > curve_.temperaturesK.back())
    return;
  // Refused with a message before anything changes, so a click at the limit leaves no step.
  if (static_cast<int>(startPeaks_.size()) >= fit::kMaxPeaks) {
    Message(Fill(text::kTooManyPeaks, {QString::number(fit::kMaxPeaks)}));
    return;
  }
  std::vector<double> peaks = startPeaks_;
  std::vector<int> colours = colours_;
  peaks.push_back(temperatureK);
  // Chosen while colours_ still describes the peaks before the addition.
  colours.push_back(FreeColour());
  SetPeaks(std::move(peaks), std::move(colours));
}

// Takes the nearest peak whose distance is at most the tolerance. With peaks at 400 and 420 and a
// tolerance of 15, a click at 412 removes the second (12 against 8). At equal distances, as at
// 410, the later one goes.
void DeconvolutionTab::RemovePeakNear(double temperatureK, double toleranceK) {
  // A fitted peak is hit where it is drawn; a start where its marker is.
  int best = -1;
  double bestDistance = toleranceK;
  for (std::size_t i = 0; i < startPeaks_.size(); ++i) {
    double at = startPeaks_[i];
    if (fit_ && i < fit_->peaks.size()) at = fit_->peaks[i].tmK;
    const double distance = std::fabs(at - temperatureK);
    if (distance <= bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  // No peak within the tolerance: a right click on an empty part of the chart does nothing.
  if (best < 0) return;
  std::vector<double> peaks = startPeaks_;
  std::vector<int> colours = colours_;
  // Both lists lose the same index, as position alone ties a colour to its peak.
  peaks.erase(peaks.begin() + best);
  colours.erase(colours.begin() + best);
  SetPeaks(std::move(peaks), std::move(colours));
}

void DeconvolutionTab::MovePeak(int index, double temperatureK) {
  // A negative index becomes a huge number in this cast and fails the size check below, so it
  // needs no check of its own.
  const auto i = static_cast<std::size_t>(index);
  // Outside the curve the marker goes back where it was.
  if (i >= startPeaks_.size() || curve_.temperaturesK.size() < 2 || !std::isfinite(temperatureK) ||
      temperatureK < curve_.temperaturesK.front() || temperatureK > curve_.temperaturesK.back()) {
    Refresh();
    return;
  }
  std::vector<double> peaks = startPeaks_;
  peaks[i] = temperatureK;
  // SetPeaks sorts again. A peak dragged past its neighbour therefore changes its row and keeps
  // its colour.
  SetPeaks(std::move(peaks), colours_);
}

// Arrives through a queued connection, so the table may have changed since the edit; hence the
// check of the row. A text that is no number gets a message, while a number outside the curve is
// put back silently.
void DeconvolutionTab::EditStart(int row, const QString& text) {
  const auto r = static_cast<std::size_t>(row);
  const std::optional<double> value = FieldTemperatureK(text);
  if (r < startPeaks_.size() && value && curve_.temperaturesK.size() > 1 &&
      *value >= curve_.temperaturesK.front() && *value <= curve_.temperaturesK.back()) {
    std::vector<double> peaks = startPeaks_;
    peaks[r] = *value;
    SetPeaks(std::move(peaks), colours_);
    return;
  }
  if (!value) Message(Fill(text::kBadNumberField, {FromUtf8(text::kColumnStartTm), text}));
  // Put back what the row held.
  Refresh();
}

// Ticks or unticks the holding of one parameter of one fitted peak for the next fit. It needs a
// fit, as the held value is first taken from there. The present fit stays on screen.
void DeconvolutionTab::ToggleFixed(int row, int column, bool fixed) {
  const auto r = static_cast<std::size_t>(row);
  if (!fit_ || r >= fit_->peaks.size()) return;
  const std::string name = PeakTable::ParameterOf(column, fit_->order);
  // An empty name marks a column without a parameter that can be held under this order.
  if (name.empty()) return;
  // Held parameters count peaks from 1 while the table counts rows from 0, so row 1 is peak 2.
  const int peak = row + 1;
  // The old entry goes first in either case. Unticking is then already done, and ticking twice
  // cannot leave two entries for the same parameter.
  std::erase_if(fixed_, [&](const fit::FixedParameter& f) { return f.name == name && f.peak == peak; });
  if (fixed) {
    // Held where the fit put it, in the curve's own unit, until one is typed.
    const fit::PeakFit& fitted = fit_->peaks[r];
    // Any column other than Tm, Im and energy takes the model's own parameter, or the kinetic
    // order where the fit has none.
    const double value = column == PeakTable::kTm       ? fitted.tmK
                         : column == PeakTable::kIm     ? fitted.im
                         : column == PeakTable::kEnergy ? fitted.energyEv
                                                        : fitted.modelParameter.value_or(fitted.order);
    fixed_.push_back({name, peak, value});
  }
  unsaved_ = true;
  Refresh();
}

// Changes the value of an entry that is already held and never adds one; a parameter that is not
// held matches nothing and the table is redrawn as it was.
void DeconvolutionTab::EditFixed(int row, int column, const QString& text) {
  const std::optional<double> value = FieldNumber(text);
  if (!value || !std::isfinite(*value)) {
    Message(Fill(text::kBadFixedValue, {text}));
    Refresh();
    return;
  }
  const std::string name = fit_ ? PeakTable::ParameterOf(column, fit_->order) : std::string();
  // Im is stored in the curve's own unit and not the displayed one: 2.5 typed at a scale factor of
  // 1000 is kept as 0.0025. The other parameters are stored as typed.
  for (fit::FixedParameter& f : fixed_)
    if (f.name == name && f.peak == row + 1)
      // Im is typed as shown, in the table's scale.
      f.value = column == PeakTable::kIm ? *value / plot->scale().factor : *value;
  unsaved_ = true;
  Refresh();
}

// setText does not emit textEdited, so the handler for typed ranges stays silent and its two
// steps, marking the range and dropping the fit, are done here. A fit later reads the fields, so
// it uses the values as rounded in their text.
void DeconvolutionTab::SetRangeFields(double lowK, double highK) {
  rangeLowEdit->setText(QString::fromStdString(ValueText(lowK, Separator(), 5)));
  rangeHighEdit->setText(QString::fromStdString(ValueText(highK, Separator(), 5)));
  plot->SetRange(lowK, highK);
  DropFit();
}

// Removes the result and keeps the placed peaks, the held parameters and the undo steps. It pushes
// no step of its own.
void DeconvolutionTab::DropFit() {
  fit_.reset();
  monteCarlo_.reset();
  fitSummary_.clear();
  Refresh();
}

// Draws chart, table and result panel from the members without changing them. That is why a
// handler that refuses an edit just calls it: whatever the user dragged or typed is replaced by
// the stored state.
void DeconvolutionTab::Refresh() {
  const std::optional<fit::FitResult> shown = CurrentFit();
  if (shown) {
    plot->SetFit(shown->curves, fitColours_);
    // The markers move to where the fit put the peaks.
    std::vector<double> fitted;
    for (const fit::PeakFit& peak : shown->peaks) fitted.push_back(peak.tmK);
    plot->SetPeakMarkers(fitted, fitColours_);
  } else {
    // Without a fit the markers show the starts in their own colours; fitColours_ may still hold
    // those of an earlier fit and is not used here.
    plot->ClearFit();
    plot->SetPeakMarkers(startPeaks_, colours_);
  }
  peakTable->SetFixed(fixed_);
  // This copy and the one of the fit live until the end of this call. The table gets plain
  // pointers to them and must not keep them.
  const std::optional<fit::MonteCarloResult> intervals = CurrentMonteCarlo();
  peakTable->Show(startPeaks_, shown ? &*shown : nullptr,
                  QString::fromStdString(plot->scale().unitText), plot->scale().factor,
                  shown ? fitColours_ : colours_, intervals ? &*intervals : nullptr);
  ShowResults();
}

// Builds the whole text anew each time, so nothing here depends on what the panel showed before.
// Results of the peak methods come last and remain when the fit is dropped.
void DeconvolutionTab::ShowResults() {
  QStringList lines;
  if (!fitSummary_.isEmpty()) lines << fitSummary_;
  if (fit_ && !FieldRateKPerS())
    lines << FromUtf8(text::kNeedRateForS);
  // The Monte Carlo intervals of the fit shown (s for the rate in the field).
  if (fit_ && monteCarlo_) {
    // Works on the stored intervals and not on CurrentMonteCarlo, so s is converted once, here.
    // The 1.0 for a missing rate is never shown, as the line for s is then left out below.
    const double ratio = FieldRateKPerS() ? *FieldRateKPerS() / fitRateKPerS_ : 1.0;
    // An empty peak list means the replicas gave no intervals, and the panel says so in place of a
    // heading with nothing under it.
    if (monteCarlo_->peaks.empty()) {
      lines << FromUtf8(text::kMonteCarloTooFew);
    } else {
      lines << Fill(text::kMonteCarloHeading, {QString::number(monteCarlo_->tried),
                                               QString::number(monteCarlo_->usable)});
      // Writes name, median and limits, as in "E 0.8 [0.79, 0.81] eV". The unit brings its own
      // leading space, so b, which has none, ends at the bracket.
      const auto interval = [](const char* name, const fit::McInterval& mc, double scale,
                               const char* unit) {
        return QStringLiteral("%1 %2 [%3, %4]%5")
            .arg(QString::fromUtf8(name), ValueString(mc.median * scale), ValueString(mc.low * scale),
                 ValueString(mc.high * scale), QString::fromUtf8(unit));
      };
      for (std::size_t i = 0; i < monteCarlo_->peaks.size(); ++i) {
        const fit::PeakMonteCarlo& mc = monteCarlo_->peaks[i];
        QStringList parts;
        if (mc.tmK) parts << interval("Tm", *mc.tmK, 1.0, " K");
        if (mc.energyEv) parts << interval("E", *mc.energyEv, 1.0, " eV");
        if (mc.order) parts << interval("b", *mc.order, 1.0, "");
        if (mc.frequencyPerS && FieldRateKPerS())
          parts << interval("s", *mc.frequencyPerS, ratio, " 1/s");
        lines << Fill(text::kMonteCarloPeak, {QString::number(i + 1), parts.join(QStringLiteral("、"))});
      }
    }
    for (const std::string& warning : monteCarlo_->warnings)
      lines << FromUtf8(text::kFitWarningPrefix) + FromUtf8(warning);
  }
  // What the next fit holds, seen whether or not the table shows its boxes.
  if (!fixed_.empty()) {
    // Each held value reads as name@peak = value, with the peak counted from 1. Eight digits and
    // not the usual five show closer to what the next fit will really use.
    QStringList held;
    for (const fit::FixedParameter& f : fixed_)
      held << QStringLiteral("%1@%2 = %3")
                  .arg(FromUtf8(f.name), QString::number(f.peak), ValueString(f.value, 8));
    lines << Fill(text::kFixedLine, {held.join(QStringLiteral(", "))});
  }
  // Charge and trap density for the rate now in the field, as s.
  if (const std::optional<fit::FitResult> shown = CurrentFit(); shown && FieldRateKPerS())
    for (std::size_t i = 0; i < shown->peaks.size(); ++i)
      if (shown->peaks[i].chargeC && shown->peaks[i].trapDensityPerCm2)
        lines << Fill(text::kChargeLine,
                      {QString::number(i + 1), ValueString(*shown->peaks[i].chargeC, 4),
                       ValueString(*shown->peaks[i].trapDensityPerCm2, 4)});
  if (!methodLines_.isEmpty()) {
    // The blank line parts the fit's lines from the methods', and is left out when the methods'
    // lines stand alone.
    if (!lines.isEmpty()) lines << QString();
    lines << methodLines_;
  }
  resultPanel->setPlainText(lines.join(QLatin1Char('\n')));
}

// The chart and the logarithmic box stay usable during work, so handlers on the chart check Busy.
// A new control that starts work or changes its input belongs in this list.
void DeconvolutionTab::SetBusy(bool busy, const char* what) {
  for (QWidget* widget : std::initializer_list<QWidget*>{
           findPeaksButton, clearPeaksButton,  fitButton,          initialRiseButton,
           chenButton,      exportCsvButton,   exportPngButton,    exportSvgButton,
           copyTableButton, saveResultsButton, saveAnalysisButton, openAnalysisButton,
           printButton,     orderChoice,       backgroundChoice,   rangeLowEdit,
           rangeHighEdit,   heatingRateEdit,   rateUnitChoice,     peakCountSpin,
           peakTable,       invertSignCheck,   riseLowEdit,        riseHighEdit,
           pngWidthSpin,    pngHeightSpin,     constantsChoice,    celsiusCheck,
           weightingChoice, lossChoice,        startsSpin,         areaEdit,
           monteCarloSpin})
    widget->setEnabled(!busy);
  cancelButton->setEnabled(busy);
  busyBar->setVisible(busy);
  // The status is written when work begins and left alone when it ends; the caller that ends the
  // work sets the closing words.
  if (busy && what) statusLabel->setText(FromUtf8(what));
}

void DeconvolutionTab::Message(const QString& text) {
  dialogs_.MessageBox(window(), FromUtf8(text::kAnalysisCaption), text, BoxIcon::kWarning);
}

// Puts the range into words for messages. An open end is filled from the curve: with just 350
// given on a curve from 300 to 600 it names 350 and 600. An empty curve returns early, as it has
// no first or last point.
QString DeconvolutionTab::RangeText(std::optional<double> lowK,
                                    std::optional<double> highK) const {
  if (curve_.temperaturesK.empty()) return FromUtf8(text::kWholeCurve);
  if (!lowK && !highK) lowK = curve_.temperaturesK.front();
  return Fill(text::kRangeText, {ValueString(lowK.value_or(curve_.temperaturesK.front())),
                                 ValueString(highK.value_or(curve_.temperaturesK.back()))});
}

// An empty field, or one with just spaces, is valid and leaves its value unset. False means a
// field could not be read and the user has been told, so callers return without a message of their
// own. After false the low value may already be set and should not be used.
bool DeconvolutionTab::ReadPair(QLineEdit* lowEdit, QLineEdit* highEdit, const char* label,
                                std::optional<double>& lowK, std::optional<double>& highK) {
  lowK.reset();
  highK.reset();
  const struct {
    QLineEdit* edit;
    std::optional<double>* value;
  } fields[] = {{lowEdit, &lowK}, {highEdit, &highK}};
  for (const auto& field : fields) {
    if (field.edit->text().trimmed().isEmpty()) continue;
    *field.value = FieldTemperatureK(field.edit->text());
    if (!*field.value) {
      Message(Fill(text::kBadNumberField, {FromUtf8(label), field.edit->text()}));
      return false;
    }
  }
  return true;
}

// Passes through two checks, the text of the fields and then the range against the curve's points,
// and each shows its own message on refusal.
bool DeconvolutionTab::ReadRange(std::optional<double>& lowK, std::optional<double>& highK) {
  if (!ReadPair(rangeLowEdit, rangeHighEdit, text::kRangeLabel, lowK, highK)) return false;
  // The fit's own rule and words, for the search and the methods as well.
  if (auto refusal = fit::RangeRefusal(curve_.temperaturesK, lowK, highK)) {
    Message(FromUtf8(*refusal));
    return false;
  }
  return true;
}

// Reads the value BuildChoices stored with the item, so the order of the list may change freely.
// Loss and background below work the same way.
fit::PeakOrder DeconvolutionTab::ChosenOrder() const {
  return static_cast<fit::PeakOrder>(orderChoice->currentData().toInt());
}

fit::LossKind DeconvolutionTab::ChosenLoss() const {
  return static_cast<fit::LossKind>(lossChoice->currentData().toInt());
}

fit::BackgroundKind DeconvolutionTab::ChosenBackground() const {
  return static_cast<fit::BackgroundKind>(backgroundChoice->currentData().toInt());
}

// True with an unset rate means the field is empty, which callers may accept; false means the text
// or the rate was refused and a message shown. This is the strict reading for starting work, while
// FieldRateKPerS is the silent one for display.
bool DeconvolutionTab::ReadRate(std::optional<double>& kPerS) {
  kPerS.reset();
  if (heatingRateEdit->text().trimmed().isEmpty()) return true;
  const std::optional<double> value = FieldNumber(heatingRateEdit->text());
  if (!value) {
    Message(
        Fill(text::kBadNumberField, {FromUtf8(text::kHeatingRateLabel), heatingRateEdit->text()}));
    return false;
  }
  kPerS = RateKPerS(*value);
  if (auto refusal = fit::HeatingRateRefusal(*kPerS)) {
    Message(FromUtf8(*refusal));
    // The refused rate is cleared again, so that a caller cannot go on with it.
    kPerS.reset();
    return false;
  }
  return true;
}

// Index 0 is K/min because BuildChoices adds that unit first: 120 there gives 2 K/s. Reordering
// the two items means changing this and the indices SetCurve sets.
double DeconvolutionTab::RateKPerS(double fieldValue) const {
  return rateUnitChoice->currentIndex() == 0 ? KPerSFromKPerMin(fieldValue) : fieldValue;
}

// Called on every Refresh, thus on each key typed into the field, so it shows no message. Written
// as a negated comparison, the check also turns away a value that is not a number.
std::optional<double> DeconvolutionTab::FieldRateKPerS() const {
  const std::optional<double> value = FieldNumber(heatingRateEdit->text());
  if (!value || !(*value > 0)) return std::nullopt;
  return RateKPerS(*value);
}

// Checks the curve and the fields first, and each refusal returns before any member changes. Then
// it notes in the pending members what ShowFit will need, and hands the work to the runner. With
// searchOnly the same fit runs just to place the peaks.
void DeconvolutionTab::StartFit(bool searchOnly) {
  if (Busy() || curve_.temperaturesK.empty()) return;
  if (NegativeCurve()) {
    Message(FromUtf8(text::kNegativeCurve));
    return;
  }
  fit::FitDescription description;
  if (!ReadRange(description.rangeLowK, description.rangeHighK) ||
      !ReadRate(description.heatingRateKPerS))
    return;
  // Placed peaks are fitted as they are (tsc-cli fit --tm); without any the
  // library places the count asked for, or chooses it (--peaks N, auto).
  const bool automatic = searchOnly || startPeaks_.empty();
  // One placed peak within the range is enough to go on; the message below is for the case where
  // all lie outside.
  const bool anyInside = std::any_of(startPeaks_.begin(), startPeaks_.end(), [&](double t) {
    return tsc::analysis::WithinBounds(t, description.rangeLowK, description.rangeHighK);
  });
  if (!automatic && !anyInside) {
    Message(
        Fill(text::kNoPeaksInRange, {RangeText(description.rangeLowK, description.rangeHighK)}));
    return;
  }
  // Without a rate s is computed for 1 K/s and scaled once the rate is known.
  if (!description.heatingRateKPerS) description.heatingRateKPerS = 1.0;
  description.temperaturesK = curve_.temperaturesK;
  description.intensities = signal_;
  if (!automatic) description.startPeakTemperaturesK = startPeaks_;
  // A spin value of 0 stands for the automatic choice, which the next line passes on as a flag of
  // its own.
  if (automatic) description.peakCount = peakCountSpin->value();
  description.choosePeakCount = automatic && peakCountSpin->value() == 0;
  description.order = ChosenOrder();
  description.background = ChosenBackground();
  if (!areaEdit->text().trimmed().isEmpty()) {
    const std::optional<double> areaMm2 = FieldNumber(areaEdit->text());
    // An empty area is allowed and leaves the charge out; a typed one has to be a finite number
    // above zero.
    if (!areaMm2 || !(*areaMm2 > 0) || !std::isfinite(*areaMm2)) {
      Message(FromUtf8(text::kBadArea));
      return;
    }
    if (!curve_.currentUnit || !(curve_.currentUnit->factor > 0)) {
      Message(FromUtf8(text::kAreaNeedsUnit));
      return;
    }
    if (!description.heatingRateKPerS) {
      Message(FromUtf8(text::kAreaNeedsRate));
      return;
    }
    // The scale takes amperes per signal unit and the area in cm²: 50 mm² is passed on as 0.5.
    description.tscScale = fit::TscScale{1.0 / curve_.currentUnit->factor, *areaMm2 / 100.0};
  }
  description.fixedParameters = fixed_;
  description.weighting =
      weightingChoice->currentIndex() == 1 ? fit::Weighting::kPoisson : fit::Weighting::kNone;
  description.loss = ChosenLoss();
  description.starts = startsSpin->value();
  description.boltzmannEvPerK = Constants().BoltzmannEvPerK();
  description.elementaryChargeC = Constants().elementaryChargeC;
  // Kept because the field cannot tell it later: without a rate the fit runs at 1 K/s while the
  // field is empty. CurrentFit divides by this rate. It is read here, before the description is
  // moved away.
  pendingRateKPerS_ = *description.heatingRateKPerS;
  pendingColours_ = colours_;
  pendingAutomatic_ = automatic;
  // ShowFit and Cancel have just this flag to tell a search run by the fit runner from a real fit.
  pendingSearchOnly_ = searchOnly;
  // Copied out now, as the description is moved into the runner in the next step and must not be
  // read after that.
  const bool choose = description.choosePeakCount;
  // The previous fit stays on screen until this one ends, and after a cancel.
  runner_->Start(std::move(description), searchOnly ? 0 : monteCarloSpin->value());
  SetBusy(true, searchOnly ? text::kFindRunning : text::kFitRunning);
  if (searchOnly) return;
  // Replaces the general text set by SetBusy with one that tells how many peaks are being placed,
  // or that the count is being chosen.
  if (automatic)
    statusLabel->setText(choose ? FromUtf8(text::kFitRunningAuto)
                                : Fill(text::kFitRunningCount,
                                       {QString::number(peakCountSpin->value())}));
}

// Stops whatever runs and keeps the peaks and the fit from before. Each path emits the signal for
// the work it ended, so that whoever waits for the end hears of a cancel too.
void DeconvolutionTab::Cancel() {
  if (!Busy()) return;
  if (reader_->running()) {
    reader_->Cancel();
    SetBusy(false);
    statusLabel->setText(FromUtf8(text::kReadCancelled));
    emit ReadDone();
    return;
  }
  // A search may run in either runner: in the searcher for a fixed count, or in the fit runner for
  // the automatic one. This has to be worked out before the lines below reset the flag and stop
  // the runners.
  const bool searching = searcher_->running() || pendingSearchOnly_;
  pendingSearchOnly_ = false;
  restoring_ = false;
  runner_->Cancel();
  searcher_->Cancel();
  SetBusy(false);
  statusLabel->setText(FromUtf8(searching ? text::kFindCancelled : text::kFitCancelled));
  emit searching ? SearchDone() : FitDone();
}

// Takes each finished run of the fit runner, which ends in one of three ways: a search places
// markers, an unusable fit clears the one shown, and a usable fit becomes one undo step. Each path
// emits its signal last, when the tab already shows the outcome.
void DeconvolutionTab::ShowFit(const fit::FitResult& result) {
  SetBusy(false);
  if (pendingSearchOnly_) {
    // F4 under 自動: the count the BIC chose, its peaks as the markers.
    pendingSearchOnly_ = false;
    if (!result.Usable() || result.peaks.empty()) {
      const QString message = QString::fromStdString(result.message);
      statusLabel->setText(message);
      Message(message);
      emit SearchDone();
      return;
    }
    std::vector<double> placed;
    std::vector<int> colours;
    for (const fit::PeakFit& peak : result.peaks) {
      // The colour is the number of peaks placed so far, so it is taken before the push: 0, 1, 2
      // and so on.
      colours.push_back(static_cast<int>(placed.size()));
      placed.push_back(peak.tmK);
    }
    // Written before SetPeaks, which copies the label's text into the step, so that a redo brings
    // these words back.
    statusLabel->setText(Fill(text::kPeaksFoundByBic, {QString::number(placed.size())}));
    SetPeaks(std::move(placed), std::move(colours));
    emit SearchDone();
    return;
  }
  // One line beside the buttons; every reason in the result panel below.
  const std::vector<std::string> doubts = fit::FitDoubts(result);
  QString status = FromUtf8(fit::ShortStatusWithDoubts(result.message, doubts));
  statusLabel->setToolTip(FromUtf8(fit::StatusWithDoubts(result.message, doubts)));
  QString summary = FitSummaryLines(result, Separator()).join(QLatin1Char('\n'));
  // Not an undo step: the placed peaks stay, and the panel shows the reason in place of the fit's
  // numbers.
  if (!result.Usable()) {
    // The fit drawn before belonged to other peaks or choices: it goes.
    fit_.reset();
    monteCarlo_.reset();
    fitSummary_ = summary;
    statusLabel->setText(status);
    Refresh();
    emit FitDone();
    return;
  }
  // The new state is gathered in a snapshot and not in the members, because PushStep still needs
  // the old state from them.
  Snapshot after;
  after.automatic = pendingAutomatic_;
  if (pendingAutomatic_) {
    // The library placed the peaks: they become the markers.
    for (const fit::PeakFit& peak : result.peaks) {
      after.colours.push_back(static_cast<int>(after.peaksK.size()));
      after.peaksK.push_back(peak.tmK);
    }
    after.fitColours = after.colours;
  } else {
    after.peaksK = startPeaks_;
    after.colours = colours_;
    // The fit's peaks are sorted by Tm, as the starts were.
    after.fitColours = pendingColours_;
  }
  // Makes sure there is one colour for each fitted peak, also when the fit has another number of
  // peaks than were placed; those without one get 0.
  after.fitColours.resize(result.peaks.size(), 0);
  after.fit = result;
  after.monteCarlo = runner_->monteCarlo();
  after.fitRateKPerS = pendingRateKPerS_;
  // A peak that ended outside its points is no result, whatever the solver says.
  const auto& temperatures = result.curves.temperaturesK;
  // Looks for the first fitted peak outside the temperatures of the fit's own curves. Points from
  // 350 to 500 and a Tm of 512 give the warning, as does a Tm that is not a number. The fit is
  // still shown, with the warning as its status and at the head of the summary.
  for (std::size_t i = 0; i < result.peaks.size() && !temperatures.empty(); ++i) {
    const double tm = result.peaks[i].tmK;
    if (tm >= temperatures.front() && tm <= temperatures.back()) continue;
    status = Fill(text::kPeakOutsideData, {QString::number(i + 1), ValueString(tm)});
    summary = status + QLatin1Char('\n') + summary;
    break;
  }
  after.summary = summary;
  after.status = status;
  // The fit is one step: undo goes back to the peaks (and fit) before it.
  PushStep(std::move(after));
  // Applying the step has just marked the work as unsaved. For a fit run while restoring that is
  // taken back, so this line has to follow the push.
  if (restoring_) unsaved_ = false;
  restoring_ = false;
  emit FitDone();
}

// Takes one of two ways. A count of 0 goes to StartFit as a search, which ends in ShowFit; any
// other count goes to the searcher, which ends in ShowFoundPeaks.
void DeconvolutionTab::FindPeaks() {
  if (Busy() || curve_.temperaturesK.empty()) return;
  // 自動: the count F5 would choose, not every bump the finder sees.
  if (peakCountSpin->value() == 0) {
    StartFit(true);
    return;
  }
  std::optional<double> low, high;
  if (!ReadRange(low, high)) return;
  if (NegativeCurve()) {
    Message(FromUtf8(text::kNegativeCurve));
    return;
  }
  PeakCurve points = tsc::analysis::PointsWithinBounds(curve_.temperaturesK, signal_, low, high);
  // Kept for the message when nothing is found, so that it names the range that was searched.
  searchRange_ = RangeText(low, high);
  searcher_->Start(std::move(points.temperaturesK), std::move(points.signal));
  SetBusy(true, text::kFindRunning);
}

// Handles the end of a search with a fixed count. SearchDone is emitted on each path, also when
// the search failed or found nothing.
void DeconvolutionTab::ShowFoundPeaks(const std::vector<double>& temperaturesK, bool ok) {
  SetBusy(false);
  if (!ok) {
    statusLabel->setText(FromUtf8(text::kFindFailed));
    Message(FromUtf8(text::kFindFailed));
    emit SearchDone();
    return;
  }
  std::vector<double> found = temperaturesK;
  // 自動: every peak the finder sees.
  const int asked = peakCountSpin->value();
  const auto most = static_cast<std::size_t>(asked > 0 ? asked : fit::kMaxPeaks);
  // The cut comes before SetPeaks sorts by temperature, so the order in which the finder lists its
  // peaks decides which are kept.
  if (found.size() > most) found.resize(most);
  if (found.empty()) {
    const QString message = Fill(text::kNoPeakFound, {searchRange_});
    statusLabel->setText(message);
    Message(message);
    emit SearchDone();
    return;
  }
  std::vector<int> colours(found.size());
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<int>(i);
  SetPeaks(found, colours);
  const QString count = QString::number(found.size());
  // With 5 asked and 3 found the text names both numbers; with 5 or more found it gives the count
  // kept.
  statusLabel->setText(found.size() < most && asked > 0
                           ? Fill(text::kPeaksFoundFewer, {count, QString::number(asked),
                                                           QString::number(asked)})
                           : Fill(text::kPeaksFound, {count}));
  emit SearchDone();
}

// The common frame of the peak methods: checks that nothing runs, reads the range and shows the
// lines. A method that returns nothing has told the user why, and the lines of the last successful
// one stay.
void DeconvolutionTab::RunOnPeak(const PeakMethod& method) {
  if (Busy()) return;
  std::optional<double> low, high;
  if (!ReadRange(low, high)) return;
  std::optional<QStringList> lines = method(low, high);
  if (!lines) return;
  methodLines_ = std::move(*lines);
  ShowResults();
}

void DeconvolutionTab::RunChen() {
  RunOnPeak([this](std::optional<double> low,
                   std::optional<double> high) -> std::optional<QStringList> {
    std::optional<double> rate;
    if (!ReadRate(rate)) return std::nullopt;
    int peak = peakTable->SelectedPeak();
    // With at most one placed peak there is nothing to choose between, so no selection is needed;
    // with several the user has to select a row.
    if (peak < 0 && startPeaks_.size() <= 1) peak = 0;
    if (peak < 0) {
      Message(FromUtf8(text::kSelectPeakFirst));
      return std::nullopt;
    }
    // With a fit its peak is handed over too, and without one a null pointer, so that just the
    // measured points are used.
    const PeakCurve curve = tsc::analysis::CurveOfPeak(
        curve_.temperaturesK, signal_, fit_ ? &*fit_ : nullptr, peak, low, high);
    // The rate may still be unset here, as ReadRate accepts an empty field.
    return ChenLines(curve, peak + 1, rate, Separator(), Constants());
  });
}

void DeconvolutionTab::RunInitialRise() {
  RunOnPeak([this](std::optional<double> low,
                   std::optional<double> high) -> std::optional<QStringList> {
    // These fields limit the rise itself, apart from the range RunOnPeak has already read for the
    // whole curve.
    std::optional<double> riseLow, riseHigh;
    if (!ReadPair(riseLowEdit, riseHighEdit, text::kRiseRangeLabel, riseLow, riseHigh))
      return std::nullopt;
    // After a fit, the peak chosen as the data show it (the others and the
    // background taken away), as tsc-cli fit --initial-rise gives it; before
    // one, the measured points in the range.
    // The peak selected, or every fitted peak when none is (as tsc-cli fit
    // --initial-rise lists them); -1: the measured points.
    std::vector<int> peaks{-1};
    if (fit_) {
      const int selected = peakTable->SelectedPeak();
      peaks.clear();
      if (selected >= 0 && selected < static_cast<int>(fit_->peaks.size()))
        peaks.push_back(selected);
      else
        for (int p = 0; p < static_cast<int>(fit_->peaks.size()); ++p) peaks.push_back(p);
    }
    QStringList lines;
    // Peaks are numbered from 1 in the output, so the -1 for the measured points arrives there as
    // 0.
    for (int peak : peaks) {
      const PeakCurve curve = tsc::analysis::CurveOfPeak(
          curve_.temperaturesK, signal_, fit_ ? &*fit_ : nullptr, peak, low, high);
      // Unset when both fields are empty. With one typed, the other end comes from this peak's
      // curve, or is 0 if that curve has no points.
      std::optional<tsc::analysis::TemperatureRange> riseRange;
      if (riseLow || riseHigh)
        riseRange = tsc::analysis::TemperatureRange{
            riseLow.value_or(curve.temperaturesK.empty() ? 0 : curve.temperaturesK.front()),
            riseHigh.value_or(curve.temperaturesK.empty() ? 0 : curve.temperaturesK.back())};
      InitialRiseOutcome rise =
          InitialRiseLines(curve, riseRange, Separator(), peak + 1, Constants());
      // The points of one peak are marked; of several, none would say which.
      if (peaks.size() == 1) plot->SetUsedPoints(rise.lowK, rise.highK);
      lines << rise.lines;
    }
    // Removes marks left by an earlier run, which would otherwise seem to belong to this list of
    // peaks.
    if (peaks.size() != 1) plot->SetUsedPoints(std::nullopt, std::nullopt);
    return lines;
  });
}

// Index 1 is the classic set because BuildChoices adds it second. The fit and both peak methods
// take their constants from here, so their results can be compared.
const tsc::analysis::PhysicalConstants& DeconvolutionTab::Constants() const {
  return constantsChoice->currentIndex() == 1 ? tsc::analysis::kClassicConstants
                                              : tsc::analysis::kCodata2018;
}

void DeconvolutionTab::ExportCsv() {
  // The file holds the fit's components, so there is nothing to write before a fit; this is said
  // before the dialog asks for a name.
  if (!fit_) {
    Message(FromUtf8(text::kNoFitToExport));
    return;
  }
  if (!dialogs_.ExecuteFileDialog(window(), FileDialogKind::kSave, csvDialog)) return;
  if (!WriteFileBytes(csvDialog.fileName, fit::ComponentsCsv(*fit_)))
    Message(Fill(text::kCannotWrite, {csvDialog.fileName}));
}

void DeconvolutionTab::ExportPicture(bool svg) {
  // A reference, so that the chosen file name lands in the member for this format and the SVG and
  // PNG dialogs keep their states apart.
  FileDialogState& state = svg ? svgDialog : pngDialog;
  if (!dialogs_.ExecuteFileDialog(window(), FileDialogKind::kSave, state)) return;
  const Figure figure{curveLabel->text(), plot};
  // An SVG takes the size of the chart on screen, while a PNG has its size in pixels from the two
  // spin boxes and does not depend on the window.
  const bool ok = svg ? SaveSvg(figure, chartArea->size(), state.fileName)
                      : SavePng(figure, QSize(pngWidthSpin->value(), pngHeightSpin->value()),
                                state.fileName);
  if (!ok) Message(Fill(text::kCannotWrite, {state.fileName}));
}

void DeconvolutionTab::CopyTable() {
  QApplication::clipboard()->setText(peakTable->CopyText());
  statusLabel->setText(FromUtf8(text::kCopied));
}

}  // namespace tsc::ui::analysis
