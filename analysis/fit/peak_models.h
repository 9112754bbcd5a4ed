// SPDX-License-Identifier: GPL-3.0-or-later
// The kinetic models a peak can follow, as a table: name, parameters with
// units, the functor that evaluates the peak, and the order to start from.
#pragma once

#include "analysis/fit/curve_term.h"
#include "analysis/fit/fit_description.h"
#include "analysis/fit/peak_shape.h"

#include <memory>
#include <optional>
#include <vector>

namespace tsc::analysis::fit {

// Parameter block of a peak: Tm [K], Im, E [eV] and, for the general order, b.
enum PeakParameter { kTm = 0, kIm = 1, kEnergy = 2, kOrder = 3 };

struct FirstOrderPeak {
  static constexpr int kParameters = 3;
  double boltzmannEvPerK;
  template <typename T>
  PeakCurve<T> Prepare(const T* p) const {
    return MakePeakCurve(p[kTm], p[kIm], p[kEnergy], T(1.0), boltzmannEvPerK);
  }
};

struct SecondOrderPeak {
  static constexpr int kParameters = 3;
  double boltzmannEvPerK;
  template <typename T>
  PeakCurve<T> Prepare(const T* p) const {
    return MakePeakCurve(p[kTm], p[kIm], p[kEnergy], T(2.0), boltzmannEvPerK);
  }
};

struct GeneralOrderPeak {
  static constexpr int kParameters = 4;
  double boltzmannEvPerK;
  template <typename T>
  PeakCurve<T> Prepare(const T* p) const {
    return MakePeakCurve(p[kTm], p[kIm], p[kEnergy], p[kOrder], boltzmannEvPerK);
  }
};

struct PeakModel {
  PeakOrder order;
  const char* name;  // Japanese
  std::vector<const char*> parameterNames;
  // b of the model when fixed; empty when b is fitted.
  std::optional<double> fixedOrder;
  double startOrder;
  std::unique_ptr<CurveTerm> (*makeTerm)(double boltzmannEvPerK);
};

const PeakModel& PeakModelFor(PeakOrder order);

// Bounds that keep b physical; the fit starts general-order peaks inside them.
inline constexpr double kMinOrder = 1.0;
inline constexpr double kMaxOrder = 2.5;

}  // namespace tsc::analysis::fit
