// SPDX-License-Identifier: GPL-3.0-or-later
// The start search's candidate filter against the plain rule it keeps: a
// shoulder within 2h+1 points of any maximum is dropped, then candidates
// (maxima first, then shoulders, each highest first) within 2h+1 points of
// one already kept. The reference below compares every pair, as the filter
// once did (a minute on a sawtooth of 1.8 M points); the filter must give
// the same candidates in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "analysis/fit/start_values.h"

namespace tsc::analysis::fit {
namespace {

std::vector<PeakCandidate> ReferenceCandidates(const std::vector<double>& t,
                                               const std::vector<double>& y) {
  const std::size_t n = y.size();
  const int h = DefaultHalfWidth(n);
  const std::vector<double> ys = SmoothCurve(y, h, 3);
  std::vector<double> d2(n, 0.0);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const double h0 = t[i] - t[i - 1];
    const double h1 = t[i + 1] - t[i];
    d2[i] = 2.0 * (h0 * ys[i + 1] - (h0 + h1) * ys[i] + h1 * ys[i - 1]) / (h0 * h1 * (h0 + h1));
  }
  d2 = SmoothCurve(d2, h, 1);
  const double top = *std::max_element(ys.begin(), ys.end());
  struct C {
    std::size_t index;
    double height;
  };
  std::vector<C> maxima, shoulders;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (ys[i] < 0.01 * top) continue;
    if (ys[i] > ys[i - 1] && ys[i] >= ys[i + 1]) maxima.push_back({i, ys[i]});
    if (d2[i] < 0.0 && d2[i] < d2[i - 1] && d2[i] <= d2[i + 1]) shoulders.push_back({i, ys[i]});
  }
  const std::size_t near = static_cast<std::size_t>(2 * h + 1);
  const auto apart = [](std::size_t a, std::size_t b) { return a > b ? a - b : b - a; };
  std::vector<C> all = maxima;
  for (const C& s : shoulders) {
    bool byMaximum = false;
    for (const C& m : maxima) byMaximum = byMaximum || apart(m.index, s.index) <= near;
    if (!byMaximum) all.push_back(s);
  }
  const auto higher = [](const C& a, const C& b) { return a.height > b.height; };
  std::sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(maxima.size()), higher);
  std::sort(all.begin() + static_cast<std::ptrdiff_t>(maxima.size()), all.end(), higher);
  std::vector<PeakCandidate> kept;
  std::vector<std::size_t> keptIndex;
  for (std::size_t k = 0; k < all.size(); ++k) {
    bool close = false;
    for (std::size_t i : keptIndex) close = close || apart(i, all[k].index) <= near;
    if (close) continue;
    keptIndex.push_back(all[k].index);
    kept.push_back({t[all[k].index], all[k].height, k >= maxima.size()});
  }
  return kept;
}

struct CurveCase {
  const char* name;
  std::size_t points;
  std::function<double(std::size_t, double)> signal;  // of the index and the temperature
};

double Gauss(double t, double centre, double width) {
  return std::exp(-0.5 * std::pow((t - centre) / width, 2));
}

TEST(PeakCandidates, SameAsComparingEveryPair) {
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<double> noiseValues(20000);
  for (double& v : noiseValues) v = noise(random);
  const std::vector<CurveCase> cases = {
      // Many maxima close together: each filter decides often.
      {"sawtooth i%7", 3000, [](std::size_t i, double) { return static_cast<double>(i % 7); }},
      {"sawtooth i%13 plus a ramp", 5000,
       [](std::size_t i, double) { return static_cast<double>(i % 13) + 0.001 * i; }},
      // Shoulders beside maxima and apart from them.
      {"peak with a shoulder", 2000,
       [](std::size_t, double t) { return Gauss(t, 450, 12) + 0.3 * Gauss(t, 480, 8); }},
      {"three peaks and noise", 20000,
       [&](std::size_t i, double t) {
         return 100 * Gauss(t, 380, 10) + 60 * Gauss(t, 450, 15) + 30 * Gauss(t, 520, 6) +
                noiseValues[i];
       }},
      {"pure noise", 4000, [&](std::size_t i, double) { return 5 + noiseValues[i]; }},
      {"one peak, few points", 12, [](std::size_t, double t) { return Gauss(t, 450, 40); }},
  };
  for (const CurveCase& curve : cases) {
    std::vector<double> t(curve.points), y(curve.points);
    for (std::size_t i = 0; i < curve.points; ++i) {
      t[i] = 300.0 + 300.0 * static_cast<double>(i) / static_cast<double>(curve.points);
      y[i] = curve.signal(i, t[i]);
    }
    const std::vector<PeakCandidate> want = ReferenceCandidates(t, y);
    const std::vector<PeakCandidate> got = FindPeakCandidates(t, y);
    ASSERT_EQ(got.size(), want.size()) << curve.name;
    EXPECT_FALSE(want.empty()) << curve.name;
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(got[k].tmK, want[k].tmK) << curve.name << " #" << k;
      EXPECT_EQ(got[k].height, want[k].height) << curve.name << " #" << k;
      EXPECT_EQ(got[k].shoulder, want[k].shoulder) << curve.name << " #" << k;
    }
  }
}

}  // namespace
}  // namespace tsc::analysis::fit
