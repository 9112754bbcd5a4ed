// SPDX-License-Identifier: GPL-3.0-or-later
// The compensation law of a thermal-windowing series: the Arrhenius lines
// ln τ_i(T) of the elementary peaks meet at one point, τ_i(Tc) = τc, i.e.
//   ln τ0_i = ln τc − E_i/(k·Tc),
// a straight line of ln τ0 against E. Some published compensation points
// are artefacts of the analysis, so the curves that leave the line are named
// and the line is drawn through the others.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "analysis/common/analysis_status.h"
#include "analysis/common/constants.h"

namespace tsc::analysis::tsdc {

// At least this many curves for a line with errors.
inline constexpr std::size_t kMinCompensationCurves = 3;
// A curve leaves the law when its log10 τ0 lies more than 3 robust standard
// deviations off the line, and more than this (decades) in any case.
inline constexpr double kCompensationFloorDecades = 0.1;

struct CompensationPoint {
  double energyEv = 0;
  double log10Tau0 = 0;
};

struct CompensationResult {
  AnalysisStatus status;
  std::vector<std::string> warnings;  // Japanese: the curves left out
  double tcK = 0, tcSigmaK = 0;
  double log10TauC = 0, log10TauCSigma = 0;
  double tauCS = 0;
  double r2 = 0;                      // of the line through the curves used
  std::vector<bool> follows;          // one per curve
  std::vector<double> residualDecades;  // log10 τ0 less the line's, one per curve
};

CompensationResult FitCompensation(std::span<const CompensationPoint> curves,
                                   const PhysicalConstants& constants);

}  // namespace tsc::analysis::tsdc
