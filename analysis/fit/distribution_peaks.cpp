// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/distribution_peaks.h"

#include <boost/math/tools/roots.hpp>

#include <cstdint>
#include <limits>

namespace tsc::analysis::fit {

// Ties the parameters of a distribution peak to the forward model. The trap level built from them
// feeds both the placing of depth pieces at one temperature and the search for the ln s′ whose
// release peaks at tmK. The work is done at unit heating, in plain doubles. Input that cannot be
// used, or a standard exception from the model, becomes no pieces or NaN.
ModelTrapLevel DistributionTrap(bool gaussian, double energyEv, double widthEv, double lnFactor) {
  return {gaussian ? TrapModel::kGaussianDepths : TrapModel::kExponentialDepths, energyEv,
          std::exp(lnFactor), 1.0, widthEv};
}

detail::DepthPieces PiecesAt(bool gaussian, double energyEv, double widthEv, double lnFactor,
                             double kelvinPerEv, double tempK) {
  // Negating the whole test also catches NaN, such as the ln s′ of a failed root search.
  if (!(std::isfinite(lnFactor) && energyEv > 0.0 && widthEv > 0.0 && tempK > 0.0)) return {};
  try {
    return detail::DistributionPieces(DistributionTrap(gaussian, energyEv, widthEv, lnFactor),
                                      kUnitHeating, kelvinPerEv, tempK);
  } catch (const std::exception&) {
    return {};
  }
}

DistributionRoot SolveDistributionFactor(bool gaussian, double tmK, double energyEv,
                                         double widthEv, double kelvinPerEv) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (!(energyEv > 0.0 && widthEv > 0.0 && tmK > 0.0)) return {kNaN, kNaN};
  const auto condition = [&](double lnFactor) {
    return detail::DistributionRate(DistributionTrap(gaussian, energyEv, widthEv, lnFactor),
                                    kUnitHeating, kelvinPerEv, tmK, true)
        .relativeSlopePerK;
  };
  try {
    // From the first-order factor of the depth E (a/Tm² = s′·e^(−a/Tm)): a
    // larger s′ empties every depth sooner, so the condition falls with it.
    const double xm = energyEv * kelvinPerEv / tmK;
    // Logarithm of the first-order condition: for xm = 25 and tmK = 300, ln(25/300) + 25 is about
    // 22.5.
    const double firstOrder = std::log(xm / tmK) + xm;
    double lo = firstOrder - 1.0, hi = firstOrder + 1.0;
    // Each loop widens its end by up to 80. A NaN condition ends the loop and fails the sign test
    // below.
    for (int i = 0; i < 40 && condition(lo) < 0.0; ++i) lo -= 2.0;
    for (int i = 0; i < 40 && condition(hi) > 0.0; ++i) hi += 2.0;
    if (!(condition(lo) >= 0.0 && condition(hi) <= 0.0)) return {kNaN, kNaN};
    std::uintmax_t iterations = 60;
    const auto [a, b] = boost::math::tools::toms748_solve(
        condition, lo, hi, boost::math::tools::eps_tolerance<double>(48), iterations,
        detail::NoThrowPolicy());
    const double root = 0.5 * (a + b);
    // Central difference; Prepare divides its Newton step by this slope.
    constexpr double kStep = 1e-4;
    const double slope = (condition(root + kStep) - condition(root - kStep)) / (2.0 * kStep);
    return {root, slope};
  } catch (const std::exception&) {
    // Root finding that meets no sign change, at the far ends of the ranges.
    return {kNaN, kNaN};
  }
}

}  // namespace tsc::analysis::fit
