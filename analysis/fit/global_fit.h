// SPDX-License-Identifier: GPL-3.0-or-later
// A global fit of several curves of one sample at different heating rates:
// each peak's E, s (and b, R or α) shared by all curves, its height per
// curve. A shared peak is parametrised by (E, ln s, b/R/α) and each curve's
// Tm follows from them and the curve's rate through the peak condition, so
// the rates themselves tie the curves together as in the heating-rate method.
//
//   GlobalFitDescription description;
//   description.curves = {{temps1, signal1, 1.0}, {temps2, signal2, 2.0}};  // rates in K/s
//   description.peakCount = 1;
//   GlobalFitResult result = GlobalFit(description);
#pragma once

#include "analysis/fit/fit_description.h"
#include "analysis/fit/fit_result.h"

#include <optional>
#include <string>
#include <vector>

namespace tsc::analysis::fit {

inline constexpr int kMaxGlobalCurves = 20;

struct GlobalCurve {
  std::vector<double> temperaturesK;
  std::vector<double> intensities;
  double heatingRateKPerS = 0.0;
};

struct GlobalFitDescription {
  std::vector<GlobalCurve> curves;
  // Start peaks near these temperatures in every curve, else the peakCount
  // highest the peak search finds in each.
  std::vector<double> startPeakTemperaturesK;
  int peakCount = 1;
  PeakOrder order = PeakOrder::kFirst;  // first, second, general, OTOR or mixed
  // Each curve's own background of this kind (its parameters per curve).
  BackgroundKind background = BackgroundKind::kNone;
  double boltzmannEvPerK = kCodata2018.BoltzmannEvPerK();
  int maxIterations = 500;
  // For the whole fit, the curves' own start fits included; counted, not timed.
  double maxModelValues = 1e8;
  std::shared_ptr<const std::atomic<bool>> cancelRequested;
};

struct GlobalPeak {
  double energyEv = 0.0;
  std::optional<double> energySigmaEv;
  double frequencyPerS = 0.0;  // for b ≠ 1 the effective s′, as FitCurve gives it
  std::optional<double> frequencySigmaPerS;
  double log10Frequency = 0.0;
  std::optional<double> log10FrequencySigma;
  double order = 1.0;
  bool orderFree = false;
  std::optional<double> orderSigma;
  // R (OTOR) or α (mixed order), shared like b; empty for the kinetic orders.
  std::optional<double> modelParameter, modelParameterSigma;
  // Names of the shared parameters that ended on a bound (a warning says so).
  std::vector<std::string> atBound;
};

struct GlobalCurvePeak {
  double tmK = 0.0;  // from the shared E, s, b and the curve's rate
  std::optional<double> tmSigmaK;
  double im = 0.0;
  std::optional<double> imSigma;
};

struct GlobalCurveFit {
  double heatingRateKPerS = 0.0;
  std::vector<GlobalCurvePeak> peaks;  // as the shared peaks
  double fomPercent = 0.0;
  double r2 = 0.0;
  double reducedChi2 = 0.0;  // Σ(y − ŷ)²/n of this curve, in its units
  // As FitResult's: in the curve's units, the exponential's w in K and the
  // thermal one's Eb in eV.
  std::vector<double> backgroundParameters;
  std::vector<std::optional<double>> backgroundSigmas;
  FitCurves curves;
};

struct GlobalFitResult : FitOutcome {
  BackgroundKind background = BackgroundKind::kNone;
  std::vector<GlobalPeak> peaks;  // sorted by Tm
  std::vector<GlobalCurveFit> curves;  // in the order given
  // aic, bic, pointCount and parameterCount are of all curves together,
  // each scaled to a top of 1 (they weigh alike).
};

GlobalFitResult GlobalFit(const GlobalFitDescription& description);

}  // namespace tsc::analysis::fit
