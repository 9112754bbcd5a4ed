// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a peak fit off the window's thread. Only the latest fit that was not
// cancelled reports back, and it does so in one piece on the window's
// thread, so the window never shows a mix of two fits.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

#include "analysis/fit/fit_description.h"
#include "analysis/fit/fit_result.h"
#include "analysis/fit/monte_carlo.h"

#include <optional>

namespace tsc::ui::analysis {

class FitRunner : public QObject {
  Q_OBJECT

 public:
  using FitFunction =
      std::function<tsc::analysis::fit::FitResult(const tsc::analysis::fit::FitDescription&)>;

  explicit FitRunner(FitFunction fit, QObject* parent = nullptr);
  // Waits for fits still running, which their own time limit bounds.
  ~FitRunner() override;

  // monteCarloReplicas > 0: a usable fit is followed, on the same worker,
  // by its Monte Carlo errors (monteCarlo() once Finished is emitted).
  void Start(tsc::analysis::fit::FitDescription description, int monteCarloReplicas = 0);
  // Of the fit Finished last reported; none without replicas or a usable fit.
  const std::optional<tsc::analysis::fit::MonteCarloResult>& monteCarlo() const {
    return monteCarlo_;
  }
  // The running fit will not report and is asked to stop at its next
  // iteration; the window is free at once.
  void Cancel();
  bool running() const { return running_; }

 signals:
  void Finished(const tsc::analysis::fit::FitResult& result);

 private:
  FitFunction fit_;
  bool running_ = false;
  unsigned generation_ = 0;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::optional<tsc::analysis::fit::MonteCarloResult> monteCarlo_;
};

}  // namespace tsc::ui::analysis
