// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/deconvolution/marker_search_runner.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>

namespace tsc::ui::analysis {

namespace {
using Found = std::optional<std::vector<double>>;
}

// Runs a search on copies of the two curves in a QtConcurrent worker and reports through a child
// watcher in the runner's thread. An exception travels back as an empty optional. Cancel has no
// flag to pass to the worker: it changes the generation, so the search runs to its end and its
// result is dropped.
MarkerSearchRunner::MarkerSearchRunner(FindFunction find, QObject* parent)
    : QObject(parent), find_(std::move(find)) {}

MarkerSearchRunner::~MarkerSearchRunner() {
  for (auto* watcher : findChildren<QFutureWatcher<Found>*>()) watcher->waitForFinished();
}

void MarkerSearchRunner::Start(std::vector<double> temperaturesK, std::vector<double> values) {
  const unsigned generation = ++generation_;
  running_ = true;
  auto* watcher = new QFutureWatcher<Found>(this);
  // Connected before setFuture, so that a search that ends at once is still heard.
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    if (generation != generation_ || !running_) return;
    running_ = false;
    const Found found = watcher->result();
    // An empty list with ok true means that the search ran and found no marker.
    emit Finished(found.value_or(std::vector<double>{}), found.has_value());
  });
  watcher->setFuture(QtConcurrent::run(
      [find = find_, t = std::move(temperaturesK), y = std::move(values)]() -> Found {
        // Nothing may leave the worker.
        try {
          return find(t, y);
        } catch (...) {
        }
        return std::nullopt;
      }));
}

void MarkerSearchRunner::Cancel() {
  if (!running_) return;
  running_ = false;
  ++generation_;
}

}  // namespace tsc::ui::analysis
