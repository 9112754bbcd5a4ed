// Starting values of a peak fit read off the curve: where the peaks are
// (maxima and shoulders of a smoothed curve) and how wide they are.
#pragma once

#include <vector>

namespace tsc::analysis::fit {

struct StartPeak {
  double tmK = 0.0;
  double im = 0.0;
  double energyEv = 0.0;
};

// Light repeated moving average; keeps the ends, works on uneven steps.
std::vector<double> SmoothCurve(const std::vector<double>& values, int halfWidth, int passes);

// Maxima and shoulders (local minima of a negative second derivative) of the
// smoothed curve, highest first, at most one within a few steps of another.
// Temperatures strictly increasing, at least 5 points.
std::vector<double> FindPeakTemperatures(const std::vector<double>& temperaturesK,
                                         const std::vector<double>& intensities);

// A start for a peak at each given temperature: height from the smoothed
// curve, energy from the curvature of ln I at the peak, which for order b is
// about −(E/kTm²)²/b. Where that curvature is not negative (a shoulder),
// the energy takes the median E/kTm of the others (or 35).
std::vector<StartPeak> EstimateStartPeaks(const std::vector<double>& temperaturesK,
                                          const std::vector<double>& intensities,
                                          const std::vector<double>& peakTemperaturesK,
                                          double startOrder, double boltzmannEvPerK);

}  // namespace tsc::analysis::fit
