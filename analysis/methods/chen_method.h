// SPDX-License-Identifier: GPL-3.0-or-later
// Chen's peak-shape method: activation energies from the widths tau, delta
// and omega with coefficients that depend on the geometric factor, and the
// frequency factor from the peak condition.
#pragma once

#include <optional>

#include "analysis/common/analysis_status.h"
#include "analysis/common/constants.h"
#include "analysis/methods/peak_characteristics.h"

namespace tsc::analysis {

enum class PeakWidth { kTau, kDelta, kOmega };

// E = c * k*Tm^2 / width - b * 2*k*Tm, with
//   c_tau = 1.51 + 3.0 (mu - 0.42),  b_tau = 1.58 + 4.2 (mu - 0.42)
//   c_delta = 0.976 + 7.3 (mu - 0.42), b_delta = 0
//   c_omega = 2.52 + 10.2 (mu - 0.42), b_omega = 1
struct ChenCoefficients {
  double c = 0;
  double b = 0;
};
ChenCoefficients ChenCoefficientsFor(PeakWidth width, double geometricFactor);

struct ChenResult {
  AnalysisStatus status;
  double energyTauEv = 0;
  double energyDeltaEv = 0;
  double energyOmegaEv = 0;
  double meanEnergyEv = 0;  // mean of the three
  // From the peak condition with the mean energy: first order for a
  // suggestion of first order, else general order with the b that matches
  // the geometric factor (2 for second order). Needs the heating rate; left
  // out when exp(E/kTm) is beyond the range of a double.
  std::optional<double> frequencyFactorPerS;
  double kineticOrderB = 1;  // the b used for the frequency factor
};

// Needs a peak whose status is ok and positive widths; a non-positive
// energy is reported as a failed status with the values kept.
ChenResult ChenMethod(const PeakCharacteristics& peak, std::optional<double> heatingRateKPerS,
                      const PhysicalConstants& constants);

}  // namespace tsc::analysis
