// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/tsdc/tsdc_runner.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace tsc::ui::analysis {

namespace tsdc = tsc::analysis::tsdc;

// Analyses a batch of curves on a worker thread and hands back one outcome. Start gives each run a
// number and a watcher; when the watcher finishes, the result is passed on only if that number is
// still current. Cancel and a newer Start both change the number, but the old work runs to its end
// unheard.
TsdcOutcome RunTsdc(const std::vector<TsdcCurveJob>& jobs,
                    const tsc::analysis::PhysicalConstants& constants) {
  TsdcOutcome outcome;
  std::vector<tsdc::CompensationPoint> points;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    outcome.curves.push_back(
        tsdc::BucciFieschi(jobs[i].temperaturesK, jobs[i].signal, jobs[i].options));
    const tsdc::BucciResult& r = outcome.curves.back();
    // A failed curve keeps its place in curves but gives no point. If job 1 of three fails,
    // compensationRows is {0, 2}.
    if (!r.status.ok) continue;
    points.push_back({r.arrhenius.energyEv, r.arrhenius.log10Tau0});
    outcome.compensationRows.push_back(static_cast<int>(i));
  }
  if (points.size() >= tsdc::kMinCompensationCurves) {
    outcome.compensation = tsdc::FitCompensation(points, constants);
  }
  return outcome;
}

TsdcRunner::TsdcRunner(QObject* parent) : QObject(parent) {}

TsdcRunner::~TsdcRunner() {
  // The watchers are children of the runner, so this finds every run not yet cleaned up.
  for (auto* watcher : findChildren<QFutureWatcher<TsdcOutcome>*>()) watcher->waitForFinished();
}

void TsdcRunner::Start(std::vector<TsdcCurveJob> jobs,
                       tsc::analysis::PhysicalConstants constants) {
  const unsigned generation = ++generation_;
  running_ = true;
  auto* watcher = new QFutureWatcher<TsdcOutcome>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    if (generation != generation_ || !running_) return;
    running_ = false;
    emit Finished(watcher->result());
  });
  watcher->setFuture(QtConcurrent::run([jobs = std::move(jobs), constants] {
    // Nothing may leave the worker: a failure becomes an empty outcome.
    try {
      return RunTsdc(jobs, constants);
    } catch (...) {
    }
    return TsdcOutcome{};
  }));
}

void TsdcRunner::Cancel() {
  if (!running_) return;
  running_ = false;
  ++generation_;
}

}  // namespace tsc::ui::analysis
