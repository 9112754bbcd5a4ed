// SPDX-License-Identifier: GPL-3.0-or-later
// The backgrounds a fit can add under its peaks, as a table. The linear one
// is a + m·(T − T0) with T0 the first fitted temperature; the exponential one
// a + h·exp((T − Tend)/w), with h its height above a at the last fitted
// temperature, which keeps h on the scale of the data whatever w is. The
// thermal one (the heater's and sample's incandescence, which a reader
// records above ~600 K) c + a·exp(−Eb/kT), written as
// c + h·exp(Eb/k·(1/Tend − 1/T)) with h its height above c at Tend for the
// same reason.
#pragma once

#include "analysis/fit/curve_term.h"
#include "analysis/fit/fit_description.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tsc::analysis::fit {

struct LinearBackground {
  static constexpr int kParameters = 2;
  double firstK;
  template <typename T>
  auto Prepare(const T* p) const {
    return [p, firstK = firstK](double tempK) { return p[0] + p[1] * (tempK - firstK); };
  }
};

struct ExponentialBackground {
  static constexpr int kParameters = 3;
  double lastK;
  template <typename T>
  auto Prepare(const T* p) const {
    return [p, lastK = lastK](double tempK) {
      using std::exp;
      return p[0] + p[1] * exp((tempK - lastK) / p[2]);
    };
  }
};

struct BlackbodyBackground {
  static constexpr int kParameters = 3;
  double lastK;
  double boltzmannEvPerK;
  template <typename T>
  auto Prepare(const T* p) const {
    return [p, inverseLast = 1.0 / lastK, k = boltzmannEvPerK](double tempK) {
      using std::exp;
      return p[0] + p[1] * exp(p[2] / k * (inverseLast - 1.0 / tempK));
    };
  }
};

// Bounds of the thermal background's Eb (eV): the emission of a grey body
// seen through a reader's filters rises with 0.5–4 eV over 500–800 K.
inline constexpr double kMinBlackbodyEnergyEv = 0.5;
inline constexpr double kMaxBlackbodyEnergyEv = 4.0;
inline constexpr double kBlackbodyStartEnergyEv = 1.5;

// Bounds of the exponential's temperature scale w (K): narrower than a peak
// it would fit one, wider than this it is a straight line.
inline constexpr double kMinBackgroundScaleK = 5.0;
inline constexpr double kMaxBackgroundScaleK = 1000.0;

struct BackgroundModel {
  BackgroundKind kind;
  // Its name in --background and in a saved analysis ("background").
  const char* cliName;
  const char* savedName;
  const char* name;  // Japanese, in tables and the window's choice list
  std::vector<const char*> parameterNames;
  // Empty for no background.
  std::unique_ptr<CurveTerm> (*makeTerm)(double firstK, double lastK, double boltzmannEvPerK);
};

const BackgroundModel& BackgroundModelFor(BackgroundKind kind);
// Every background, in the order of BackgroundKind: the window's choice list
// and the CLI's names are made from it.
const std::vector<BackgroundModel>& BackgroundModels();
// The background of a --background name or of a saved analysis's
// "background"; empty for a name not listed.
std::optional<BackgroundKind> BackgroundKindOfCliName(std::string_view name);
std::optional<BackgroundKind> BackgroundKindOfSavedName(std::string_view name);

// Whether the background's parameter `index` keeps its unit (K, eV) when the
// curve is scaled, rather than the curve's unit.
inline bool BackgroundScaleFree(BackgroundKind kind, std::size_t index) {
  return (kind == BackgroundKind::kExponential || kind == BackgroundKind::kBlackbody) && index == 2;
}

}  // namespace tsc::analysis::fit
