// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the Bucci–Fieschi analysis of the TSDC tab's curves, and their
// compensation fit, off the window's thread. Only the latest run that was
// not cancelled reports back, in one piece on the window's thread.
#pragma once

#include <QObject>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/common/constants.h"
#include "analysis/tsdc/bucci_fieschi.h"
#include "analysis/tsdc/compensation.h"

namespace tsc::ui::analysis {

struct TsdcCurveJob {
  std::vector<double> temperaturesK, signal;
  tsc::analysis::tsdc::BucciOptions options;
};

struct TsdcOutcome {
  std::vector<tsc::analysis::tsdc::BucciResult> curves;  // one per job, in order
  // From three analysed curves on.
  std::optional<tsc::analysis::tsdc::CompensationResult> compensation;
  std::vector<int> compensationRows;  // the job each compensation point came from
};

// The work itself, on any thread: each curve, then the compensation of the
// curves that gave a line.
TsdcOutcome RunTsdc(const std::vector<TsdcCurveJob>& jobs,
                    const tsc::analysis::PhysicalConstants& constants);

class TsdcRunner : public QObject {
  Q_OBJECT

 public:
  explicit TsdcRunner(QObject* parent = nullptr);
  ~TsdcRunner() override;  // waits for a run still going (milliseconds)

  void Start(std::vector<TsdcCurveJob> jobs, tsc::analysis::PhysicalConstants constants);
  // The running analysis will not report; the window is free at once.
  void Cancel();
  bool running() const { return running_; }

 signals:
  void Finished(const tsc::ui::analysis::TsdcOutcome& outcome);

 private:
  bool running_ = false;
  unsigned generation_ = 0;
};

}  // namespace tsc::ui::analysis
