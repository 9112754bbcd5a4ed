// SPDX-License-Identifier: GPL-3.0-or-later
// Curves of one first-order trap (E = 1 eV, s = 1e12 1/s) at a heating
// rate, for the heating-rate tab's tests and pictures.
#pragma once

#include <cmath>
#include <vector>

#include "analysis/fit/peak_shape.h"
#include "analysis/common/measured_curve.h"

namespace tsc::ui::testing {

inline constexpr double kBoltzmannEvPerK = 8.617333262e-5;
inline constexpr double kEnergyEv = 1.0;
inline constexpr double kFrequencyPerS = 1e12;

// Tm of the first-order peak: beta*E/(k*Tm^2) = s*exp(-E/(k*Tm)), by bisection.
inline double PeakTemperature(double betaKPerS) {
  double low = 200, high = 800;
  for (int i = 0; i < 200; ++i) {
    const double t = 0.5 * (low + high);
    const double lhs = betaKPerS * kEnergyEv / (kBoltzmannEvPerK * t * t);
    const double rhs = kFrequencyPerS * std::exp(-kEnergyEv / (kBoltzmannEvPerK * t));
    (rhs > lhs ? high : low) = t;
  }
  return 0.5 * (low + high);
}

// The trap's curve at this rate, 1 K apart around its peak.
inline tsc::analysis::MeasuredCurve CurveAt(double betaKPerS, bool rateInHeader) {
  tsc::analysis::MeasuredCurve curve;
  const double tm = PeakTemperature(betaKPerS);
  for (double t = std::floor(tm) - 60; t <= tm + 40; t += 1.0) {
    curve.temperaturesK.push_back(t);
    curve.signal.push_back(tsc::analysis::fit::PeakIntensity(t, tm, 1.0, kEnergyEv, 1.0,
                                                             kBoltzmannEvPerK));
  }
  if (rateInHeader) {
    curve.fromResultFile = true;
    curve.heatingRateKPerMin = betaKPerS * 60;
  }
  return curve;
}

// The same with a peak of 0.7 its height 70 K below, on points of its own:
// the signal rises past half maximum again outside the main peak.
inline tsc::analysis::MeasuredCurve TwinCurveAt(double betaKPerS) {
  tsc::analysis::MeasuredCurve curve = CurveAt(betaKPerS, true);
  const double tm = PeakTemperature(betaKPerS);
  std::vector<double> t, y;
  for (double k = std::floor(tm) - 130; k < curve.temperaturesK.front(); k += 1.0) {
    t.push_back(k);
    y.push_back(0);
  }
  t.insert(t.end(), curve.temperaturesK.begin(), curve.temperaturesK.end());
  y.insert(y.end(), curve.signal.begin(), curve.signal.end());
  for (std::size_t j = 0; j < t.size(); ++j)
    y[j] += 0.7 * tsc::analysis::fit::PeakIntensity(t[j], tm - 70, 1.0, kEnergyEv, 1.0,
                                                    kBoltzmannEvPerK);
  curve.temperaturesK = t;
  curve.signal = y;
  return curve;
}

}  // namespace tsc::ui::testing
