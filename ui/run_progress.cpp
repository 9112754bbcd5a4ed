// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/run_progress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

#include "core/run_state.h"

namespace tsc::ui {

// Turns a run's temperature into a bar position and moves the bars to it. The constructor saves
// each bar's range, Report switches the bars to 0..kSteps and lets the window paint, and the
// destructor restores the saved ranges, so the bars must outlive the object.
int RunProgressPosition(const tsc::RunState& state) {
  const long double start = state.StartTemp;
  const long double end = state.EndTemp;
  const long double reached = std::max(state.IntegTemp, state.Temperature);
  if (!(end > start)) return RunProgress::kSteps;
  const long double share = (reached - start) / (end - start);
  if (!(share > 0)) return 0;  // NaN too
  if (share >= 1) return RunProgress::kSteps;
  // Truncates: from 300 to 500 with 399.9 reached, the share is 0.4995 and the position 499.
  return static_cast<int>(share * RunProgress::kSteps);
}

RunProgress::RunProgress(QList<QProgressBar*> bars) {
  for (QProgressBar* bar : bars) saved_.append({bar, bar->minimum(), bar->maximum()});
  // Starting the clock here means a run shorter than kRepaintMs leaves the bars' ranges alone
  // until the destructor.
  sinceRepaint_.start();
}

RunProgress::~RunProgress() {
  for (const Saved& saved : saved_) {
    saved.bar->setRange(saved.minimum, saved.maximum);
    saved.bar->setValue(0);
  }
}

void RunProgress::Report(const tsc::RunState& state) {
  if (!sinceRepaint_.hasExpired(kRepaintMs)) return;
  QElapsedTimer spent;
  spent.start();
  const int position = RunProgressPosition(state);
  for (const Saved& saved : saved_) {
    if (saved.bar->minimum() != 0 || saved.bar->maximum() != kSteps) saved.bar->setRange(0, kSteps);
    saved.bar->setValue(position);
  }
  // Paint and window-system events only: no handler can start while the
  // run is under way, and the run's state stays its own.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  ++stats_.repaints;
  stats_.nanoseconds += spent.nsecsElapsed();
  sinceRepaint_.restart();
}

}  // namespace tsc::ui
