#include "analysis/fit/start_values.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tsc::analysis::fit {

namespace {

int DefaultHalfWidth(std::size_t n) { return std::max(1, static_cast<int>(n / 60)); }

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

// Curvature of ln y at index i from a least-squares parabola over the top
// part of the peak (points above 70 % of y[i]), or 0 when it cannot be had.
double LogCurvature(const std::vector<double>& t, const std::vector<double>& y, std::size_t i) {
  if (!(y[i] > 0.0)) return 0.0;
  const std::size_t reach = std::max<std::size_t>(2, t.size() / 10);
  std::size_t lo = i;
  std::size_t hi = i;
  while (lo > 0 && i - lo < reach && y[lo - 1] > 0.7 * y[i]) --lo;
  while (hi + 1 < t.size() && hi - i < reach && y[hi + 1] > 0.7 * y[i]) ++hi;
  while (hi - lo < 4 && (lo > 0 || hi + 1 < t.size())) {
    if (lo > 0) --lo;
    if (hi + 1 < t.size()) ++hi;
  }
  // Normal equations of ln y = c0 + c1·u + c2·u², u = T − T[i].
  double s[5] = {0, 0, 0, 0, 0};
  double r[3] = {0, 0, 0};
  for (std::size_t j = lo; j <= hi; ++j) {
    if (!(y[j] > 0.0)) continue;
    const double u = t[j] - t[i];
    const double ly = std::log(y[j]);
    double p = 1.0;
    for (int k = 0; k < 5; ++k) {
      s[k] += p;
      if (k < 3) r[k] += p * ly;
      p *= u;
    }
  }
  // Cramer's rule on the 3 × 3 system.
  const double a[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
  const auto det3 = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double det = det3(a);
  if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return 0.0;
  double m[3][3];
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) m[row][col] = col == 2 ? r[row] : a[row][col];
  }
  const double c2 = det3(m) / det;
  return std::isfinite(c2) ? 2.0 * c2 : 0.0;
}

}  // namespace

std::vector<double> SmoothCurve(const std::vector<double>& values, int halfWidth, int passes) {
  std::vector<double> current = values;
  const int n = static_cast<int>(values.size());
  std::vector<double> next(values.size());
  for (int pass = 0; pass < passes; ++pass) {
    for (int i = 0; i < n; ++i) {
      const int h = std::min({halfWidth, i, n - 1 - i});
      double sum = 0.0;
      for (int j = i - h; j <= i + h; ++j) sum += current[static_cast<std::size_t>(j)];
      next[static_cast<std::size_t>(i)] = sum / (2 * h + 1);
    }
    current.swap(next);
  }
  return current;
}

std::vector<double> FindPeakTemperatures(const std::vector<double>& temperaturesK,
                                         const std::vector<double>& intensities) {
  const std::size_t n = intensities.size();
  if (n < 5) return {};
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
  const std::size_t near = static_cast<std::size_t>(3 * h + 1);
  std::vector<Candidate> all = maxima;
  for (const Candidate& s : shoulders) {
    const bool byMaximum = std::any_of(maxima.begin(), maxima.end(), [&](const Candidate& m) {
      return (m.index > s.index ? m.index - s.index : s.index - m.index) <= near;
    });
    if (!byMaximum) all.push_back(s);
  }
  // True maxima first, then shoulders; each group highest first. A shoulder
  // is weaker evidence: a steep flank of a large peak can dip in curvature too.
  const auto higher = [](const Candidate& a, const Candidate& b) { return a.height > b.height; };
  std::sort(all.begin(), all.begin() + static_cast<long>(maxima.size()), higher);
  std::sort(all.begin() + static_cast<long>(maxima.size()), all.end(), higher);
  std::vector<Candidate> kept;
  for (const Candidate& c : all) {
    const bool close = std::any_of(kept.begin(), kept.end(), [&](const Candidate& k) {
      return (k.index > c.index ? k.index - c.index : c.index - k.index) <= near;
    });
    if (!close) kept.push_back(c);
  }
  std::vector<double> temps;
  for (const Candidate& c : kept) temps.push_back(temperaturesK[c.index]);
  return temps;
}

std::vector<StartPeak> EstimateStartPeaks(const std::vector<double>& temperaturesK,
                                          const std::vector<double>& intensities,
                                          const std::vector<double>& peakTemperaturesK,
                                          double startOrder, double boltzmannEvPerK) {
  const std::vector<double> ys = SmoothCurve(intensities, DefaultHalfWidth(intensities.size()), 2);
  std::vector<StartPeak> peaks;
  std::vector<double> reducedEnergies;  // E/kTm of the peaks with a usable curvature
  for (double tm : peakTemperaturesK) {
    StartPeak peak;
    peak.tmK = tm;
    peak.im = std::max(Interpolate(temperaturesK, ys, tm), 0.0);
    const auto upper = std::lower_bound(temperaturesK.begin(), temperaturesK.end(), tm);
    std::size_t i = static_cast<std::size_t>(upper - temperaturesK.begin());
    if (i >= temperaturesK.size()) i = temperaturesK.size() - 1;
    if (i > 0 && tm - temperaturesK[i - 1] < temperaturesK[i] - tm) --i;
    const double curvature = LogCurvature(temperaturesK, ys, i);
    if (curvature < 0.0) {
      peak.energyEv = boltzmannEvPerK * tm * tm * std::sqrt(-startOrder * curvature);
      reducedEnergies.push_back(peak.energyEv / (boltzmannEvPerK * tm));
    }
    peaks.push_back(peak);
  }
  double fallback = 35.0;
  if (!reducedEnergies.empty()) {
    std::nth_element(reducedEnergies.begin(),
                     reducedEnergies.begin() + static_cast<long>(reducedEnergies.size() / 2),
                     reducedEnergies.end());
    fallback = reducedEnergies[reducedEnergies.size() / 2];
  }
  for (StartPeak& peak : peaks) {
    if (!(peak.energyEv > 0.0)) peak.energyEv = fallback * boltzmannEvPerK * peak.tmK;
    // Keep the start inside the fit's bounds with room to move.
    peak.energyEv = std::clamp(peak.energyEv, 0.2, 5.0);
  }
  return peaks;
}

}  // namespace tsc::analysis::fit
