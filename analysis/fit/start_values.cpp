// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/start_values.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <set>

namespace tsc::analysis::fit {

namespace {

// Second derivative on uneven steps; zero at the ends.
std::vector<double> SecondDerivative(const std::vector<double>& t, const std::vector<double>& y) {
  std::vector<double> d2(y.size(), 0.0);
  for (std::size_t i = 1; i + 1 < y.size(); ++i) {
    const double h0 = t[i] - t[i - 1];
    const double h1 = t[i + 1] - t[i];
    d2[i] = 2.0 * (h0 * y[i + 1] - (h0 + h1) * y[i] + h1 * y[i - 1]) / (h0 * h1 * (h0 + h1));
  }
  return d2;
}

double Interpolate(const std::vector<double>& t, const std::vector<double>& y, double at) {
  if (at <= t.front()) return y.front();
  if (at >= t.back()) return y.back();
  const auto upper = std::upper_bound(t.begin(), t.end(), at);
  const std::size_t i = static_cast<std::size_t>(upper - t.begin());
  const double f = (at - t[i - 1]) / (t[i] - t[i - 1]);
  return y[i - 1] + f * (y[i] - y[i - 1]);
}

std::size_t NearestIndex(const std::vector<double>& t, double at) {
  const auto upper = std::lower_bound(t.begin(), t.end(), at);
  std::size_t i = static_cast<std::size_t>(upper - t.begin());
  if (i >= t.size()) i = t.size() - 1;
  if (i > 0 && at - t[i - 1] < t[i] - at) --i;
  return i;
}

// Distance in K from index i to where y falls to half of top, walking by
// step (−1 or +1); empty when the curve rises again or the data end first.
std::optional<double> HalfWidth(const std::vector<double>& t, const std::vector<double>& y,
                                std::size_t i, double top, int step) {
  const double half = 0.5 * top;
  std::size_t j = i;
  while (true) {
    if ((step < 0 && j == 0) || (step > 0 && j + 1 >= t.size())) return std::nullopt;
    const std::size_t next = step < 0 ? j - 1 : j + 1;
    // A small rise is noise; a real one is a neighbouring peak.
    if (y[next] > y[j] + 0.02 * top) return std::nullopt;
    if (y[next] <= half) {
      const double f = (y[j] - half) / (y[j] - y[next]);
      return std::fabs(t[j] + f * (t[next] - t[j]) - t[i]);
    }
    j = next;
  }
}

}  // namespace

int DefaultHalfWidth(std::size_t n) { return std::max(1, static_cast<int>(n / 60)); }

std::vector<double> SmoothCurve(const std::vector<double>& values, int halfWidth, int passes) {
  std::vector<double> current = values;
  const std::size_t n = values.size();
  std::vector<double> sums(n + 1);
  for (int pass = 0; pass < passes; ++pass) {
    sums[0] = 0.0;
    for (std::size_t i = 0; i < n; ++i) sums[i + 1] = sums[i] + current[i];
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t h = std::min({static_cast<std::size_t>(std::max(halfWidth, 0)), i, n - 1 - i});
      current[i] = (sums[i + h + 1] - sums[i - h]) / static_cast<double>(2 * h + 1);
    }
  }
  return current;
}

std::vector<PeakCandidate> FindPeakCandidates(const std::vector<double>& temperaturesK,
                                              const std::vector<double>& intensities) {
  const std::size_t n = intensities.size();
  if (n < 5 || temperaturesK.size() != n) return {};
  const int h = DefaultHalfWidth(n);
  const std::vector<double> ys = SmoothCurve(intensities, h, 3);
  const std::vector<double> d2 = SmoothCurve(SecondDerivative(temperaturesK, ys), h, 1);
  const double top = *std::max_element(ys.begin(), ys.end());
  if (!(top > 0.0)) return {};

  struct Candidate {
    std::size_t index;
    double height;
  };
  std::vector<Candidate> maxima;
  std::vector<Candidate> shoulders;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (ys[i] < 0.01 * top) continue;
    if (ys[i] > ys[i - 1] && ys[i] >= ys[i + 1]) maxima.push_back({i, ys[i]});
    if (d2[i] < 0.0 && d2[i] < d2[i - 1] && d2[i] <= d2[i + 1]) shoulders.push_back({i, ys[i]});
  }
  // A curvature dip next to a maximum is that maximum, not a shoulder.
  // Both lists are in index order, so one walk finds the maxima nearest
  // each shoulder (a sawtooth of 1.8 M points has 250 000 of each: comparing
  // every pair took a minute).
  const std::size_t near = static_cast<std::size_t>(2 * h + 1);
  std::vector<Candidate> all = maxima;
  std::size_t nextMaximum = 0;  // the first maximum at or after the shoulder
  for (const Candidate& shoulder : shoulders) {
    while (nextMaximum < maxima.size() && maxima[nextMaximum].index < shoulder.index) ++nextMaximum;
    const bool byMaximum =
        (nextMaximum < maxima.size() && maxima[nextMaximum].index - shoulder.index <= near) ||
        (nextMaximum > 0 && shoulder.index - maxima[nextMaximum - 1].index <= near);
    if (!byMaximum) all.push_back(shoulder);
  }
  // True maxima first, then shoulders; each group highest first. A shoulder
  // is weaker evidence: a steep flank of a large peak can dip in curvature too.
  const auto higher = [](const Candidate& a, const Candidate& b) { return a.height > b.height; };
  const auto firstShoulder = all.begin() + static_cast<std::ptrdiff_t>(maxima.size());
  std::sort(all.begin(), firstShoulder, higher);
  std::sort(firstShoulder, all.end(), higher);
  std::vector<PeakCandidate> kept;
  // The kept indices in order: only the neighbours on either side can be
  // near, so each look is logarithmic, not a walk through all kept.
  std::set<std::size_t> keptIndex;
  for (std::size_t k = 0; k < all.size(); ++k) {
    const Candidate& candidate = all[k];
    const auto after = keptIndex.lower_bound(candidate.index);
    const bool close = (after != keptIndex.end() && *after - candidate.index <= near) ||
                       (after != keptIndex.begin() && candidate.index - *std::prev(after) <= near);
    if (close) continue;
    keptIndex.insert(candidate.index);
    kept.push_back({temperaturesK[candidate.index], candidate.height, k >= maxima.size()});
  }
  return kept;
}

std::vector<double> FindPeakTemperatures(const std::vector<double>& temperaturesK,
                                         const std::vector<double>& intensities) {
  std::vector<double> temps;
  for (const PeakCandidate& candidate : FindPeakCandidates(temperaturesK, intensities))
    temps.push_back(candidate.tmK);
  return temps;
}

std::vector<StartPeak> EstimateStartPeaks(const std::vector<double>& temperaturesK,
                                          const std::vector<double>& intensities,
                                          const std::vector<double>& peakTemperaturesK,
                                          double startOrder, double boltzmannEvPerK) {
  const std::size_t n = intensities.size();
  const int h = DefaultHalfWidth(n);
  constexpr int kPasses = 2;
  const std::vector<double> ys = SmoothCurve(intensities, h, kPasses);
  // The smoothing's own variance in K² (box of 2h + 1 points, kPasses times),
  // taken off a measured peak's so that narrow peaks keep their energy.
  const double stepK = n > 1 ? (temperaturesK.back() - temperaturesK.front()) / static_cast<double>(n - 1) : 1.0;
  const double smoothVariance = kPasses * ((2.0 * h + 1.0) * (2.0 * h + 1.0) - 1.0) / 12.0 * stepK * stepK;
  // Chen's peak-shape coefficients for a symmetry factor μg that grows from
  // 0.42 (first order) to 0.52 (second order).
  const double mu = 0.42 + 0.10 * std::clamp(startOrder - 1.0, 0.0, 1.5);
  const double cTau = 1.51 + 3.0 * (mu - 0.42), bTau = 1.58 + 4.2 * (mu - 0.42);
  const double cDelta = 0.976 + 7.3 * (mu - 0.42);
  constexpr double kLowReduced = 20.0, kHighReduced = 60.0;

  std::vector<StartPeak> peaks;
  std::vector<double> reducedEnergies;  // E/kTm of the peaks with a clean side
  for (double tm : peakTemperaturesK) {
    StartPeak peak;
    peak.tmK = tm;
    peak.im = std::max(Interpolate(temperaturesK, ys, tm), 0.0);
    const std::size_t i = NearestIndex(temperaturesK, tm);
    const double top = ys[i];
    const double kT2 = boltzmannEvPerK * tm * tm;
    double best = 0.0;
    if (top > 0.0) {
      const auto tau = HalfWidth(temperaturesK, ys, i, top, -1);
      const auto delta = HalfWidth(temperaturesK, ys, i, top, +1);
      // FWHM ≈ τ + δ ≈ 2.355 σ for the variance correction of each side.
      const auto narrowed = [&](double side, double share) {
        const double sigma = side / share / 2.355;
        const double keep = std::max(0.25, 1.0 - smoothVariance / (sigma * sigma));
        return side * std::sqrt(keep);
      };
      if (tau && *tau > 0.0) {
        const double t = narrowed(*tau, 0.58);
        best = std::max(best, cTau * kT2 / t - bTau * 2.0 * boltzmannEvPerK * tm);
      }
      if (delta && *delta > 0.0) best = std::max(best, cDelta * kT2 / narrowed(*delta, 0.42));
    }
    // Sides wider than any physical peak's (E/kTm below 20) are widened by
    // neighbours, not the peak's own: such a peak takes the others' median
    // like one without a clean side (seven overlapping general-order peaks,
    // 0.90–1.90 eV: every start had been clamped to E/kTm = 20).
    if (best > 0.0 && best / (boltzmannEvPerK * tm) >= kLowReduced) {
      const double reduced = std::min(best / (boltzmannEvPerK * tm), kHighReduced);
      peak.energyEv = reduced * boltzmannEvPerK * tm;
      reducedEnergies.push_back(reduced);
    }
    peaks.push_back(peak);
  }
  double fallback = 35.0;
  if (!reducedEnergies.empty()) {
    std::nth_element(reducedEnergies.begin(),
                     reducedEnergies.begin() + static_cast<std::ptrdiff_t>(reducedEnergies.size() / 2),
                     reducedEnergies.end());
    fallback = reducedEnergies[reducedEnergies.size() / 2];
  }
  for (StartPeak& peak : peaks) {
    if (!(peak.energyEv > 0.0)) peak.energyEv = fallback * boltzmannEvPerK * peak.tmK;
    // Keep the start inside the fit's bounds with room to move.
    peak.energyEv = std::clamp(peak.energyEv, 0.1, 6.0);
  }
  return peaks;
}

}  // namespace tsc::analysis::fit
