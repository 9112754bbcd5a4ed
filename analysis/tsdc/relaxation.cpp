// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/tsdc/relaxation.h"

#include <boost/math/special_functions/expint.hpp>

#include <cmath>

#include "text/tsdc_texts.h"

namespace tsc::analysis::tsdc {
namespace {

// Errors become NaN or ±inf rather than exceptions: a value beyond a double
// is the caller's to refuse.
using NoThrow = boost::math::policies::policy<
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

bool PositiveFinite(double value) { return std::isfinite(value) && value > 0; }

// ln of the Eyring prefactor k/h·exp(ΔS/k) (1/(s·K)), so that 1/τ = that·T·exp(−ΔH/kT).
double LnEyringPrefactor(const Relaxation& r, const PhysicalConstants& c) {
  const double gasConstant = c.boltzmannJPerK * c.avogadroPerMol;
  return std::log(c.boltzmannJPerK / c.planckJS) + r.entropyJPerMolK / gasConstant;
}

// ∫_0^T dT′/τ(T′).
double RateIntegral(const Relaxation& r, double t, const PhysicalConstants& c) {
  const double x = r.energyEv / (c.BoltzmannEvPerK() * t);
  if (r.law == RelaxationLaw::kArrhenius) {
    return t * boost::math::expint(2, x, NoThrow()) / r.tau0S;
  }
  // ∫_0^T T′ exp(−a/T′) dT′ = T² E3(a/T).
  return std::exp(LnEyringPrefactor(r, c)) * t * t * boost::math::expint(3, x, NoThrow());
}

}  // namespace

std::optional<std::string> CheckRelaxation(const Relaxation& r) {
  const bool ok = PositiveFinite(r.energyEv) && PositiveFinite(r.chargeC) &&
                  (r.law == RelaxationLaw::kEyring ? std::isfinite(r.entropyJPerMolK)
                                                   : PositiveFinite(r.tau0S));
  if (ok) return std::nullopt;
  return std::string(text::kTsdcBadRelaxation);
}

double RelaxationTimeS(const Relaxation& r, double t, const PhysicalConstants& c) {
  const double x = r.energyEv / (c.BoltzmannEvPerK() * t);
  if (r.law == RelaxationLaw::kArrhenius) return r.tau0S * std::exp(x);
  return std::exp(x - LnEyringPrefactor(r, c) - std::log(t));
}

std::vector<double> DepolarizationCurrentA(const Relaxation& r, double startK, double rateKPerS,
                                           std::span<const double> temperaturesK,
                                           const PhysicalConstants& c) {
  const double start = RateIntegral(r, startK, c);
  std::vector<double> current;
  current.reserve(temperaturesK.size());
  for (double t : temperaturesK) {
    const double released = (RateIntegral(r, t, c) - start) / rateKPerS;
    // Q0/τ·exp(−released) in logarithms, so neither a huge 1/τ nor a tiny
    // exponential alone leaves the double.
    const double lnCurrent = std::log(r.chargeC) - std::log(RelaxationTimeS(r, t, c)) - released;
    current.push_back(std::exp(lnCurrent));
  }
  return current;
}

std::optional<double> DepolarizationPeakK(const Relaxation& r, double rateKPerS,
                                          const PhysicalConstants& c) {
  // g(T) = d ln(1/τ)/dT − 1/(βτ) falls from positive to negative through the
  // peak; bisection in ln T.
  const auto g = [&](double t) {
    const double k = c.BoltzmannEvPerK();
    const double slope = r.energyEv / (k * t * t) + (r.law == RelaxationLaw::kEyring ? 1.0 / t : 0.0);
    return slope - 1.0 / (rateKPerS * RelaxationTimeS(r, t, c));
  };
  double low = 1e-3, high = 1e5;
  if (!(g(low) > 0) || !(g(high) < 0)) return std::nullopt;
  for (int i = 0; i < 200; ++i) {
    const double mid = std::sqrt(low * high);
    (g(mid) > 0 ? low : high) = mid;
  }
  return std::sqrt(low * high);
}

}  // namespace tsc::analysis::tsdc
