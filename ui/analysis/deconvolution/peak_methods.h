// SPDX-License-Identifier: GPL-3.0-or-later
// The methods the window applies to one peak (Chen's peak shape, initial
// rise) and the lines the result panel shows for them and for a fit.
#pragma once

#include <QStringList>
#include <optional>
#include <vector>

#include "analysis/common/constants.h"
#include "analysis/fit/fit_result.h"
#include "analysis/methods/peak_characteristics.h"
#include "analysis/methods/peak_curve.h"

namespace tsc::ui::analysis {

// What a method sees of one peak: tsc::analysis::CurveOfPeak.
using tsc::analysis::PeakCurve;

// "Chen法（ピーク 1、Tm = 490.5 K）", the three energies, μg with the order
// it suggests and s when the rate is known; or the heading and the reason.
QStringList ChenLines(const PeakCurve& peak, int peakNumber,
                      std::optional<double> heatingRateKPerS, char decimalSeparator,
                      const tsc::analysis::PhysicalConstants& constants);

struct InitialRiseOutcome {
  QStringList lines;
  // The first and last point the line went through; nothing on failure.
  std::optional<double> lowK, highK;
};

// "初期上昇法（ピーク 5）" for a fitted peak (peakNumber from 1), or
// "初期上昇法（測定データ）" (0), and E ± σ with the points and range used.
// Without a range: the library's default edge of the highest peak of the
// curve given; with one: the points within it.
InitialRiseOutcome InitialRiseLines(const PeakCurve& curve,
                                    std::optional<tsc::analysis::TemperatureRange> rangeK,
                                    char decimalSeparator, int peakNumber,
                                    const tsc::analysis::PhysicalConstants& constants);

// Status with its doubts (fit_doubts.h), FOM, R², reduced χ², AIC and BIC,
// evaluations and time, then the warnings.
QStringList FitSummaryLines(const tsc::analysis::fit::FitResult& fit, char decimalSeparator);

}  // namespace tsc::ui::analysis
