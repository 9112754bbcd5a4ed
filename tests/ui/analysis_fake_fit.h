// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the analysis window's tests: a UTF-8 literal as a QString, and
// a fit that takes no time (one Gaussian per start, where the start is).
#pragma once

#include <QString>
#include <cmath>
#include <vector>

#include "analysis/fit/fit_description.h"
#include "analysis/fit/fit_result.h"

namespace tsc::ui::testing {

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A fit in no time: one Gaussian per start, where the start is.
inline tsc::analysis::fit::FitResult FakeFitOfStarts(
    const tsc::analysis::fit::FitDescription& description) {
  namespace fit = tsc::analysis::fit;
  fit::FitResult result;
  result.status = fit::FitStatus::kConverged;
  result.message = "収束しました";
  result.curves.temperaturesK = description.temperaturesK;
  result.curves.data = description.intensities;
  result.curves.fit = description.intensities;
  result.curves.residual.assign(description.temperaturesK.size(), 0.0);
  result.curves.background.assign(description.temperaturesK.size(), 0.0);
  for (double tm : description.startPeakTemperaturesK) {
    fit::PeakFit peak;
    peak.tmK = tm;
    peak.im = 1;
    peak.energyEv = 1;
    result.peaks.push_back(peak);
    std::vector<double> shape;
    for (double t : description.temperaturesK)
      shape.push_back(std::exp(-0.5 * std::pow((t - tm) / 8, 2)));
    result.curves.peaks.push_back(shape);
  }
  return result;
}

}  // namespace tsc::ui::testing
