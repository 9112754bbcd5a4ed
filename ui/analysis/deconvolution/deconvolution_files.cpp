// SPDX-License-Identifier: GPL-3.0-or-later
// What the deconvolution tab reads and writes: curve files and saved
// analyses (read off the window's thread), the results CSV and the PDF.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidgetItem>
#include <algorithm>

#include "analysis/fit/background_models.h"
#include "analysis/fit/fit_curve.h"
#include "analysis/files/saved_analysis.h"
#include "analysis/common/value_text.h"
#include "text/analysis_ui_texts.h"
#include "text/fit_texts.h"
#include "text/analysis_window_texts.h"
#include "ui/analysis/chart_export.h"
#include "ui/analysis/curve_loading.h"
#include "ui/analysis/curve_plot.h"
#include "ui/analysis/instrument_records.h"
#include "ui/analysis/deconvolution/deconvolution_tab.h"
#include "ui/analysis/deconvolution/peak_table.h"
#include "ui/analysis/results_file.h"
#include "ui/analysis/window_text.h"
#include "ui/utf8_text.h"

namespace tsc::ui::analysis {

namespace fit = tsc::analysis::fit;

// Carries the tab's curve, fields and fit out to files and back in. An opening asks
// ConfirmDiscard() about unsaved work, goes through StartReading() and hands over to reader_; the
// outcome arrives later in ShowReadCurve(), RestoreAnalysis() or ShowReadFailure(), and each of
// these emits ReadDone() on every path. unsaved_ ties saving to opening: SaveAnalysis() clears it
// only once the file is written, and ConfirmDiscard() reads it. AnalysisJson() and
// RestoreAnalysis() are mirror images, so a field added to one needs its counterpart in the other.
QByteArray DeconvolutionTab::AnalysisJson() const {
  tsc::analysis::SavedAnalysis saved;
  saved.curveName = curveName_.toStdString();
  // A curve from a file is stored as a reference (path, hash, record); one without a path has
  // nothing to be read from again, so its points and heating rate go into the analysis itself.
  if (!curvePath_.isEmpty()) {
    saved.curvePath = QFileInfo(curvePath_).absoluteFilePath().toStdString();
    // The hash kept from loading is preferred, as it belongs to the data in the tab; the file is
    // hashed now only when none was kept.
    saved.curveSha256 =
        (curveSha256_.isEmpty() ? FileSha256(curvePath_) : curveSha256_).toStdString();
    saved.curveRecord = curveRecord_;
  } else {
    saved.temperaturesK = curve_.temperaturesK;
    saved.signal = curve_.signal;
    saved.heatingRateKPerMin = curve_.heatingRateKPerMin;
  }
  // The edit fields are saved as the text typed, not as parsed numbers, so an empty or
  // half-finished entry comes back just as it was.
  saved.heatingRate = heatingRateEdit->text().toStdString();
  saved.rateInKPerS = rateUnitChoice->currentIndex() != 0;
  saved.rangeLowK = rangeLowEdit->text().toStdString();
  saved.rangeHighK = rangeHighEdit->text().toStdString();
  saved.riseLowK = riseLowEdit->text().toStdString();
  saved.riseHighK = riseHighEdit->text().toStdString();
  saved.order = ChosenOrder();
  saved.background = ChosenBackground();
  saved.invertSign = invertSignCheck->isChecked();
  saved.logIntensity = logScaleCheck->isChecked();
  saved.constants = Constants().name;
  saved.weighting = weightingChoice->currentIndex() == 1 ? fit::Weighting::kPoisson
                                                         : fit::Weighting::kNone;
  saved.loss = ChosenLoss();
  saved.starts = startsSpin->value();
  saved.areaMm2 = areaEdit->text().toStdString();
  saved.monteCarloReplicas = monteCarloSpin->value();
  saved.fixedParameters = fixed_;
  saved.peakCount = peakCountSpin->value();
  saved.automaticPeaks = automaticPeaks_;
  saved.startPeaksK = startPeaks_;
  saved.peakColours = colours_;
  // Results are written only while there is a current fit. Their presence matters beyond the
  // numbers: RestoreAnalysis() runs the fit again only for an analysis that has them.
  if (const auto shown = CurrentFit()) {
    tsc::analysis::SavedResults& results = saved.results.emplace();
    results.status = shown->message;
    results.fomPercent = shown->fomPercent;
    results.r2 = shown->r2;
    results.reducedChi2 = shown->reducedChi2;
    // The braced list is matched by position, so its order must follow the members of the saved
    // peak; swapping two doubles would still compile.
    for (const fit::PeakFit& peak : shown->peaks)
      results.peaks.push_back({peak.tmK, peak.tmSigmaK, peak.im, peak.imSigma, peak.energyEv,
                               peak.energySigmaEv, peak.frequencyPerS, peak.frequencySigmaPerS,
                               peak.order, peak.orderSigma, peak.modelParameter,
                               peak.modelParameterSigma, peak.area, peak.share});
  }
  return QByteArray::fromStdString(tsc::analysis::SavedAnalysisJson(saved));
}

void DeconvolutionTab::StartReading(const QString& what, QWidget* messageOwner) {
  // A fit or search is for the curve about to go; a read is superseded.
  if (runner_->running() || searcher_->running()) Cancel();
  // When a second file is opened while the first is still being read, the label already says that
  // a read is running. Keeping the text from before the first read lets a refusal or failure put
  // back a status that is still true.
  if (!reader_->running()) statusBeforeRead_ = statusLabel->text();
  readOwner_ = messageOwner;
  SetBusy(true);
  statusLabel->setText(Fill(text::kReadRunning, {what}));
  emit ReadStarted();
}

// True means the present analysis may be replaced. Choosing to save is not enough: if the file
// dialog is cancelled or the write fails, SaveAnalysis() leaves unsaved_ set and the answer is
// false.
bool DeconvolutionTab::ConfirmDiscard() {
  if (!unsaved_) return true;
  switch (dialogs_.AskToSave(window(), FromUtf8(text::kAnalysisCaption),
                             FromUtf8(text::kUnsavedQuestion))) {
    case SaveAnswer::kSave:
      SaveAnalysis();
      return !unsaved_;
    case SaveAnswer::kDiscard:
      // Clearing the flag also keeps the question from coming twice: OpenAnalysis() asks, and
      // OpenAnalysisFile(), which it may call next, asks again.
      unsaved_ = false;
      return true;
    case SaveAnswer::kCancel:
      break;
  }
  return false;
}

void DeconvolutionTab::StopWork() {
  // A read goes on: the curve it brings is there when the window comes back.
  if (Busy() && !reader_->running()) Cancel();
}

void DeconvolutionTab::OpenCurveFile(const QString& path, QWidget* messageOwner) {
  if (!ConfirmDiscard()) return;
  ReadCurveFile(path, messageOwner);
}

// Does not ask about unsaved work, so a caller must have done so: OpenCurveFile() and
// OpenAnalysis() both call ConfirmDiscard() first.
void DeconvolutionTab::ReadCurveFile(const QString& path, QWidget* messageOwner) {
  StartReading(QFileInfo(path).fileName(), messageOwner);
  // Has to follow StartReading(), which looks at reader_->running() to decide whether to keep the
  // status text; ReadCurves() turns that flag on at once.
  reader_->ReadCurves({path}, celsiusCheck->isChecked() ? tsc::analysis::TemperatureScale::kCelsius
                                                       : tsc::analysis::TemperatureScale::kKelvin);
}

void DeconvolutionTab::OpenAnalysisFile(const QString& path) {
  if (!ConfirmDiscard()) return;
  const QString fileName = QFileInfo(path).fileName();
  StartReading(fileName, nullptr);
  reader_->ReadAnalysis(path, QByteArray(), fileName);
}

void DeconvolutionTab::OpenAnalysisJson(const QByteArray& json, const QString& fileName) {
  if (!ConfirmDiscard()) return;
  StartReading(fileName, nullptr);
  reader_->ReadAnalysis(QString(), json, fileName);
}

// Also the way out for a load that came back without a usable curve or analysis, so that every
// failure restores the status and sends ReadRefused() before ReadDone().
void DeconvolutionTab::ShowReadFailure(const LoadFailure& failure) {
  SetBusy(false);
  statusLabel->setText(statusBeforeRead_);
  // The box belongs to whoever asked for the read; analyses are opened with no owner, and then the
  // tab's window takes its place.
  ShowLoadFailure(dialogs_, readOwner_ ? readOwner_.data() : window(), failure);
  emit ReadRefused();
  emit ReadDone();
}

// Only the first load counts, as ReadCurveFile() asks for a single path. It is either an
// instrument file, from which a record must be chosen, a plain curve, or a failure.
void DeconvolutionTab::ShowReadCurve(const std::vector<CurveLoad>& loads) {
  if (!loads.empty() && loads.front().instrument) {
    const CurveLoad& load = loads.front();
    const std::vector<RecordCurveChoice> chosen =
        ChooseRecordCurves(dialogs_, window(), QString::fromUtf8(text::kAnalysisCaption),
                           *load.instrument, QFileInfo(load.path).fileName(), false);
    if (chosen.empty()) {
      // Cancelled, or refused with its box: the tab keeps what it had.
      SetBusy(false);
      statusLabel->setText(statusBeforeRead_);
      emit ReadRefused();
      emit ReadDone();
      return;
    }
    SetCurve(chosen.front().curve, chosen.front().name, load.path, load.sha256);
    // AnalysisJson() saves this number beside the path, since the path alone does not tell which
    // record of the file the curve came from.
    curveRecord_ = static_cast<int>(chosen.front().record);
    if (!chosen.front().note.isEmpty()) statusLabel->setText(chosen.front().note);
    emit ReadDone();
    return;
  }
  // The test for an empty list comes first, here and in the call below, because front() of an
  // empty vector is undefined.
  if (loads.empty() || !loads.front().curve) {
    ShowReadFailure(loads.empty() ? LoadFailure{} : loads.front().failure);
    return;
  }
  const CurveLoad& load = loads.front();
  SetCurve(*load.curve, QFileInfo(load.path).fileName(), load.path, load.sha256);
  if (!load.note.isEmpty()) statusLabel->setText(load.note);
  emit ReadDone();
}

// The order matters: the curve first, then the fields, the peaks and the range, and the fit last,
// since it works from all of them.
void DeconvolutionTab::RestoreAnalysis(const AnalysisLoad& load) {
  if (!load.saved) {
    ShowReadFailure(load.failure);
    return;
  }
  const tsc::analysis::SavedAnalysis& savedAnalysis = *load.saved;
  const tsc::analysis::MeasuredCurve& curve = load.curve;
  const QString path = QString::fromStdString(savedAnalysis.curvePath);
  // A changed curve file is reported but does not stop the restoring, which goes on with the curve
  // as it was read.
  if (load.curveChanged) Message(Fill(text::kCurveChanged, {path}));
  SetCurve(curve, QString::fromStdString(savedAnalysis.curveName), path, load.curveSha256);
  curveRecord_ = savedAnalysis.curveRecord;
  {
    // Setting these widgets from code would emit their change signals, and the connected slots
    // would run with some fields restored and others still old. The blockers hold until the
    // closing brace; ShowSignedCurve() is then called explicitly below.
    const QSignalBlocker b1(heatingRateEdit), b2(rateUnitChoice), b3(orderChoice),
        b4(backgroundChoice), b5(invertSignCheck), b6(constantsChoice), b7(weightingChoice),
        b8(lossChoice), b9(startsSpin), b10(monteCarloSpin);
    monteCarloSpin->setValue(savedAnalysis.monteCarloReplicas);
    weightingChoice->setCurrentIndex(savedAnalysis.weighting == fit::Weighting::kPoisson ? 1 : 0);
    // findData() gives -1 for a value no entry carries, and the box is then left with nothing
    // chosen. The order and background boxes below work the same way.
    lossChoice->setCurrentIndex(lossChoice->findData(static_cast<int>(savedAnalysis.loss)));
    startsSpin->setValue(savedAnalysis.starts);
    // Index 1 is the classic set and 0 stands for any other known name; a name ConstantsNamed()
    // does not know leaves the choice as it is.
    if (const auto constants = tsc::analysis::ConstantsNamed(savedAnalysis.constants))
      constantsChoice->setCurrentIndex(constants->name == std::string_view(
                                                              tsc::analysis::kClassicConstants.name)
                                           ? 1
                                           : 0);
    heatingRateEdit->setText(QString::fromStdString(savedAnalysis.heatingRate));
    rateUnitChoice->setCurrentIndex(savedAnalysis.rateInKPerS ? 1 : 0);
    orderChoice->setCurrentIndex(orderChoice->findData(static_cast<int>(savedAnalysis.order)));
    backgroundChoice->setCurrentIndex(
        backgroundChoice->findData(static_cast<int>(savedAnalysis.background)));
    invertSignCheck->setChecked(savedAnalysis.invertSign);
  }
  areaEdit->setText(QString::fromStdString(savedAnalysis.areaMm2));
  fixed_ = savedAnalysis.fixedParameters;
  rangeLowEdit->setText(QString::fromStdString(savedAnalysis.rangeLowK));
  rangeHighEdit->setText(QString::fromStdString(savedAnalysis.rangeHighK));
  riseLowEdit->setText(QString::fromStdString(savedAnalysis.riseLowK));
  riseHighEdit->setText(QString::fromStdString(savedAnalysis.riseHighK));
  // An analysis without a peak count leaves the spin box alone.
  if (savedAnalysis.peakCount) peakCountSpin->setValue(*savedAnalysis.peakCount);
  logScaleCheck->setChecked(savedAnalysis.logIntensity);
  ShowSignedCurve();
  const tsc::analysis::SavedStartPeaks peaks =
      tsc::analysis::StartPeaksWithin(savedAnalysis, curve.temperaturesK);
  // Peaks the library placed are placed by it again, the same way.
  const bool automatic = savedAnalysis.automaticPeaks && savedAnalysis.results.has_value();
  // Automatic placement counts only together with results, as only then does a fit follow to place
  // the peaks. With automaticPeaks true but no results, automatic is false and the saved start
  // peaks are set here instead.
  if (!automatic) SetPeaks(peaks.temperaturesK, peaks.colours);
  plot->SetRange(FieldTemperatureK(rangeLowEdit->text()),
                 FieldTemperatureK(rangeHighEdit->text()));
  // What the file holds is saved; the fit that follows restores its results.
  unsaved_ = false;
  emit ReadDone();
  // Without automatic placement a fit needs at least one start peak, so an analysis may have
  // results and still be restored without a fit.
  if (savedAnalysis.results && (automatic || !startPeaks_.empty())) {
    // The flag is up before StartFit() so that anything it runs directly sees it. Afterwards it
    // stays up only while work is under way; if no fit got started it drops at once and cannot
    // carry over to a later one.
    restoring_ = true;
    StartFit();
    restoring_ = Busy();
  }
}

// Each early return leaves unsaved_ as it was, which is how ConfirmDiscard() learns that nothing
// was saved.
void DeconvolutionTab::SaveAnalysis() {
  if (Busy() || curve_.temperaturesK.empty()) return;
  if (!dialogs_.ExecuteFileDialog(window(), FileDialogKind::kSave, analysisDialog)) return;
  const QByteArray json = AnalysisJson();
  if (!WriteFileBytes(analysisDialog.fileName, json.toStdString())) {
    Message(Fill(text::kCannotWrite, {analysisDialog.fileName}));
    return;
  }
  unsaved_ = false;
}

void DeconvolutionTab::OpenAnalysis() {
  // Busy() is tested first, so nobody is asked about unsaved work for an opening that would not
  // happen.
  if (Busy() || !ConfirmDiscard()) return;
  if (!dialogs_.ExecuteFileDialog(window(), FileDialogKind::kOpen, analysisDialog)) return;
  // One Open for both kinds: a curve file chosen here is read as a curve.
  if (analysisDialog.fileName.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
    OpenAnalysisFile(analysisDialog.fileName);
  else
    ReadCurveFile(analysisDialog.fileName, nullptr);
}

void DeconvolutionTab::SaveResults() {
  const auto shown = CurrentFit();
  if (!shown) {
    Message(FromUtf8(text::kNoResultsToSave));
    return;
  }
  if (!dialogs_.ExecuteFileDialog(window(), FileDialogKind::kSave, resultsDialog)) return;
  // The background the fit used: the one chosen, or the one it added itself.
  const QString background =
      shown->backgroundAutomatic
          ? FromUtf8(tsc::analysis::fit::BackgroundModelFor(shown->background).name) +
                FromUtf8(text::kFitBackgroundAutomatic)
          : backgroundChoice->currentText();
  const ResultsHeader header{curveName_, FieldRateKPerS(), orderChoice->currentText(),
                             background};
  // Kept in a local because DeconvolutionResults() gets a pointer into it, or null when there are
  // no Monte Carlo results.
  const std::optional<tsc::analysis::fit::MonteCarloResult> intervals = CurrentMonteCarlo();
  if (!WriteFileBytes(resultsDialog.fileName,
                      DeconvolutionResults(header, *shown, intervals ? &*intervals : nullptr)))
    Message(Fill(text::kCannotWrite, {resultsDialog.fileName}));
}

Report DeconvolutionTab::BuildReport() const {
  Report report;
  report.title = FromUtf8(text::kReportTitle);
  // A curve that did not come from a file has no path, so its name stands in the heading.
  report.heading << Fill(text::kReportFile, {curvePath_.isEmpty() ? curveName_ : curvePath_})
                 << Fill(text::kReportDate, {QDateTime::currentDateTime().toString(
                                                QStringLiteral("yyyy-MM-dd HH:mm"))});
  std::optional<double> low = FieldTemperatureK(rangeLowEdit->text());
  std::optional<double> high = FieldTemperatureK(rangeHighEdit->text());
  const std::optional<double> rate = FieldRateKPerS();
  report.heading << Fill(text::kReportConditions,
                         {orderChoice->currentText(), backgroundChoice->currentText(),
                          RangeText(low, high),
                          rate ? QString::fromStdString(tsc::analysis::ValueText(*rate, Separator(), 6)) +
                                     QStringLiteral(" K/s")
                               : FromUtf8(text::kReportNoRate),
                          constantsChoice->currentText()});
  report.figure = {curveLabel->text(), plot};
  report.results = resultPanel->toPlainText().split(QLatin1Char('\n'));
  // The table as the window shows it: values rounded to their errors, the
  // marks of undetermined values kept, the columns it hides left out.
  report.table.header << FromUtf8(text::kReportPeakColumn);
  // The peak's label takes the first column, so four table columns with one hidden give 1 + 3 = 4
  // headings. The row loop below must skip the same columns, or values would land under the wrong
  // heading.
  for (int c = 0; c < peakTable->columnCount(); ++c)
    if (!peakTable->isColumnHidden(c)) report.table.header << peakTable->horizontalHeaderItem(c)->text();
  for (int r = 0; r < peakTable->rowCount(); ++r) {
    // A row without a header item is numbered from one: row 0 becomes "1".
    QStringList row{peakTable->verticalHeaderItem(r) ? peakTable->verticalHeaderItem(r)->text()
                                                     : QString::number(r + 1)};
    // A cell without an item still adds an empty string, which keeps the cells after it in their
    // columns.
    for (int c = 0; c < peakTable->columnCount(); ++c)
      if (!peakTable->isColumnHidden(c))
        row << (peakTable->item(r, c) ? peakTable->item(r, c)->text() : QString());
    report.table.rows.push_back(row);
  }
  return report;
}

// Writes a PDF to the chosen file. While the tab is busy or has no curve it does nothing, as
// SaveAnalysis() does.
void DeconvolutionTab::Print() {
  if (Busy() || curve_.temperaturesK.empty()) return;
  if (!dialogs_.ExecuteFileDialog(window(), FileDialogKind::kSave, pdfDialog)) return;
  if (!SaveReportPdf(BuildReport(), pdfDialog.fileName))
    Message(Fill(text::kCannotWrite, {pdfDialog.fileName}));
}

}  // namespace tsc::ui::analysis
