// SPDX-License-Identifier: GPL-3.0-or-later
// The search for the best fit: the first fit from the starts or the curve's
// peaks (with the automatic count), escapes from local minima, more seeded
// starts, and the refits with weights from the fitted curve.
#pragma once

#include "analysis/fit/fit_description.h"
#include "analysis/fit/fit_result.h"
#include "analysis/fit/fit_setup.h"
#include "analysis/fit/fit_solves.h"

#include <vector>

namespace tsc::analysis::fit::detail {

// The Bayesian information criterion of a fit of cost ½Σr² in scaled units.
double Bic(const Setup& setup, double cost, int parameters);
// The GLOCANIN figure of merit of a fit, in per cent.
double FomOf(const Setup& setup, const Parameters& params);

// A term whose E/kTm lies below this is no trap: it would need a frequency
// factor below ~1e4 1/s (E/kTm = ln(s·kTm²/(βE)), physical s 1e8–1e16 give
// 20–60). Such a term (a flat peak following the curve's floor, a broad one
// on the lowest energy) is a background, and the fit takes it as one.
inline constexpr double kMinTrapReducedEnergy = 12.0;

struct Search {
  Fitted best;
  int startsTried = 0;
  // Energies of the terms taken for a background; the background is then
  // the automatic linear one when the description had none.
  std::vector<double> broadEnergiesEv;
  bool automaticBackground = false;
};

// Fills `trials` with each count the automatic count tried.
Search SearchPeaks(const FitDescription& description, Setup& setup, Solves& solves,
                   std::vector<PeakCountTrial>& trials);

}  // namespace tsc::analysis::fit::detail
