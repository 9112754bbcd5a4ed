// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis window's saved analysis: a JSON object with "format":
// "tsc-analysis", the curve (a file's path and SHA-256, or a run's points),
// the fields as typed, the peaks and, after a fit, its results. Reading and
// writing live here, apart from the window, so that the format has one home
// and can be fuzzed.
//
// A value of the wrong type reads as the window always read it: a text as
// empty, a flag as off, a number as 0 (the peak count and a result's values
// as absent), an unknown order or background name as the default. What makes a file
// unusable is refused: not JSON, no format marker, a number beyond a double,
// a run's curve that is too short, uneven or not strictly ascending, and
// nesting or lengths no analysis has (before the document is built).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/fit/fit_description.h"

namespace tsc::analysis {

// One fitted peak as the file holds it; an absent value is written as null
// (a non-finite one too, as JSON has no such numbers).
struct SavedPeak {
  std::optional<double> tmK, tmSigmaK, im, imSigma, energyEv, energySigmaEv, frequencyPerS,
      frequencySigmaPerS, order, orderSigma, modelParameter, modelParameterSigma, area, share;
  bool operator==(const SavedPeak&) const = default;
};

// The last fit's results. Kept for whoever reads the file; opening it only
// asks whether there were results, and fits again.
struct SavedResults {
  std::string status;
  std::optional<double> fomPercent, r2, reducedChi2;
  std::vector<SavedPeak> peaks;
  bool operator==(const SavedResults&) const = default;
};

struct SavedAnalysis {
  std::string curveName;
  // A curve read from a file: its absolute path and the SHA-256 (hex) it had
  // when saved. Without a path the run's points are embedded instead.
  std::string curvePath;
  std::string curveSha256;
  // The record of an instrument's file (1-based) the curve is; absent for
  // a curve file.
  std::optional<int> curveRecord;
  std::vector<double> temperaturesK;
  std::vector<double> signal;
  std::optional<double> heatingRateKPerMin;

  // The fields' texts, as typed.
  std::string heatingRate;
  bool rateInKPerS = false;  // else K/min
  std::string rangeLowK, rangeHighK, riseLowK, riseHighK;
  fit::PeakOrder order = fit::PeakOrder::kGeneral;
  fit::BackgroundKind background = fit::BackgroundKind::kNone;
  bool invertSign = false;
  bool logIntensity = false;
  // The constants' name (PhysicalConstants::name); empty in a file saved
  // before the choice: the curve's default then.
  std::string constants;
  // As tsc-cli fit --weights, --loss and --starts; absent keys: the defaults.
  fit::Weighting weighting = fit::Weighting::kNone;
  fit::LossKind loss = fit::LossKind::kLinear;
  int starts = 1;
  int monteCarloReplicas = 0;  // 0: none
  // The electrode area as typed (mm²), and the parameters held in the fit.
  std::string areaMm2;
  std::vector<fit::FixedParameter> fixedParameters;
  std::optional<int> peakCount;  // absent: the window keeps its own
  bool automaticPeaks = false;
  std::vector<double> startPeaksK;
  std::vector<int> peakColours;
  // Present whenever the file has a "results" key, even a malformed one.
  std::optional<SavedResults> results;

  bool operator==(const SavedAnalysis&) const = default;
};

enum class SavedAnalysisRefusal {
  kNotJson,             // syntax, or a number beyond a double (1e999)
  kNotAnAnalysis,       // not an object with "format": "tsc-analysis"
  kCurveTooShort,       // fewer than kMinCurvePoints embedded points
  kCurveUneven,         // temperatures and signal differ in length
  kCurveNotAscending,   // temperatures not strictly increasing
  kBeyondBounds,        // nested deeper than 8, or a list or object longer than any
                        // analysis holds (1000 values; a curve's points as many as a
                        // curve file can hold): refused while parsing
};

using SavedAnalysisRead = std::variant<SavedAnalysis, SavedAnalysisRefusal>;

SavedAnalysisRead ReadSavedAnalysis(std::string_view json);

// Indented UTF-8 JSON, keys in order; numbers written so they read back
// exactly. Never throws on a text that is not UTF-8 (bad bytes are replaced).
std::string SavedAnalysisJson(const SavedAnalysis& analysis);

// The saved start peaks that fit the curve actually opened (its path may
// name a file that changed): finite, within its temperatures, at most
// fit::kMaxPeaks; each keeps the colour saved at its new index (else the
// index itself).
struct SavedStartPeaks {
  std::vector<double> temperaturesK;
  std::vector<int> colours;
};
SavedStartPeaks StartPeaksWithin(const SavedAnalysis& analysis,
                                 const std::vector<double>& curveTemperaturesK);

}  // namespace tsc::analysis
