// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/kinetics/model_tm_search.h"

#include <algorithm>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <exception>

#include "analysis/common/no_throw_policy.h"
#include "text/analysis_texts.h"

namespace tsc::analysis::detail {
namespace {

// A root of f between lo and hi, whose values there differ in sign.
template <class F>
double RootBetween(F f, double lo, double hi) {
  std::uintmax_t iterations = 200;
  const auto [x0, x1] = boost::math::tools::toms748_solve(
      f, lo, hi, boost::math::tools::eps_tolerance<double>(50), iterations, NoThrowPolicy());
  return (x0 + x1) / 2;
}

ModelPeak Search(const ModelTmSearch& search) {
  const double t0 = search.startTemperatureK;
  double tm = search.firstOrderTmK;
  if (!(std::isfinite(tm) && tm > 0)) return {AnalysisStatus::Failed(text::kModelPeakNotFound)};
  if (search.gap) {
    // Other models peak near the first-order temperature of the same E and
    // s; widen the bracket until the condition changes sign.
    const auto& gap = search.gap;
    double lo = std::max(tm / 2, t0 > 0 ? t0 : tm / 2);
    double hi = tm * 2;
    for (int i = 0; i < 60 && gap(hi) > 0; ++i) hi *= 2;
    for (int i = 0; i < 60 && lo > t0 && gap(lo) < 0; ++i) lo = std::max(t0, lo / 2);
    if (!(gap(hi) <= 0)) return {AnalysisStatus::Failed(text::kModelPeakNotFound)};
    if (!(lo > 0 && gap(lo) > 0)) return {AnalysisStatus::Failed(text::kModelPeakBelowStart)};
    tm = RootBetween(gap, lo, hi);
  }
  if (!(tm > t0)) return {AnalysisStatus::Failed(text::kModelPeakBelowStart)};

  const double logPeak = search.logRate(tm);
  const double logHalf = logPeak - std::log(2.0);
  const auto aboveHalf = [&](double t) { return search.logRate(t) - logHalf; };

  // Below the peak but above the start (never at 0 K, where ln rate is -inf).
  double lo = std::max(t0, tm / 2);
  for (int i = 0; i < 60 && lo > t0 && aboveHalf(lo) >= 0; ++i) lo = std::max(t0, lo / 2);
  if (!(aboveHalf(lo) < 0 && lo > 0)) return {AnalysisStatus::Failed(text::kModelNoLowHalf)};
  double hi = tm * 1.5;
  for (int i = 0; i < 200 && aboveHalf(hi) > 0; ++i) hi = tm + 2 * (hi - tm);
  if (!(aboveHalf(hi) < 0)) return {AnalysisStatus::Failed(text::kModelPeakNotFound)};

  ModelPeak peak;
  peak.status = AnalysisStatus::Ok();
  peak.peakTemperatureK = tm;
  peak.peakReleasePerCm2PerS = search.trapDensityPerCm2 * std::exp(logPeak);
  peak.lowHalfTemperatureK = RootBetween(aboveHalf, lo, tm);
  peak.highHalfTemperatureK = RootBetween(aboveHalf, tm, hi);
  return peak;
}

}  // namespace

ModelPeak SearchModelTm(const ModelTmSearch& search) {
  try {
    ModelPeak peak = Search(search);
    const bool finite = std::isfinite(peak.peakTemperatureK) &&
                        std::isfinite(peak.peakReleasePerCm2PerS) &&
                        std::isfinite(peak.lowHalfTemperatureK) &&
                        std::isfinite(peak.highHalfTemperatureK);
    if (peak.status.ok && !finite) return {AnalysisStatus::Failed(text::kModelPeakNotFound)};
    return peak;
  } catch (const std::exception&) {
    // Root finding that meets no sign change, at the far ends of the ranges.
    return {AnalysisStatus::Failed(text::kModelPeakNotFound)};
  }
}

}  // namespace tsc::analysis::detail
