// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/heating_rate/global_fit_panel.h"

#include <QComboBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "analysis/fit/fit_doubts.h"
#include "analysis/fit/peak_models.h"
#include "analysis/common/message_fill.h"
#include "analysis/common/value_text.h"
#include "text/fit_texts.h"
#include "text/analysis_window_texts.h"
#include "text/global_fit_ui_texts.h"
#include "ui/analysis/window_text.h"
#include "ui/axis_labels.h"
#include "ui/utf8_text.h"

namespace tsc::ui::analysis {
namespace {

namespace fit = tsc::analysis::fit;


// The window's one rule for a value and its error, with the region's separator.
QString WithError(double value, const std::optional<double>& error) {
  return FromUtf8(tsc::analysis::ValueErrorText(value, error, Separator()));
}

}  // namespace

// rateOf is asked for a curve's heating rate by its index at the start of each fit, so the panel
// stores no rates that could become outdated. The fit itself is a function object without
// captures, which the worker thread can call without touching the panel.
GlobalFitPanel::GlobalFitPanel(std::function<std::optional<double>(int)> rateOf, QWidget* parent)
    : QWidget(parent),
      rateOf_(std::move(rateOf)),
      fitFunction_([](const fit::GlobalFitDescription& description, int peaks) {
        // A count of 0 means that the number of peaks is to be chosen. Any other count runs a
        // single fit and returns an empty list of trials, from which Show knows that no choice was
        // made.
        if (peaks == 0) return fit::GlobalFitChoosingCount(description, fit::kMaxGlobalAutoPeaks);
        return fit::GlobalCountChoice{fit::GlobalFit(description), {}};
      }) {
  fitButton = new QPushButton(FromUtf8(text::kGlobalFitButton));
  fitButton->setObjectName(QStringLiteral("GlobalFitButton"));
  orderBox = new QComboBox;
  orderBox->setObjectName(QStringLiteral("GlobalFitOrder"));
  // The models the global fit takes, named as in the deconvolution tab.
  for (const fit::PeakModel& model : fit::PeakModels()) {
    // The order is stored as the item's data because models that are not global are skipped, so
    // the index in the box need not match the enum.
    if (model.global) orderBox->addItem(FromUtf8(model.choice), static_cast<int>(model.order));
  }
  peakCountSpin = new QSpinBox;
  peakCountSpin->setObjectName(QStringLiteral("GlobalFitPeakCount"));
  // The lowest value, 0, is displayed as the special text and stands for the automatic choice of
  // the count.
  peakCountSpin->setRange(0, fit::kMaxPeaks);
  peakCountSpin->setSpecialValueText(FromUtf8(text::kGlobalPeakCountAuto));
  peakCountSpin->setValue(1);
  peakCountSpin->setToolTip(FromUtf8(text::kGlobalPeakCountTip));
  busyBar = new QProgressBar;
  busyBar->setObjectName(QStringLiteral("GlobalFitBusyBar"));
  busyBar->setRange(0, 0);  // moving without a known end
  busyBar->setTextVisible(false);
  busyBar->setMaximumHeight(14);
  cancelButton = new QPushButton(FromUtf8(text::kGlobalFitCancelKey));
  cancelButton->setObjectName(QStringLiteral("GlobalFitCancelButton"));
  // Only an enabled button takes the key: the read's cancel beside it has
  // Esc too, and the two are never enabled together with a fit.
  cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
  resultText = new QPlainTextEdit;
  resultText->setObjectName(QStringLiteral("GlobalFitResult"));
  resultText->setReadOnly(true);
  auto* row = new QHBoxLayout;
  row->addWidget(fitButton);
  row->addWidget(orderBox);
  row->addWidget(new QLabel(FromUtf8(text::kGlobalPeakCountLabel)));
  row->addWidget(peakCountSpin);
  row->addWidget(busyBar, 1);
  row->addWidget(cancelButton);
  row->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(row);
  layout->addWidget(resultText);
  connect(fitButton, &QPushButton::clicked, this, &GlobalFitPanel::StartOrCancel);
  connect(cancelButton, &QPushButton::clicked, this, &GlobalFitPanel::Cancel);
  // A fit belongs to its choices as to its curves.
  connect(orderBox, &QComboBox::currentIndexChanged, this, &GlobalFitPanel::CurvesChanged);
  // Both boxes are connected only after they were filled: adding the first item and setting the
  // value to 1 emit these signals too.
  connect(peakCountSpin, &QSpinBox::valueChanged, this, &GlobalFitPanel::CurvesChanged);
  SetRunning(false);
}

// The flag is raised before waiting, so that a running fit can stop early instead of holding up
// the close. The search for children also finds the watchers of cancelled runs whose workers have
// not ended yet.
GlobalFitPanel::~GlobalFitPanel() {
  if (cancel_) cancel_->store(true);
  for (auto* watcher : findChildren<QFutureWatcher<fit::GlobalCountChoice>*>())
    watcher->waitForFinished();
}

void GlobalFitPanel::AddCurve(const tsc::analysis::MeasuredCurve& curve) {
  // The 0.0 is the heating rate, which StartOrCancel fills in on its own copy. The position in
  // curves_ is the index given to rateOf_, so curves must be added and removed in step with the
  // rows behind that function.
  curves_.push_back({curve.temperaturesK, curve.signal, 0.0});
  CurvesChanged();
}

void GlobalFitPanel::RemoveCurve(int row) {
  if (row < 0 || row >= static_cast<int>(curves_.size())) return;
  curves_.erase(curves_.begin() + row);
  CurvesChanged();
}

// Cancels a running fit or marks a shown one as outdated, not both: last_ is empty during a run,
// so the text written by Cancel is not replaced by the other.
void GlobalFitPanel::CurvesChanged() {
  if (running_) Cancel();
  // A result of other curves or choices would read as one of these.
  if (last_) resultText->setPlainText(FromUtf8(text::kGlobalFitStale));
  last_.reset();
}

// The choices are locked during a run for a further reason: Show reads the model's name from
// orderBox when the fit ends, and it must still be the model that was fitted.
void GlobalFitPanel::SetRunning(bool running) {
  running_ = running;
  busyBar->setVisible(running);
  cancelButton->setVisible(running);
  cancelButton->setEnabled(running);
  orderBox->setEnabled(!running);
  peakCountSpin->setEnabled(!running);
  fitButton->setText(FromUtf8(running ? text::kGlobalFitCancelButton : text::kGlobalFitButton));
}

void GlobalFitPanel::Cancel() {
  if (!running_) return;
  // Cancelling does not wait for the worker. The raised generation makes the result of the old run
  // worthless, so the panel is free at once even if the worker needs time to see the flag.
  ++generation_;
  if (cancel_) cancel_->store(true);
  SetRunning(false);
  resultText->setPlainText(FromUtf8(text::kGlobalFitCancelled));
  emit Finished();
}

// Starts a fit, or cancels the one running, as the button serves both. The checks come first, so a
// refused start changes only the text and leaves last_ as it was.
void GlobalFitPanel::StartOrCancel() {
  if (running_) {
    Cancel();
    return;
  }
  fit::GlobalFitDescription description;
  description.order = static_cast<fit::PeakOrder>(orderBox->currentData().toInt());
  description.boltzmannEvPerK = boltzmannEvPerK_;
  for (std::size_t i = 0; i < curves_.size(); ++i) {
    const auto rate = rateOf_(static_cast<int>(i));
    // One missing rate refuses the whole fit; the curve is not left out.
    if (!rate) {
      resultText->setPlainText(FromUtf8(text::kGlobalFitNeedsRates));
      return;
    }
    description.curves.push_back(curves_[i]);
    description.curves.back().heatingRateKPerS = *rate;
  }
  if (description.curves.size() < 2) {
    resultText->setPlainText(FromUtf8(text::kGlobalFitNeedsRates));
    return;
  }
  const int peaks = peakCountSpin->value();
  // The description always gets a count of at least 1, while peaks keeps the 0 that tells
  // fitFunction_ to choose the number.
  description.peakCount = std::max(peaks, 1);
  const unsigned generation = ++generation_;
  last_.reset();
  SetRunning(true);
  // Each run gets a new flag. Resetting the old one would revive a cancelled worker that has not
  // looked at it yet.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  description.cancelRequested = cancel_;
  resultText->setPlainText(
      peaks == 0 ? Fill(text::kGlobalFitRunningAuto, {QString::number(fit::kMaxGlobalAutoPeaks)})
                 : Fill(text::kGlobalFitRunningCount, {QString::number(peaks)}));
  // Taken now because the description is moved into the worker below and its curves can no longer
  // be counted here.
  const int count = static_cast<int>(description.curves.size());
  // The watcher is connected before it gets its future, so the end of a very quick fit is not
  // missed.
  auto* watcher = new QFutureWatcher<fit::GlobalCountChoice>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, count] {
    watcher->deleteLater();
    // Drops the end of a run that was cancelled. If a run has generation 5, cancelling makes it 6
    // and the next start 7, so the late end of run 5 matches neither. The watcher is released
    // above this check, so it goes away in either case.
    if (generation != generation_ || !running_) return;
    SetRunning(false);
    const fit::GlobalCountChoice choice = watcher->result();
    Show(choice.result, count, choice.trials);
    emit Finished();
  });
  // The worker owns its description and a copy of the function and uses no member of the panel, so
  // curves can be added or removed while it runs.
  watcher->setFuture(QtConcurrent::run([description = std::move(description), peaks,
                                        fitFunction = fitFunction_] {
    // Nothing may leave the worker: a failure becomes a failed status.
    try {
      return fitFunction(description, peaks);
    } catch (...) {
    }
    // A failure takes the same way back as a result, so the controls are freed and Finished is
    // emitted in this case too.
    fit::GlobalCountChoice failed;
    failed.result.status = fit::FitStatus::kFailed;
    failed.result.message = text::kFitFailed;
    return failed;
  }));
}

// Writes the heading with the status, the trials of an automatic count, the values per peak and
// per curve, and the warnings. It runs in the panel's own thread, after the worker has ended.
void GlobalFitPanel::Show(const fit::GlobalFitResult& result, int curves,
                          const std::vector<fit::GlobalCountTrial>& trials) {
  const QString order = orderBox->currentText();
  const std::string status =
      fit::StatusWithDoubts(result.message, fit::GlobalFitDoubts(result));
  QStringList lines;
  lines << FromUtf8(tsc::analysis::FillMessage(
      text::kGlobalFitHeading, {std::to_string(curves), order.toStdString(), status}));
  if (!trials.empty()) {
    QStringList tried;
    // Each trial is listed with its BIC. The mark for the chosen count goes before the test of
    // resolved, and a count that is resolved but not chosen gets no mark.
    for (const fit::GlobalCountTrial& trial : trials)
      tried << Fill(text::kGlobalFitTrial,
                    {QString::number(trial.peaks),
                     FromUtf8(tsc::analysis::ValueText(trial.bic, Separator(), 6)),
                     FromUtf8(trial.chosen      ? text::kGlobalFitTrialChosen
                              : trial.resolved ? ""
                                               : text::kGlobalFitTrialUnresolved)});
    lines << Fill(text::kGlobalFitCountLine, {tried.join(QStringLiteral("、"))});
  }
  if (result.Usable()) {
    for (std::size_t p = 0; p < result.peaks.size(); ++p) {
      const fit::GlobalPeak& peak = result.peaks[p];
      if (result.peaks.size() > 1) lines << Fill(text::kGlobalFitPeakHeading, {QString::number(p + 1)});
      lines << QStringLiteral("E = %1 eV").arg(WithError(peak.energyEv, peak.energySigmaEv));
      lines << QStringLiteral("s = %1 1/s (log10 s = %2)")
                   .arg(WithError(peak.frequencyPerS, peak.frequencySigmaPerS),
                        WithError(peak.log10Frequency, peak.log10FrequencySigma));
      // The order is listed only if it was free in the fit; a model with a fixed order has nothing
      // to report here.
      if (peak.orderFree)
        lines << QStringLiteral("b = %1").arg(WithError(peak.order, peak.orderSigma));
      if (peak.modelParameter)
        lines << QStringLiteral("%1 = %2").arg(
            FromUtf8(fit::PeakModelFor(static_cast<fit::PeakOrder>(orderBox->currentData().toInt()))
                         .column),
            WithError(*peak.modelParameter, peak.modelParameterSigma));
    }
    for (const fit::GlobalCurveFit& curve : result.curves) {
      if (curve.peaks.empty()) continue;
      QStringList tms;
      // QString::number always writes a point, so it is replaced by hand: 412.5 becomes "412.50"
      // and, where the comma is used, "412,50".
      for (const fit::GlobalCurvePeak& peak : curve.peaks)
        tms << QString::number(peak.tmK, 'f', 2).replace(QLatin1Char('.'),
                                                         RegionalDecimalSeparator());
      lines << Fill(text::kGlobalFitCurvePeaks,
                    {QString::number(curve.heatingRateKPerS, 'g', 4)
                         .replace(QLatin1Char('.'), RegionalDecimalSeparator()),
                     tms.join(QStringLiteral(", ")),
                     FromUtf8(tsc::analysis::ValueText(curve.fomPercent, Separator(), 3))});
    }
    // Only a usable result is kept. CurvesChanged tells from last_ whether the text shows values
    // that have become outdated, so a failure message is not replaced by that note.
    last_ = result;
  }
  // Outside the block above, so the warnings appear for an unusable result as well.
  for (const std::string& warning : result.warnings)
    lines << FromUtf8(text::kFitWarningPrefix) + FromUtf8(warning);
  resultText->setPlainText(lines.join(QLatin1Char('\n')));
}

}  // namespace tsc::ui::analysis
