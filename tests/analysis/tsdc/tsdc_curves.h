// SPDX-License-Identifier: GPL-3.0-or-later
// Depolarization curves with known relaxations, for round trips, and a
// seeded Gaussian noise that is the same on every standard library.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/tsdc/relaxation.h"

namespace tsc::analysis::tsdc::test {

struct Curve {
  std::vector<double> temperaturesK;
  std::vector<double> currentA;
  double peakK = 0;
};

// From 0.8·Tm to 1.12·Tm in steps of Tm/500 (about 200 points over the
// peak, whatever its temperature), heating from the first point.
inline Curve DebyeCurve(const Relaxation& relaxation, double rateKPerS,
                        const PhysicalConstants& c = kCodata2018) {
  Curve curve;
  curve.peakK = DepolarizationPeakK(relaxation, rateKPerS, c).value_or(0);
  const double step = curve.peakK / 500;
  for (int i = 0; i <= 160; ++i) curve.temperaturesK.push_back(0.8 * curve.peakK + i * step);
  curve.currentA = DepolarizationCurrentA(relaxation, curve.temperaturesK.front(), rateKPerS,
                                          curve.temperaturesK, c);
  return curve;
}

// Adds Gaussian noise of sd = share × the curve's highest value (Box–Muller
// on mt19937's raw draws, which the standard fixes exactly).
inline void AddNoise(std::vector<double>& values, double share, std::uint32_t seed) {
  double top = 0;
  for (double v : values) top = std::max(top, v);
  std::mt19937 draws(seed);
  const auto uniform = [&] { return (static_cast<double>(draws()) + 0.5) / 4294967296.0; };
  for (double& v : values) {
    const double g = std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
    v += share * top * g;
  }
}

}  // namespace tsc::analysis::tsdc::test
