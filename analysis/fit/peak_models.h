// SPDX-License-Identifier: GPL-3.0-or-later
// The kinetic models a peak can follow, as a table: name, parameters with
// units, the functor that evaluates the peak, and the order to start from.
#pragma once

#include "analysis/fit/curve_term.h"
#include "analysis/fit/distribution_peaks.h"
#include "analysis/fit/fit_description.h"
#include "analysis/fit/peak_shape.h"
#include "analysis/fit/trap_model_peaks.h"

#include <ceres/jet.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tsc::analysis::fit {

// Parameter block of a peak: Tm [K], Im, E [eV] and, for the general order,
// b; the other models hold their own parameter (R, α, σE) in b's place.
enum PeakParameter { kTm = 0, kIm = 1, kEnergy = 2, kOrder = 3 };

// A peak of kinetic order b: fixed at kFixedOrder, or the block's fourth
// parameter when kFixedOrder is 0.
template <int kFixedOrder>
struct KineticOrderPeak {
  static constexpr int kParameters = kFixedOrder == 0 ? 4 : 3;
  double boltzmannEvPerK;
  template <typename T>
  static T OrderOf(const T* p) {
    if constexpr (kFixedOrder == 0) {
      return p[kOrder];
    } else {
      return T(static_cast<double>(kFixedOrder));
    }
  }
  template <typename T>
  PeakCurve<T> Prepare(const T* p) const {
    return MakePeakCurve(p[kTm], p[kIm], p[kEnergy], OrderOf(p), boltzmannEvPerK);
  }
  template <typename T>
  T LogArea(const T* p) const {
    return LogPeakArea(p[kTm], p[kIm], p[kEnergy], OrderOf(p), boltzmannEvPerK);
  }
  template <typename T>
  T LogFrequencyFactor(const T* p, double heatingRateKPerS) const {
    return fit::LogFrequencyFactor(p[kTm], p[kEnergy], OrderOf(p), heatingRateKPerS,
                                   boltzmannEvPerK);
  }
};

using FirstOrderPeak = KineticOrderPeak<1>;
using SecondOrderPeak = KineticOrderPeak<2>;
using GeneralOrderPeak = KineticOrderPeak<0>;

using PeakJet = ceres::Jet<double, 4>;

struct PeakModel {
  PeakOrder order = PeakOrder::kFirst;
  // Its name in tsc-cli fit --order, in a saved analysis ("order") and, in
  // Japanese, in the tables of results and in the window's choice list.
  const char* cliName = nullptr;
  const char* savedName = nullptr;
  const char* name = nullptr;
  const char* choice = nullptr;
  std::vector<const char*> parameterNames = {};
  // b of the model when fixed; empty when the block has a fourth parameter
  // (b or the model's own).
  std::optional<double> fixedOrder = std::nullopt;
  // The b that start values are estimated with (the nearest kinetic order).
  double startOrder = 1.0;
  std::unique_ptr<CurveTerm> (*makeTerm)(double boltzmannEvPerK) = nullptr;
  // ln of the whole peak's area (∫ I dT from 0 K) and ln s (1/s) for a
  // heating rate in K/s, from a block (a jet of 4 whatever the block's size).
  double (*logArea)(const double* block, double boltzmannEvPerK) = nullptr;
  PeakJet (*logFrequencyFactor)(const PeakJet* block, double heatingRateKPerS,
                                double boltzmannEvPerK) = nullptr;
  // The name of b or of the model's own parameter in files (JSON keys, CSV
  // columns): "b", "R", "alpha" or "E_width" (σE in eV), and the header of
  // its column in the peak tables.
  const char* fourthKey = "b";
  const char* column = "b";
  // The fourth parameter, when there is one: whether it is b, its bounds,
  // start, and the range further starts draw it from.
  bool fourthIsOrder = false;
  double fourthLow = 0.0, fourthHigh = 0.0, fourthStart = 0.0;
  double perturbLow = 0.0, perturbHigh = 0.0;
  // Whether the global fit over several heating rates takes the model.
  bool global = false;
};

// Every model, in the order of PeakOrder: the window's choice lists and the
// CLI's names are made from it.
const std::vector<PeakModel>& PeakModels();
const PeakModel& PeakModelFor(PeakOrder order);
// The model of a --order name or of a saved analysis's "order"; empty for
// a name not listed.
std::optional<PeakOrder> PeakOrderOfCliName(std::string_view name);
std::optional<PeakOrder> PeakOrderOfSavedName(std::string_view name);

// Bounds that keep b physical; the fit starts general-order peaks inside them.
inline constexpr double kMinOrder = 1.0;
inline constexpr double kMaxOrder = 2.5;
// R and α stop this short of 0 (first order) and 1 (second order), where
// their forms divide by zero; the curves there differ by far less than noise.
inline constexpr double kModelParameterMargin = 1e-6;
// σE of a distribution of depths, eV: below 1e-4 eV a peak is first order
// to far better than any measurement; 0.5 eV spreads it over hundreds of kelvin.
inline constexpr double kMinEnergyWidthEv = 1e-4;
inline constexpr double kMaxEnergyWidthEv = 0.5;

}  // namespace tsc::analysis::fit
