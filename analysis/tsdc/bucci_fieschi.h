// SPDX-License-Identifier: GPL-3.0-or-later
// Bucci–Fieschi analysis of a depolarization current: the relaxation time
//   τ(T) = Q(T)/I(T),  Q(T) = (1/β) ∫_T^∞ I dT′,
// the charge still to be released, integrated from the data; then straight
// lines of ln τ (Arrhenius: E, τ0) and of ln(τkT/h) (Eyring: ΔH, ΔS)
// against 1/T over a range, each point weighted by the noise its I and Q carry. Bucci, Fieschi and Guidi, Phys. Rev. 148 (1966)
// 816; Eyring, J. Chem. Phys. 3 (1935) 107.
//
//   BucciOptions options;
//   options.heatingRateKPerS = 2.0 / 60;
//   BucciResult r = BucciFieschi(temperaturesK, currentA, options);
//   if (r.status.ok) use(r.arrhenius.energyEv, r.arrhenius.log10Tau0);
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/common/analysis_status.h"
#include "analysis/common/constants.h"

namespace tsc::analysis::tsdc {

// Fewer points give no line worth its standard errors.
inline constexpr std::size_t kMinBucciPoints = 5;

enum class TailKind {
  kFromLine,   // the charge beyond the last point is I_last·τ_line(T_last)
  kNeglected,  // taken as 0
};

struct BucciOptions {
  double heatingRateKPerS = 0.0;
  // The points from low to high take part in the lines; without them the
  // straight part of the Bucci plot is chosen (BucciResult::rangeChosen).
  std::optional<double> rangeLowK, rangeHighK;
  // One unit of the signal in A, for the charge.
  double amperePerUnit = 1.0;
  TailKind tail = TailKind::kFromLine;
  PhysicalConstants constants = kCodata2018;
};

// A straight line y = intercept + slope/T and what it gives.
struct RelaxationLine {
  double slopeK = 0, interceptLn = 0;  // of y against 1/T
  double slopeSigmaK = 0, interceptSigmaLn = 0;
  double r2 = 0;
};

struct ArrheniusParameters {
  RelaxationLine line;  // ln τ against 1/T
  double energyEv = 0, energySigmaEv = 0;
  double tau0S = 0;     // exp(intercept); may be 0 or inf beyond a double
  double log10Tau0 = 0, log10Tau0Sigma = 0;
};

struct EyringParameters {
  RelaxationLine line;  // ln(τkT/h) against 1/T
  double enthalpyEv = 0, enthalpySigmaEv = 0;
  double enthalpyKJPerMol = 0, enthalpySigmaKJPerMol = 0;
  double entropyJPerMolK = 0, entropySigmaJPerMolK = 0;
};

// One point of the τ(T) table: every point with I > 0 and Q > 0.
struct RelaxationPoint {
  double temperatureK = 0;
  double signal = 0;            // the curve's unit
  double remainingChargeC = 0;  // Q(T)
  double tauS = 0;
  bool inRange = false;         // took part in the lines
  // Its weight in the lines, 1/var(ln τ) for noise of one size on every
  // point, relative to the peak's.
  double weight = 1;
};

struct BucciResult {
  AnalysisStatus status;
  std::vector<std::string> notes;  // Japanese: the range chosen, the tail

  double peakTemperatureK = 0;
  double rangeLowK = 0, rangeHighK = 0;
  bool rangeChosen = false;
  double chosenFraction = 0;  // of the peak current, when chosen
  std::size_t pointCount = 0;

  ArrheniusParameters arrhenius;
  EyringParameters eyring;

  double chargeC = 0;      // Q0: from the first point on, tail included
  double tailChargeC = 0;  // the part beyond the last point
  bool tailEstimated = false;

  std::vector<RelaxationPoint> table;
};

// temperaturesK strictly increasing; signal of the same length (the
// background already taken off, if any). Refusals come as status.
BucciResult BucciFieschi(std::span<const double> temperaturesK, std::span<const double> signal,
                         const BucciOptions& options);

// The Arrhenius and Eyring lines through (T, τ) points, at least 3 of
// distinct T, weighted by `weights` (one per point, or none for equal
// weights); exposed for the window's own ranges and for tests.
ArrheniusParameters ArrheniusLine(std::span<const double> temperaturesK,
                                  std::span<const double> tauS, const PhysicalConstants& c,
                                  std::span<const double> weights = {});
EyringParameters EyringLine(std::span<const double> temperaturesK, std::span<const double> tauS,
                            const PhysicalConstants& c, std::span<const double> weights = {});

}  // namespace tsc::analysis::tsdc
