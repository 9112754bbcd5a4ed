// SPDX-License-Identifier: GPL-3.0-or-later
// The peak table: one row per peak with its start temperature (editable)
// and, after a fit, Tm, Im, E ± σ, s ± σ, b, the share of the area, the
// charge and trap density (with an electrode area) and the Monte Carlo
// intervals of Tm and E (when they were asked for).
// Shows rounded values; CopyText() gives the full doubles as tab-separated
// text for a spreadsheet.
#pragma once

#include <QString>
#include <QTableWidget>
#include <string>
#include <vector>

#include "analysis/fit/fit_result.h"
#include "analysis/fit/fit_settings.h"
#include "analysis/fit/monte_carlo.h"

namespace tsc::ui::analysis {

class PeakTable : public QTableWidget {
  Q_OBJECT

 public:
  enum Column {
    kStartTm,
    kTm,
    kIm,
    kEnergy,
    kFrequency,
    kOrder,
    kShare,
    kCharge,
    kTrapDensity,
    kTmInterval,
    kEnergyInterval,
    kColumnCount
  };

  explicit PeakTable(QWidget* parent = nullptr);

  // fit: the result whose peaks belong to these rows, or nullptr.
  // imUnit: the unit of Im ("pA", "×10³" or empty). colourNumbers: each
  // row's peak colour (curve_plot.h).
  void Show(const std::vector<double>& startTemperaturesK,
            const tsc::analysis::fit::FitResult* fit, const QString& imUnit, double imFactor,
            const std::vector<int>& colourNumbers,
            const tsc::analysis::fit::MonteCarloResult* monteCarlo = nullptr);

  // Header line and one line per peak, tab-separated, values with all their
  // digits and standard errors in columns of their own.
  QString CopyText() const;

  // The selected row, or -1.
  int SelectedPeak() const;

  // Parameters held fixed in the next fit (peak numbers from 1): their
  // cells of Tm, Im, E and b (or R, α, σE) are checked, show the value held
  // and take a typed one; the selected row's cells have unchecked boxes to
  // hold more. Set before Show.
  void SetFixed(std::vector<tsc::analysis::fit::FixedParameter> fixed) {
    fixed_ = std::move(fixed);
  }
  // The parameter name of a column (FixableName), empty for one that is not.
  static std::string ParameterOf(int column, tsc::analysis::fit::PeakOrder order);

 signals:
  // The user typed `text` into the start temperature of `row`.
  void StartEdited(int row, const QString& text);
  // A cell's check box: the parameter to hold at its value, or to free.
  void FixToggled(int row, int column, bool fixed);
  // A value typed into a checked cell.
  void FixEdited(int row, int column, const QString& text);

 private:
  std::vector<double> starts_;
  std::vector<tsc::analysis::fit::PeakFit> fitted_;  // empty without a fit
  std::vector<tsc::analysis::fit::PeakMonteCarlo> monteCarlo_;  // as fitted_, or empty
  bool filling_ = false;
  QString orderColumn_;  // b, R, α or σE: the header of kOrder
  void UpdateCheckBoxes();
  std::vector<tsc::analysis::fit::FixedParameter> fixed_;
  bool hasFit_ = false;
  double imFactor_ = 1.0;
  tsc::analysis::fit::PeakOrder order_ = tsc::analysis::fit::PeakOrder::kGeneral;
};

}  // namespace tsc::ui::analysis
