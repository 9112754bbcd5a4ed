// SPDX-License-Identifier: GPL-3.0-or-later
// The peak table: one row per peak with its start temperature (editable)
// and, after a fit, Tm, Im, E ± σ, s ± σ, b and the share of the area.
// Shows rounded values; CopyText() gives the full doubles as tab-separated
// text for a spreadsheet.
#pragma once

#include <QString>
#include <QTableWidget>
#include <vector>

#include "analysis/fit/fit_result.h"

namespace tsc::ui::analysis {

class PeakTable : public QTableWidget {
  Q_OBJECT

 public:
  enum Column { kStartTm, kTm, kIm, kEnergy, kFrequency, kOrder, kShare, kColumnCount };

  explicit PeakTable(QWidget* parent = nullptr);

  // fit: the result whose peaks belong to these rows, or nullptr.
  // imUnit: the unit of Im ("pA", "×10³" or empty). colourNumbers: each
  // row's peak colour (curve_plot.h).
  void Show(const std::vector<double>& startTemperaturesK,
            const tsc::analysis::fit::FitResult* fit, const QString& imUnit, double imFactor,
            const std::vector<int>& colourNumbers);

  // Header line and one line per peak, tab-separated, values with all their
  // digits and standard errors in columns of their own.
  QString CopyText() const;

  // The selected row, or -1.
  int SelectedPeak() const;

 signals:
  // The user typed `text` into the start temperature of `row`.
  void StartEdited(int row, const QString& text);

 private:
  std::vector<double> starts_;
  std::vector<tsc::analysis::fit::PeakFit> fitted_;  // empty without a fit
  bool filling_ = false;
  QString orderColumn_;  // b, R, α or σE: the header of kOrder
};

}  // namespace tsc::ui::analysis
