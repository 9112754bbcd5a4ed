// SPDX-License-Identifier: GPL-3.0-or-later
// The outcome of a peak fit: status, figures of merit, one entry per peak and
// the curves (data, fit, components, residual) for plots and files.
#pragma once

#include "analysis/fit/fit_description.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tsc::analysis::fit {

enum class FitStatus {
  kConverged,     // the solver met its tolerances
  kNotConverged,  // stopped at the iteration or work limit; values usable with care
  kFailed,        // the solver gave up; no values
  kRefused,       // the description cannot be fitted; message says why
};

struct PeakFit {
  double tmK = 0.0;
  double im = 0.0;  // in the curve's intensity unit
  double energyEv = 0.0;
  double order = 1.0;  // kinetic order b (fixed at 1 or 2 unless general)
  bool orderFree = false;
  // Standard errors from the covariance scaled by the residual variance;
  // empty when the covariance could not be computed.
  std::optional<double> tmSigmaK, imSigma, energySigmaEv, orderSigma;
  // The model's own parameter and its standard error: R (OTOR), α (mixed
  // order) or σE in eV (distributions); empty for the kinetic orders.
  std::optional<double> modelParameter, modelParameterSigma;
  // Frequency factor (1/s; for b ≠ 1 the effective s′ = s″·n0^(b−1)); needs
  // the heating rate.
  std::optional<double> frequencyPerS, frequencySigmaPerS;
  bool frequencyOutOfRange = false;  // s beyond a double (a warning says so)
  double area = 0.0;   // whole peak, ∫ I dT (intensity × K)
  double share = 0.0;  // of the summed areas of all peaks, 0 to 1
  // For a TSC curve with heating rate and electrode area.
  std::optional<double> chargeC, trapDensityPerCm2;
  // Names of parameters that ended on a bound; a peak with almost no area.
  std::vector<std::string> atBound;
  bool vanished = false;
  // Names (as FixableName gives them) of the parameters held fixed; they
  // have no standard error.
  std::vector<std::string> fixedParameters;
};

// Where the solve that gave the result started, so another program can start
// the same solve (the peak search and the peaks it added are not repeated).
struct PeakStartValues {
  double tmK = 0.0;
  double im = 0.0;
  double energyEv = 0.0;
  double order = 1.0;
  std::optional<double> modelParameter;  // R, α or σE, as in PeakFit
};

struct FitCurves {
  std::vector<double> temperaturesK;  // the points fitted
  std::vector<double> data;
  std::vector<double> fit;                     // sum of peaks and background
  std::vector<std::vector<double>> peaks;      // one per peak, sorted by Tm
  std::vector<double> background;              // zeros without background
  std::vector<double> residual;                // data − fit
};

// One peak count tried by the automatic choice, in the order tried.
struct PeakCountTrial {
  int peaks = 0;
  double bic = 0.0;
  double fomPercent = 0.0;
  // False when a peak vanished, sat on a bound of its Tm or E, or lay within
  // a quarter width of another: such a count is not chosen over a smaller
  // one, whatever its BIC.
  bool resolved = true;
  bool chosen = false;
  // Where each solve of this count began (one, or two where a floor was
  // tried as well), peaks in order of Tm: what another solver needs to
  // repeat the search.
  std::vector<std::vector<PeakStartValues>> solveStarts;
  // The background beside the peaks: once terms too broad for traps have
  // become one, the count goes on with it, so a count may be listed twice.
  BackgroundKind background = BackgroundKind::kNone;
  bool backgroundAutomatic = false;
};

// How a fit ended, as every kind of fit reports it.
struct FitOutcome {
  FitStatus status = FitStatus::kRefused;
  std::string message;                // Japanese status or refusal
  std::vector<std::string> warnings;  // Japanese marks: bounds, vanished peaks, no errors
  bool Usable() const {
    return status == FitStatus::kConverged || status == FitStatus::kNotConverged;
  }

  // Information criteria of Gaussian residuals of unknown variance,
  // n·ln(Σ(y − ŷ)²/n) + 2p and n·ln(Σ(y − ŷ)²/n) + p·ln n (only differences
  // between fits of the same data mean anything).
  double aic = 0.0;
  double bic = 0.0;
  int pointCount = 0;      // n
  int parameterCount = 0;  // p
  int iterations = 0;
  double modelValues = 0.0;  // points × terms (weighted by cost) over all evaluations
};

// A result of any kind of fit that refuses its description, saying why.
template <class Result>
Result RefusedFit(std::string message) {
  Result result;
  result.status = FitStatus::kRefused;
  result.message = std::move(message);
  return result;
}

struct FitResult : FitOutcome {
  double fomPercent = 0.0;  // Σ|y − ŷ| / Σŷ · 100 (GLOCANIN figure of merit)
  double r2 = 0.0;
  double reducedChi2 = 0.0;  // Σ(y − ŷ)²/(n − p), the residual variance, unweighted
  // aic and bic are in the curve's units.
  int residualEvaluations = 0;
  int jacobianEvaluations = 0;
  int startsTried = 0;
  double seconds = 0.0;     // wall time, for information only
  double cpuSeconds = 0.0;  // processor time of the process during the fit (all its threads)

  PeakOrder order = PeakOrder::kGeneral;
  BackgroundKind background = BackgroundKind::kNone;
  // The fit chose the background itself: terms too broad to be traps
  // (below kMaxBroadTermEnergyEv with E/kTm below kMinTrapReducedEnergy, or
  // on the lowest energy) became a linear background.
  bool backgroundAutomatic = false;
  std::vector<double> backgroundParameters;  // see BackgroundModel for their meaning
  std::vector<std::optional<double>> backgroundSigmas;
  std::vector<PeakFit> peaks;  // sorted by Tm
  std::vector<PeakStartValues> startPeaks;  // sorted by Tm
  std::vector<PeakCountTrial> peakCountTrials;  // automatic peak count only
  FitCurves curves;
};

}  // namespace tsc::analysis::fit
