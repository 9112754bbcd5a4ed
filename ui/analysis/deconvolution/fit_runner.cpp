// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/deconvolution/fit_runner.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "analysis/common/parallel_for.h"
#include "text/fit_texts.h"

namespace tsc::ui::analysis {

using tsc::analysis::fit::FitDescription;
using tsc::analysis::fit::FitResult;
using tsc::analysis::fit::FitStatus;

FitRunner::FitRunner(FitFunction fit, QObject* parent) : QObject(parent), fit_(std::move(fit)) {}

FitRunner::~FitRunner() {
  for (auto* watcher : findChildren<QFutureWatcher<FitResult>*>()) watcher->waitForFinished();
}

void FitRunner::Start(FitDescription description) {
  const unsigned generation = ++generation_;
  running_ = true;
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  description.cancelRequested = cancel_;
  // Off the window's thread: every core (the result is the same for any count).
  description.jobs = tsc::analysis::DefaultJobs();
  auto* watcher = new QFutureWatcher<FitResult>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    if (generation != generation_ || !running_) return;
    running_ = false;
    emit Finished(watcher->result());
  });
  watcher->setFuture(QtConcurrent::run([fit = fit_, description = std::move(description)] {
    // Nothing may leave the worker: a failure becomes a failed status.
    try {
      return fit(description);
    } catch (...) {
    }
    FitResult failed;
    failed.status = FitStatus::kFailed;
    failed.message = text::kFitFailed;
    return failed;
  }));
}

void FitRunner::Cancel() {
  if (!running_) return;
  running_ = false;
  ++generation_;
  if (cancel_) cancel_->store(true);
}

}  // namespace tsc::ui::analysis
