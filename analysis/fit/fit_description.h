// SPDX-License-Identifier: GPL-3.0-or-later
// What to fit: a measured curve and the model to fit it with. Kept apart from
// the result (fit_result.h) so a description can be reused and changed.
#pragma once

#include "analysis/common/constants.h"
#include "analysis/fit/fit_settings.h"
#include "analysis/kinetics/peak_order.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace tsc::analysis::fit {

using analysis::PeakOrder;
enum class BackgroundKind { kNone, kLinear, kExponential, kBlackbody };

inline constexpr int kMaxPeaks = 15;
// The most points × parameters one fit takes on. Up to
// CurveSumCost::kLeanEntries a fit holds three such arrays (the slopes of
// one point, the solver's scratch and its Jacobian: 24 bytes an entry,
// 290 MB at most); beyond, one (the solver's Jacobian, the slopes written
// straight into it in residual blocks), about 11 bytes an entry with the
// rest: 1 M points × 15 general-order peaks took 681 MB. The automatic
// count stops below the bound, a count asked for beyond it is refused with
// the numbers.
inline constexpr double kMaxFitEntries = 60e6;
// The joint fit of several curves evaluates them as one block of residuals
// and holds several arrays of points × parameters (about 60 bytes an entry),
// so it keeps the bound near 750 MB.
inline constexpr double kMaxJointFitEntries = 12e6;

// A term whose E/kTm lies below this is no trap: it would need a frequency
// factor below ~1e4 1/s (E/kTm = ln(s·kTm²/(βE)), physical s 1e8–1e16 give
// 20–60). Such a term below kMaxBroadTermEnergyEv (a flat peak following the
// curve's floor, a broad one on the lowest energy) is a background, and the
// fit takes it as one.
inline constexpr double kMinTrapReducedEnergy = 12.0;
// Only terms below this energy are taken for a background: broader ones
// above it (0.3–0.4 eV under the quartz curves' peaks at 500–650 K, 0.38 eV
// under Refglow003's) follow a spread of traps the data do show, and the fit
// is far poorer without them (quartz: FOM 0.9 % against 5 %).
inline constexpr double kMaxBroadTermEnergyEv = 0.3;


// Turns the fitted areas of a TSC curve into charges and trap densities.
struct TscScale {
  double amperePerUnit = 1.0;  // one unit of the curve's current in A
  double electrodeAreaCm2 = 0.0;
};

struct FitDescription {
  // The curve: temperatures strictly increasing, intensities finite.
  std::vector<double> temperaturesK;
  std::vector<double> intensities;
  // Only points with low ≤ T ≤ high take part.
  std::optional<double> rangeLowK;
  std::optional<double> rangeHighK;

  // Start peaks at these temperatures; when empty, peakCount peaks are
  // looked for in the curve itself: the maxima and shoulders the finder
  // sees, then more where the residual is largest until there are enough.
  std::vector<double> startPeakTemperaturesK;
  int peakCount = 0;
  // Choose the number of peaks (at most peakCount when that is set, else
  // kMaxPeaks) by the Bayesian information criterion: peaks are added while
  // each lowers the BIC and none vanishes or sits within a peak of another.
  bool choosePeakCount = false;

  PeakOrder order = PeakOrder::kGeneral;
  BackgroundKind background = BackgroundKind::kNone;
  // Total number of starts; more than one adds perturbed starts and keeps
  // the best fit.
  int starts = 1;

  // Needed for the frequency factor and the charge, not for the shape.
  std::optional<double> heatingRateKPerS;
  std::optional<TscScale> tscScale;

  double boltzmannEvPerK = kCodata2018.BoltzmannEvPerK();
  double elementaryChargeC = kCodata2018.elementaryChargeC;
  // Guards against a hang on a pathological curve; a fit that reaches either
  // limit is marked as not converged and says which. Counted, never timed,
  // so the same input gives the same result on any machine: iterations per
  // solve, and model values (points × terms, summed over every evaluation
  // of every solve, a distribution peak's value counted as 150; 1e8 is
  // about 15 s on one core of a 2020s PC).
  int maxIterations = 500;
  double maxModelValues = 1e8;
  // Parameters held fixed (their values inside the bounds the fit keeps;
  // they count in no information criterion and get no standard error).
  std::vector<FixedParameter> fixedParameters;
  Weighting weighting = Weighting::kNone;
  LossKind loss = LossKind::kLinear;
  // Scale of a robust loss in standard deviations of the (weighted) noise,
  // estimated robustly from second differences; 0 takes the loss's default.
  double lossScaleSigmas = 0.0;
  // Start exactly at these peaks (blocks as the result reports them: Tm, Im
  // in the curve's unit, E, then b when fitted) and this background, with
  // no peak search, added peaks or escapes: the refit of a replica.
  std::vector<std::vector<double>> exactStartPeaks;
  std::vector<double> exactStartBackground;

  // Threads for independent refits (the Monte Carlo replicas, the seeded
  // starts); any number gives the same result. The solver itself stays on
  // one thread.
  unsigned jobs = 1;
  // A solve asked again from the same start, with the same background and
  // weights, is taken from where it ran (the same bits, no evaluations);
  // off, it runs again, for a check that both give the same fit.
  bool reuseRepeatedSolves = true;

  // Set by another thread to stop the fit at its next iteration; the result
  // is then a failure with the cancelled message. Shared so that whoever asks
  // may let go of it before the fit ends.
  std::shared_ptr<const std::atomic<bool>> cancelRequested;
};

}  // namespace tsc::analysis::fit
