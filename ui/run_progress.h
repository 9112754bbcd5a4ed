// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the main window painted during a long run: the progress bars show
// how far the run has come, and the window repaints, while user input
// waits until the run has returned. A run near the sample limit takes over
// ten seconds, and a window that does not repaint for that long is marked
// as not responding.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QtGlobal>

class QProgressBar;

namespace tsc {
struct RunState;
}

namespace tsc::ui {

class RunProgress {
 public:
  // Steps of a bar during a run.
  static constexpr int kSteps = 1000;
  // Time between two repaints at the least.
  static constexpr int kRepaintMs = 50;

  struct Stats {
    int repaints = 0;
    qint64 nanoseconds = 0;  // spent on the bars and the repaints
  };

  explicit RunProgress(QList<QProgressBar*> bars);
  // Puts back the range each bar had before the run, at position 0: what
  // a run that stops leaves; a completed run then sets its sweep.
  ~RunProgress();
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  // From the run's progress report. At most every kRepaintMs: moves the
  // bars to the share of the temperature range the run has passed, and
  // processes the window's pending events except user input, which stays
  // queued (a click on "実 行" during a run starts the next run after it).
  void Report(const tsc::RunState& state);

  const Stats& stats() const { return stats_; }

 private:
  struct Saved {
    QProgressBar* bar;
    int minimum;
    int maximum;
  };
  QList<Saved> saved_;
  QElapsedTimer sinceRepaint_;
  Stats stats_;
};

// The position, 0 to RunProgress::kSteps, of a run that has integrated up
// to the larger of IntegTemp and Temperature, within StartTemp..EndTemp.
int RunProgressPosition(const tsc::RunState& state);

}  // namespace tsc::ui
