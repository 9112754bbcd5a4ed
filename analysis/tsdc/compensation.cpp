// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/tsdc/compensation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "analysis/common/value_text.h"
#include "analysis/methods/line_fit.h"
#include "text/tsdc_texts.h"

namespace tsc::analysis::tsdc {
namespace {

// Fits log10 τ0 against E by a straight line and turns its slope and intercept into the
// compensation point Tc, τc. FitCompensation first marks the curves whose numbers can be used,
// fits them through FitMarked, measures the scatter, and fits at most once more without the
// outliers. The marks are vectors parallel to the input, so an index means the same curve in the
// marks, the residuals and the warnings. DistinctEnergies has to pass before each fit, since equal
// energies leave the slope undefined.
struct Line {
  LineFit fit;
  double r2 = 0;
};

// log10 τ0 against E over the curves marked.
Line FitMarked(std::span<const CompensationPoint> curves, const std::vector<bool>& use) {
  std::vector<double> x, y;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (!use[i]) continue;
    x.push_back(curves[i].energyEv);
    y.push_back(curves[i].log10Tau0);
  }
  Line line;
  line.fit = FitLine(x, y);
  double mean = 0;
  for (double v : y) mean += v;
  mean /= static_cast<double>(y.size());
  double residual = 0, total = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double r = y[i] - (line.fit.intercept + line.fit.slope * x[i]);
    residual += r * r;
    total += (y[i] - mean) * (y[i] - mean);
  }
  // When every y is equal the total is 0 and the ratio would be 0/0, so a flat line counts as a
  // perfect fit.
  line.r2 = total > 0 ? 1.0 - residual / total : 1.0;
  return line;
}

bool DistinctEnergies(std::span<const CompensationPoint> curves, const std::vector<bool>& use) {
  std::vector<double> e;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (use[i]) e.push_back(curves[i].energyEv);
  }
  // std::unique drops only neighbouring repeats, hence the sort. Energies count as distinct unless
  // exactly equal.
  std::sort(e.begin(), e.end());
  return std::unique(e.begin(), e.end()) - e.begin() >= 2;
}

}  // namespace

CompensationResult FitCompensation(std::span<const CompensationPoint> curves,
                                   const PhysicalConstants& constants) {
  CompensationResult result;
  std::vector<bool> use(curves.size(), true);
  std::size_t usable = 0;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    use[i] = std::isfinite(curves[i].energyEv) && std::isfinite(curves[i].log10Tau0) &&
             curves[i].energyEv > 0;
    usable += use[i] ? 1 : 0;
  }
  if (usable < kMinCompensationCurves) {
    result.status = AnalysisStatus::Failed(fmt::format(text::kTsdcCompensationTooFew, usable));
    return result;
  }
  if (!DistinctEnergies(curves, use)) {
    result.status = AnalysisStatus::Failed(text::kTsdcCompensationSameEnergy);
    return result;
  }
  Line line = FitMarked(curves, use);
  // Residuals against the line through all, their robust scale (median
  // absolute residual), and one refit without the curves beyond it.
  std::vector<double> absolute;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (use[i]) {
      absolute.push_back(std::abs(curves[i].log10Tau0 -
                                  (line.fit.intercept + line.fit.slope * curves[i].energyEv)));
    }
  }
  std::nth_element(absolute.begin(), absolute.begin() + absolute.size() / 2, absolute.end());
  const double scale = 1.4826 * absolute[absolute.size() / 2];
  // The factor 1.4826 makes a median absolute residual comparable to a Gaussian standard
  // deviation. Residuals of 0.01, 0.02, 0.02, 0.03 and 0.9 have median 0.02, so 3 × 0.0297 = 0.089
  // and the floor of 0.1 decides; without it, nearly collinear curves would be dropped for tiny
  // deviations.
  const double limit = std::max(3.0 * scale, kCompensationFloorDecades);
  std::vector<bool> follows = use;
  std::size_t followers = 0;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (!use[i]) continue;
    const double r =
        curves[i].log10Tau0 - (line.fit.intercept + line.fit.slope * curves[i].energyEv);
    follows[i] = std::abs(r) <= limit;
    followers += follows[i] ? 1 : 0;
  }
  if (followers >= kMinCompensationCurves && followers < usable &&
      DistinctEnergies(curves, follows)) {
    line = FitMarked(curves, follows);
  } else {
    // No refit took place, so the marks go back to all usable curves; otherwise warnings would
    // name curves that the line still includes.
    follows = use;
  }
  result.follows = follows;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    // Taken against the final line, so a curve left out shows its full distance; NaN holds the
    // place of an unusable one.
    const double r = use[i] ? curves[i].log10Tau0 -
                                  (line.fit.intercept + line.fit.slope * curves[i].energyEv)
                            : NAN;
    result.residualDecades.push_back(r);
    if (use[i] && !follows[i]) {
      result.warnings.push_back(
          fmt::format(text::kTsdcCompensationOffLaw, i + 1, SignificantText(r, 6)));
    }
  }
  // log10 τ0 = log10 τc − E/(k Tc ln 10): slope b = −1/(k Tc ln 10).
  const double b = line.fit.slope;
  // Written as a negation so that a NaN slope is refused along with zero and positive ones, before
  // the divisions by b.
  if (!(b < 0)) {
    result.status =
        AnalysisStatus::Failed(fmt::format(text::kTsdcCompensationNoLaw, SignificantText(b, 6)));
    return result;
  }
  const double k = constants.BoltzmannEvPerK();
  const double ln10 = std::log(10.0);
  // With k = 8.617e-5 eV/K, a slope of −12.6 decades per eV gives Tc ≈ 400 K. The error below is
  // the slope's, multiplied by |dTc/db| = 1/(k ln 10 b²).
  result.tcK = -1.0 / (k * ln10 * b);
  result.tcSigmaK = line.fit.slopeError / (k * ln10 * b * b);
  result.log10TauC = line.fit.intercept;
  result.log10TauCSigma = line.fit.interceptError;
  result.tauCS = std::pow(10.0, line.fit.intercept);
  result.r2 = line.r2;
  result.status = AnalysisStatus::Ok();
  return result;
}

}  // namespace tsc::analysis::tsdc
