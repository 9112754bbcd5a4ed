// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/methods/chen_method.h"

#include <algorithm>
#include <cmath>

#include "text/analysis_texts.h"

namespace tsc::analysis {
namespace {

// Chen's coefficients are linear in mu_g - 0.42, one row per width.
struct ChenRow {
  PeakWidth width;
  double c0, cSlope, b0, bSlope;
};
constexpr ChenRow kChenRows[] = {
    {PeakWidth::kTau, 1.51, 3.0, 1.58, 4.2},
    {PeakWidth::kDelta, 0.976, 7.3, 0.0, 0.0},
    {PeakWidth::kOmega, 2.52, 10.2, 1.0, 0.0},
};

double ChenEnergyEv(PeakWidth width, double widthK, double mu, double tm, double k) {
  const ChenCoefficients cb = ChenCoefficientsFor(width, mu);
  return cb.c * k * tm * tm / widthK - cb.b * 2 * k * tm;
}

// The order b taken for the frequency factor: 1 and 2 for the two named
// orders, between them in proportion to mu_g from 0.42 to 0.52.
double OrderFromShape(OrderSuggestion order, double mu) {
  switch (order) {
    case OrderSuggestion::kFirst: return 1;
    case OrderSuggestion::kSecond: return 2;
    default: return std::clamp(1 + (mu - 0.42) / 0.10, 1.0, 2.0);
  }
}

}  // namespace

ChenCoefficients ChenCoefficientsFor(PeakWidth width, double geometricFactor) {
  for (const ChenRow& row : kChenRows) {
    if (row.width == width) {
      const double d = geometricFactor - 0.42;
      return {row.c0 + row.cSlope * d, row.b0 + row.bSlope * d};
    }
  }
  return {};
}

ChenResult ChenMethod(const PeakCharacteristics& peak, std::optional<double> heatingRateKPerS,
                      const PhysicalConstants& constants) {
  ChenResult result;
  if (!peak.status.ok || !(peak.tauK > 0 && peak.deltaK > 0 && peak.omegaK > 0 &&
                           peak.peakTemperatureK > 0)) {
    result.status = AnalysisStatus::Failed(text::kChenNeedsPeak);
    return result;
  }
  const double k = constants.BoltzmannEvPerK();
  const double tm = peak.peakTemperatureK;
  const double mu = peak.geometricFactor;
  result.energyTauEv = ChenEnergyEv(PeakWidth::kTau, peak.tauK, mu, tm, k);
  result.energyDeltaEv = ChenEnergyEv(PeakWidth::kDelta, peak.deltaK, mu, tm, k);
  result.energyOmegaEv = ChenEnergyEv(PeakWidth::kOmega, peak.omegaK, mu, tm, k);
  result.meanEnergyEv = (result.energyTauEv + result.energyDeltaEv + result.energyOmegaEv) / 3;
  result.kineticOrderB = OrderFromShape(peak.order, mu);
  if (!(result.energyTauEv > 0 && result.energyDeltaEv > 0 && result.energyOmegaEv > 0)) {
    result.status = AnalysisStatus::Failed(text::kChenEnergyNotPositive);
    return result;
  }
  result.status = AnalysisStatus::Ok();
  if (heatingRateKPerS && std::isfinite(*heatingRateKPerS) && *heatingRateKPerS > 0) {
    // beta*E/(k*Tm^2) = s*exp(-E/(k*Tm)) * (1 + (b-1)*2kTm/E): the general
    // order's peak condition with the integral near the peak taken as
    // approximately k*Tm^2/E * exp(-E/kTm); exact for b = 1.
    const double e = result.meanEnergyEv;
    const double correction = 1 + (result.kineticOrderB - 1) * 2 * k * tm / e;
    const double s = *heatingRateKPerS * e / (k * tm * tm) * std::exp(e / (k * tm)) / correction;
    if (std::isfinite(s)) result.frequencyFactorPerS = s;
  }
  return result;
}

}  // namespace tsc::analysis
