// SPDX-License-Identifier: GPL-3.0-or-later
// Starting values of a peak fit read off the curve: where the peaks are
// (maxima and shoulders of a smoothed curve) and how wide they are. Every
// routine here takes time proportional to the number of points.
#pragma once

#include <cstddef>
#include <vector>

namespace tsc::analysis::fit {

struct StartPeak {
  double tmK = 0.0;
  double im = 0.0;
  double energyEv = 0.0;
};

// Repeated moving average over 2·halfWidth + 1 points (fewer at the ends,
// kept symmetric); running sums, so linear in the points whatever the width.
std::vector<double> SmoothCurve(const std::vector<double>& values, int halfWidth, int passes);

// A place where the curve holds a peak: a maximum of the smoothed curve or a
// shoulder (a minimum of its negative second derivative away from maxima).
struct PeakCandidate {
  double tmK = 0.0;
  double height = 0.0;  // of the smoothed curve there
  bool shoulder = false;
};

// Maxima first, then shoulders, each group highest first; at most one within
// a few smoothing widths of another; ignores what stays below 1 % of the top.
// Temperatures strictly increasing; empty below 5 points.
std::vector<PeakCandidate> FindPeakCandidates(const std::vector<double>& temperaturesK,
                                              const std::vector<double>& intensities);

// The temperatures of FindPeakCandidates, in the same order (the analysis
// window's marker search, F4).
std::vector<double> FindPeakTemperatures(const std::vector<double>& temperaturesK,
                                         const std::vector<double>& intensities);

// A start for a peak at each given temperature: height from the smoothed
// curve, energy from the half-widths on the sides where the curve falls to
// half without rising again (Chen's τ and δ forms for the order startOrder),
// corrected for the smoothing's own width. The narrower side wins, as a
// neighbour can only widen a peak. E/kTm is kept within 20–60, the range of
// physical frequency factors; a peak with no clean side takes the median
// E/kTm of the others (or 35).
std::vector<StartPeak> EstimateStartPeaks(const std::vector<double>& temperaturesK,
                                          const std::vector<double>& intensities,
                                          const std::vector<double>& peakTemperaturesK,
                                          double startOrder, double boltzmannEvPerK);

// The smoothing width the finder uses for n points.
int DefaultHalfWidth(std::size_t n);

}  // namespace tsc::analysis::fit
