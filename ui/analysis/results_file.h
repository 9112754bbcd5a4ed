// SPDX-License-Identifier: GPL-3.0-or-later
// The one results file of both tabs: CSV in code page 932 with CR LF, as the
// calculator's result file, a "%" comment header naming the curve and the
// conditions, then one row per peak or curve with every digit.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "analysis/fit/fit_result.h"
#include "analysis/fit/global_fit.h"
#include "analysis/fit/monte_carlo.h"

namespace tsc::ui::analysis {

struct ResultsHeader {
  QString fileName;
  std::optional<double> heatingRateKPerS;
  QString order;       // as the window names it: 一次, 二次, 一般
  QString background;  // なし, 直線, 指数
};

// "% ファイル: …", "% β: … K/s", "% 次数: …", "% バックグラウンド: …",
// the status with its doubts, the warnings, "% FOM: … %", "% R2: …",
// χ², AIC, BIC, the column names and one row per peak, with the charge and
// Nt where the fit has them and the Monte Carlo 2.5 % and 97.5 % ends of
// Tm, E, b (or the model's parameter) and s where `monteCarlo` has them
// (empty cells otherwise).
std::string DeconvolutionResults(const ResultsHeader& header,
                                 const tsc::analysis::fit::FitResult& fit,
                                 const tsc::analysis::fit::MonteCarloResult* monteCarlo = nullptr);

struct RateRow {
  QString fileName;
  std::optional<double> heatingRateKPerS;
  std::optional<double> peakTemperatureK;
};

// The heating-rate method: E and s in the header, one row per curve with
// its β, Tm and the point plotted (1000/Tm, ln(Tm²/β)). With a global fit
// of the same curves: its status with its doubts, each shared peak's E, s
// (and b) and each curve's Tm and FOM as comment lines before the rows.
std::string HeatingRateResults(const std::vector<RateRow>& rows, std::optional<double> energyEv,
                               std::optional<double> energySigmaEv,
                               std::optional<double> frequencyPerS,
                               std::optional<double> frequencySigmaPerS,
                               const tsc::analysis::fit::GlobalFitResult* global = nullptr);

}  // namespace tsc::ui::analysis
