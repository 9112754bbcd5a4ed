// SPDX-License-Identifier: GPL-3.0-or-later
// What a one-peak method (Chen's, initial rise) sees of a curve: the points
// within a range, or a fitted peak as the data show it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "analysis/fit/fit_result.h"

namespace tsc::analysis {

struct PeakCurve {
  std::vector<double> temperaturesK;
  std::vector<double> signal;
};

// Whether lowK <= temperatureK <= highK; an end left out does not limit.
bool WithinBounds(double temperatureK, std::optional<double> lowK, std::optional<double> highK);

// The points within the bounds, in their order; the curve need not be
// sorted. Both spans are read up to the shorter one's length.
PeakCurve PointsWithinBounds(std::span<const double> temperaturesK,
                             std::span<const double> signal, std::optional<double> lowK,
                             std::optional<double> highK);

// Fitted peak `peak` (0-based, by Tm) as the data show it: data − fit + the
// peak, so the other peaks and the background are taken away but the noise
// stays; only where the fitted peak is above 1 % of its height, around its
// top, so the neighbours' leftovers do not bend its shape. Empty for a peak
// the fit does not have.
PeakCurve FittedPeakCurve(const fit::FitCurves& curves, std::size_t peak);

// After a fit (peak of it given): FittedPeakCurve; else, or for a peak
// outside the fit (peak < 0 included), the points within the bounds.
PeakCurve CurveOfPeak(std::span<const double> temperaturesK, std::span<const double> signal,
                      const fit::FitResult* fit, int peak, std::optional<double> lowK,
                      std::optional<double> highK);

}  // namespace tsc::analysis
