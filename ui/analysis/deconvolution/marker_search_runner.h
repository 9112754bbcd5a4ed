// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the search for the markers (F4: the curve's maxima and shoulders,
// fit::FindPeakTemperatures) off the window's thread, as FitRunner does the fit:
// on a curve of 800 000 points the search takes longer than a window may
// stand still. Only the latest search not cancelled reports back.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

namespace tsc::ui::analysis {

class MarkerSearchRunner : public QObject {
  Q_OBJECT

 public:
  using FindFunction = std::function<std::vector<double>(const std::vector<double>& temperaturesK,
                                                         const std::vector<double>& values)>;

  explicit MarkerSearchRunner(FindFunction find, QObject* parent = nullptr);
  // Waits for searches still running; the search is linear in the points.
  ~MarkerSearchRunner() override;

  void Start(std::vector<double> temperaturesK, std::vector<double> values);
  // The running search will not report; the window is free at once.
  void Cancel();
  bool running() const { return running_; }
  void SetFindFunction(FindFunction find) { find_ = std::move(find); }

 signals:
  // ok false: the search threw; the temperatures are then empty.
  void Finished(const std::vector<double>& temperaturesK, bool ok);

 private:
  FindFunction find_;
  bool running_ = false;
  unsigned generation_ = 0;
};

}  // namespace tsc::ui::analysis
