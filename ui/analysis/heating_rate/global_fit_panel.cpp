// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/heating_rate/global_fit_panel.h"

#include <QComboBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "analysis/fit/peak_models.h"
#include "analysis/common/message_fill.h"
#include "analysis/common/value_text.h"
#include "text/fit_texts.h"
#include "text/global_fit_ui_texts.h"
#include "ui/analysis/window_text.h"
#include "ui/utf8_text.h"

namespace tsc::ui::analysis {
namespace {

namespace fit = tsc::analysis::fit;


// The window's one rule for a value and its error, with the region's separator.
QString WithError(double value, const std::optional<double>& error) {
  return FromUtf8(tsc::analysis::ValueErrorText(value, error, Separator()));
}

}  // namespace

GlobalFitPanel::GlobalFitPanel(std::function<std::optional<double>(int)> rateOf, QWidget* parent)
    : QWidget(parent), rateOf_(std::move(rateOf)) {
  fitButton = new QPushButton(FromUtf8(text::kGlobalFitButton));
  fitButton->setObjectName(QStringLiteral("GlobalFitButton"));
  orderBox = new QComboBox;
  orderBox->setObjectName(QStringLiteral("GlobalFitOrder"));
  // The models the global fit takes, named as in the deconvolution tab.
  for (const fit::PeakModel& model : fit::PeakModels()) {
    if (model.global) orderBox->addItem(FromUtf8(model.choice), static_cast<int>(model.order));
  }
  resultText = new QPlainTextEdit;
  resultText->setObjectName(QStringLiteral("GlobalFitResult"));
  resultText->setReadOnly(true);
  auto* row = new QHBoxLayout;
  row->addWidget(fitButton);
  row->addWidget(orderBox);
  row->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(row);
  layout->addWidget(resultText);
  connect(fitButton, &QPushButton::clicked, this, &GlobalFitPanel::StartOrCancel);
}

GlobalFitPanel::~GlobalFitPanel() {
  if (cancel_) cancel_->store(true);
  for (auto* watcher : findChildren<QFutureWatcher<fit::GlobalFitResult>*>())
    watcher->waitForFinished();
}

void GlobalFitPanel::AddCurve(const tsc::analysis::MeasuredCurve& curve) {
  curves_.push_back({curve.temperaturesK, curve.signal, 0.0});
}

void GlobalFitPanel::RemoveCurve(int row) {
  if (row >= 0 && row < static_cast<int>(curves_.size())) curves_.erase(curves_.begin() + row);
}

void GlobalFitPanel::StartOrCancel() {
  if (running_) {
    running_ = false;
    ++generation_;
    if (cancel_) cancel_->store(true);
    fitButton->setText(FromUtf8(text::kGlobalFitButton));
    resultText->setPlainText(FromUtf8(text::kGlobalFitCancelled));
    emit Finished();
    return;
  }
  fit::GlobalFitDescription description;
  description.order = static_cast<fit::PeakOrder>(orderBox->currentData().toInt());
  for (std::size_t i = 0; i < curves_.size(); ++i) {
    const auto rate = rateOf_(static_cast<int>(i));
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
  const unsigned generation = ++generation_;
  running_ = true;
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  description.cancelRequested = cancel_;
  fitButton->setText(FromUtf8(text::kGlobalFitCancelButton));
  resultText->setPlainText(FromUtf8(text::kGlobalFitRunning));
  const int count = static_cast<int>(description.curves.size());
  auto* watcher = new QFutureWatcher<fit::GlobalFitResult>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, count] {
    watcher->deleteLater();
    if (generation != generation_ || !running_) return;
    running_ = false;
    fitButton->setText(FromUtf8(text::kGlobalFitButton));
    Show(watcher->result(), count);
    emit Finished();
  });
  watcher->setFuture(QtConcurrent::run([description = std::move(description)] {
    // Nothing may leave the worker: a failure becomes a failed status.
    try {
      return fit::GlobalFit(description);
    } catch (...) {
    }
    fit::GlobalFitResult failed;
    failed.status = fit::FitStatus::kFailed;
    failed.message = text::kFitFailed;
    return failed;
  }));
}

void GlobalFitPanel::Show(const fit::GlobalFitResult& result, int curves) {
  const auto order = static_cast<fit::PeakOrder>(orderBox->currentData().toInt());
  QStringList lines;
  lines << FromUtf8(tsc::analysis::FillMessage(
      text::kGlobalFitHeading,
      {std::to_string(curves), orderBox->currentText().toStdString(), result.message}));
  if (result.Usable()) {
    for (const fit::GlobalPeak& peak : result.peaks) {
      lines << QStringLiteral("E = %1 eV").arg(WithError(peak.energyEv, peak.energySigmaEv));
      lines << QStringLiteral("s = %1 1/s (log10 s = %2)")
                   .arg(WithError(peak.frequencyPerS, peak.frequencySigmaPerS),
                        WithError(peak.log10Frequency, peak.log10FrequencySigma));
      if (peak.orderFree)
        lines << QStringLiteral("b = %1").arg(WithError(peak.order, peak.orderSigma));
      if (peak.modelParameter)
        lines << QStringLiteral("%1 = %2")
                     .arg(FromUtf8(fit::PeakModelFor(order).column),
                          WithError(*peak.modelParameter, peak.modelParameterSigma));
    }
    for (const fit::GlobalCurveFit& curve : result.curves) {
      if (curve.peaks.empty()) continue;
      lines << FromUtf8(tsc::analysis::FillMessage(
          text::kGlobalFitCurveLine,
          {QString::number(curve.heatingRateKPerS, 'g', 4).toStdString(),
           QString::number(curve.peaks.front().tmK, 'f', 2).toStdString(),
           QString::number(curve.fomPercent, 'g', 3).toStdString()}));
    }
    for (const std::string& warning : result.warnings) lines << FromUtf8(warning);
  }
  resultText->setPlainText(lines.join(QLatin1Char('\n')));
}

}  // namespace tsc::ui::analysis
