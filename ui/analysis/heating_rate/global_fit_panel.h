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
#include "analysis/fit/global_peak_count.h"
#include "analysis/common/measured_curve.h"

class QComboBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace tsc::ui::analysis {

class GlobalFitPanel : public QWidget {
  Q_OBJECT

 public:
  // `rateOf(row)`: the rate of the tab's curve in that row, in K/s.
  explicit GlobalFitPanel(std::function<std::optional<double>(int)> rateOf,
                          QWidget* parent = nullptr);
  // Waits for a fit still running, which its counted work bounds.
  ~GlobalFitPanel() override;

  // Kept in the order of the tab's rows. A change of the curves cancels a
  // running fit and clears a result shown: it was of other curves.
  void AddCurve(const tsc::analysis::MeasuredCurve& curve);
  void RemoveCurve(int row);
  bool running() const { return running_; }
  void Cancel();
  // The constants changed: a running fit stops, a result shown goes.
  void ConstantsChanged() { CurvesChanged(); }
  // The last fit shown, of the curves as they are now; none after a change.
  const std::optional<tsc::analysis::fit::GlobalFitResult>& lastResult() const {
    return last_;
  }
  void SetBoltzmannEvPerK(double k) { boltzmannEvPerK_ = k; }
  // The fit the worker runs: the library's (peaks 0: the count chosen), or a
  // test's stand-in.
  using FitFunction = std::function<tsc::analysis::fit::GlobalCountChoice(
      const tsc::analysis::fit::GlobalFitDescription&, int peaks)>;
  void UseFitFunction(FitFunction fit) { fitFunction_ = std::move(fit); }

  QPushButton* fitButton = nullptr;
  QComboBox* orderBox = nullptr;  // 1, 2, general
  // The peaks shared by all curves; 0 shows 自動 (chosen by the BIC).
  QSpinBox* peakCountSpin = nullptr;
  // While a fit runs: the moving bar and the cancel, with Esc.
  QProgressBar* busyBar = nullptr;
  QPushButton* cancelButton = nullptr;
  QPlainTextEdit* resultText = nullptr;

 signals:
  void Finished();

 private:
  void StartOrCancel();
  void SetRunning(bool running);
  void CurvesChanged();
  void Show(const tsc::analysis::fit::GlobalFitResult& result, int curves,
            const std::vector<tsc::analysis::fit::GlobalCountTrial>& trials);

  std::function<std::optional<double>(int)> rateOf_;
  std::vector<tsc::analysis::fit::GlobalCurve> curves_;
  bool running_ = false;
  unsigned generation_ = 0;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::optional<tsc::analysis::fit::GlobalFitResult> last_;
  FitFunction fitFunction_;
  double boltzmannEvPerK_ = tsc::analysis::kCodata2018.BoltzmannEvPerK();
};

}  // namespace tsc::ui::analysis
