// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/curve_reader.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

#include "analysis/files/curve_file.h"
#include "ui/command_guard.h"

namespace tsc::ui::analysis {

namespace {
// Empty: the read was cancelled.
using Reported = std::optional<std::variant<std::vector<CurveLoad>, AnalysisLoad, LoadFailure>>;
}  // namespace

CurveReader::CurveReader(QObject* parent)
    : QObject(parent), read_([](const std::string& path, const tsc::analysis::CurveReadOptions& o) {
        return tsc::analysis::ReadCurveFile(path, o);
      }) {}

CurveReader::~CurveReader() {
  if (cancel_) cancel_->store(true);
  for (auto* watcher : findChildren<QFutureWatcher<Reported>*>()) watcher->waitForFinished();
}

void CurveReader::ReadCurves(const QStringList& paths, tsc::analysis::TemperatureScale scale) {
  Run([paths, read = read_, scale](const std::atomic<bool>& cancel) {
    std::vector<CurveLoad> loads;
    for (const QString& path : paths) loads.push_back(LoadCurveFile(path, read, cancel, scale));
    return Outcome(std::move(loads));
  });
}

void CurveReader::ReadAnalysis(const QString& path, const QByteArray& json,
                               const QString& fileName) {
  Run([path, json, fileName, read = read_](const std::atomic<bool>& cancel) {
    return Outcome(LoadAnalysis(path, json, fileName, read, cancel));
  });
}

void CurveReader::Run(Work work) {
  // The read this one supersedes stops at its next look at the flag.
  if (cancel_) cancel_->store(true);
  const unsigned generation = ++generation_;
  running_ = true;
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  auto* watcher = new QFutureWatcher<Reported>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    if (generation != generation_ || !running_) return;
    // Only a read told to stop comes back empty, and that one is no longer
    // the latest.
    const Reported reported = watcher->result();
    running_ = false;
    if (!reported) return;
    if (const auto* loads = std::get_if<std::vector<CurveLoad>>(&*reported))
      emit CurvesRead(*loads);
    else if (const auto* analysis = std::get_if<AnalysisLoad>(&*reported))
      emit AnalysisRead(*analysis);
    else
      emit ReadFailed(std::get<LoadFailure>(*reported));
  });
  // The worker holds its own copies and the flag's share: it outlives
  // nothing it points to.
  watcher->setFuture(QtConcurrent::run([work = std::move(work), cancel = cancel_]() -> Reported {
    // Nothing may leave the worker.
    try {
      return work(*cancel);
    } catch (const tsc::analysis::CurveReadCancelled&) {
      return std::nullopt;
    } catch (...) {
      return LoadFailure{LoadFailure::Kind::kError,
                         QString::fromStdString(ExceptionMessage(std::current_exception()))};
    }
  }));
}

void CurveReader::Cancel() {
  if (!running_) return;
  running_ = false;
  ++generation_;
  if (cancel_) cancel_->store(true);
}

}  // namespace tsc::ui::analysis
