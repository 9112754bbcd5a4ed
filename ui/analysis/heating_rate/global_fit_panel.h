// SPDX-License-Identifier: GPL-3.0-or-later
// The heating-rate tab's global fit: all its curves fitted at once with one
// trap's E and s (and b) shared and each curve at its own rate, beside the
// Tm plot. The fit runs off the window's thread; the button cancels it.
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/fit/global_fit.h"
#include "analysis/common/measured_curve.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace tsc::ui::analysis {

class GlobalFitPanel : public QWidget {
  Q_OBJECT

 public:
  // `rateOf(row)`: the rate of the tab's curve in that row, in K/s.
  explicit GlobalFitPanel(std::function<std::optional<double>(int)> rateOf,
                          QWidget* parent = nullptr);
  // Waits for a fit still running, which its counted work bounds.
  ~GlobalFitPanel() override;

  // Kept in the order of the tab's rows.
  void AddCurve(const tsc::analysis::MeasuredCurve& curve);
  void RemoveCurve(int row);
  bool running() const { return running_; }

  QPushButton* fitButton = nullptr;
  QComboBox* orderBox = nullptr;  // 1, 2, general
  QPlainTextEdit* resultText = nullptr;

 signals:
  void Finished();

 private:
  void StartOrCancel();
  void Show(const tsc::analysis::fit::GlobalFitResult& result, int curves);

  std::function<std::optional<double>(int)> rateOf_;
  std::vector<tsc::analysis::fit::GlobalCurve> curves_;
  bool running_ = false;
  unsigned generation_ = 0;
  std::shared_ptr<std::atomic<bool>> cancel_;
};

}  // namespace tsc::ui::analysis
