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

// Passes each fit to a QtConcurrent worker and brings the result back to the runner's thread
// through a child QFutureWatcher. The worker gets copies of the fit function and the description
// and shares just the cancel flag; running_ and generation_ stay on the runner's side. Start takes
// a new generation number, and a watcher that finishes with an outdated number is dropped without
// a signal.
FitRunner::FitRunner(FitFunction fit, QObject* parent) : QObject(parent), fit_(std::move(fit)) {}

namespace {

struct FitAndErrors {
  FitResult fit;
  std::optional<tsc::analysis::fit::MonteCarloResult> monteCarlo;
};

}  // namespace

FitRunner::~FitRunner() {
  if (cancel_) cancel_->store(true);
  for (auto* watcher : findChildren<QFutureWatcher<FitAndErrors>*>()) watcher->waitForFinished();
}

void FitRunner::Start(FitDescription description, int monteCarloReplicas) {
  const unsigned generation = ++generation_;
  running_ = true;
  // A new flag per run: resetting the old one could take back a cancel that an earlier worker has
  // yet to read.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  description.cancelRequested = cancel_;
  // Off the window's thread: every core (the result is the same for any count).
  description.jobs = tsc::analysis::DefaultJobs();
  auto* watcher = new QFutureWatcher<FitAndErrors>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    // Two Starts in a row give generations 1 and 2; the first watcher then compares 1 with 2 and
    // stays silent.
    if (generation != generation_ || !running_) return;
    running_ = false;
    const FitAndErrors done = watcher->result();
    // Stored before the signal, so a slot that calls monteCarlo() gets the errors of this same
    // fit.
    monteCarlo_ = done.monteCarlo;
    emit Finished(done.fit);
  });
  watcher->setFuture(QtConcurrent::run([fit = fit_, description = std::move(description),
                                        monteCarloReplicas] {
    // Nothing may leave the worker: a failure becomes a failed status.
    FitAndErrors done;
    try {
      done.fit = fit(description);
      if (monteCarloReplicas > 0 && done.fit.Usable()) {
        tsc::analysis::fit::MonteCarloSettings settings;
        settings.replicas = monteCarloReplicas;
        done.monteCarlo = tsc::analysis::fit::MonteCarloErrors(description, done.fit, settings);
      }
      return done;
    } catch (...) {
    }
    done.fit = FitResult{};
    done.fit.status = FitStatus::kFailed;
    done.fit.message = text::kFitFailed;
    done.monteCarlo.reset();
    return done;
  }));
}

void FitRunner::Cancel() {
  if (!running_) return;
  running_ = false;
  ++generation_;
  if (cancel_) cancel_->store(true);
}

}  // namespace tsc::ui::analysis
