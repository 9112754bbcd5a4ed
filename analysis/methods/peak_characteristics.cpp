// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/methods/peak_characteristics.h"

#include <fmt/format.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/methods/curve_input.h"
#include "text/analysis_texts.h"

namespace tsc::analysis {
namespace {

constexpr int kMinimumPoints = 5;
// Samples that must lie above half maximum on each side of the top sample.
// With fewer, T1 or T2 is within a sample or two of Tm and comes from
// interpolating across the whole flank: a lone spike gives T1, T2 = Tm -+
// half a step and Chen's E tens of eV, as does an alternating signal or
// noise. A first-order peak sampled every fifth of its width still has
// two on its steeper side.
constexpr std::size_t kMinSamplesAboveHalf = 2;

// The points at or above this share of the highest sample take part in the
// local fit of the top. A cubic over the top fifth follows the skew of a
// first-order peak, so its vertex lies within a few hundredths of a kelvin of
// the true maximum, where a parabola over the same points is pulled several
// tenths towards the long side.
constexpr double kTopShare = 0.9;
constexpr std::size_t kCubicPoints = 6;

struct Vertex {
  double temperatureK;
  double signal;
};

// Top of the cubic least-squares fit over [first, last), centred on the
// highest sample; nothing when the fit has no maximum inside its points.
std::optional<Vertex> CubicTop(std::span<const double> t, std::span<const double> y,
                               std::size_t first, std::size_t last, std::size_t top) {
  const std::size_t n = last - first;
  const double scale = std::max(t[top] - t[first], t[last - 1] - t[top]);
  Eigen::MatrixXd design(n, 4);
  Eigen::VectorXd values(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double u = (t[first + i] - t[top]) / scale;
    design.row(i) << 1, u, u * u, u * u * u;
    values(i) = y[first + i];
  }
  const Eigen::Vector4d c = design.colPivHouseholderQr().solve(values);
  const double uLow = (t[first] - t[top]) / scale;
  const double uHigh = (t[last - 1] - t[top]) / scale;
  // p'(u) = c1 + 2 c2 u + 3 c3 u^2 = 0 with p''(u) = 2 c2 + 6 c3 u < 0.
  std::vector<double> roots;
  if (std::abs(c(3)) < 1e-12 * std::abs(c(2))) {
    if (c(2) != 0) roots.push_back(-c(1) / (2 * c(2)));
  } else {
    const double disc = c(2) * c(2) - 3 * c(3) * c(1);
    if (disc >= 0) {
      const double q = -(c(2) + std::copysign(std::sqrt(disc), c(2)));
      if (q != 0) roots.push_back(c(1) / q);
      roots.push_back(q / (3 * c(3)));
    }
  }
  for (double u : roots) {
    if (u >= uLow && u <= uHigh && 2 * c(2) + 6 * c(3) * u < 0) {
      return Vertex{t[top] + u * scale, c(0) + u * (c(1) + u * (c(2) + u * c(3)))};
    }
  }
  return std::nullopt;
}

// Top of the parabola through the highest sample and its two neighbours.
std::optional<Vertex> ThreePointTop(std::span<const double> t, std::span<const double> y,
                                    std::size_t top) {
  const double x0 = t[top - 1] - t[top], x2 = t[top + 1] - t[top];
  const double d0 = (y[top - 1] - y[top]) / x0, d2 = (y[top + 1] - y[top]) / x2;
  const double c2 = (d2 - d0) / (x2 - x0);  // y = y1 + c1 x + c2 x^2
  const double c1 = d0 - c2 * x0;
  if (!(c2 < 0)) return std::nullopt;
  const double x = -c1 / (2 * c2);
  if (x < x0 || x > x2) return std::nullopt;
  return Vertex{t[top] + x, y[top] + x * (c1 + c2 * x)};
}

Vertex LocalTop(std::span<const double> t, std::span<const double> y, std::size_t top) {
  const Vertex sample{t[top], y[top]};
  if (top == 0 || top + 1 == t.size()) return sample;
  std::size_t first = top, last = top + 1;
  while (first > 0 && y[first - 1] >= kTopShare * y[top]) --first;
  while (last < y.size() && y[last] >= kTopShare * y[top]) ++last;
  // A fit that overflows (signals near the double range's end) falls back.
  const auto usable = [](const std::optional<Vertex>& vertex) {
    return vertex && std::isfinite(vertex->temperatureK) && std::isfinite(vertex->signal);
  };
  if (last - first >= kCubicPoints && first < top && last > top + 1) {
    if (auto vertex = CubicTop(t, y, first, last, top); usable(vertex)) return *vertex;
  }
  if (auto vertex = ThreePointTop(t, y, top); usable(vertex)) return *vertex;
  return sample;
}

struct Crossing {
  double temperatureK;
  std::size_t samplesAbove;  // between the top sample and the crossing
};

// Where the signal, walking out from the top by `direction`, first falls
// below `level`: linear interpolation between the two points around it.
std::optional<Crossing> HalfCrossing(std::span<const double> t, std::span<const double> y,
                                     std::size_t top, double level, int direction) {
  std::size_t inner = top;
  while (true) {
    if (direction < 0 ? inner == 0 : inner + 1 == y.size()) return std::nullopt;
    const std::size_t outer = direction < 0 ? inner - 1 : inner + 1;
    if (y[outer] < level) {
      const double share = (y[inner] - level) / (y[inner] - y[outer]);
      const std::size_t above = direction < 0 ? top - inner : inner - top;
      return Crossing{t[inner] + share * (t[outer] - t[inner]), above};
    }
    inner = outer;
  }
}

// Whether the signal rises to `level` again outside the half-maximum points.
bool RisesAgainOutside(std::span<const double> y, std::size_t top, const Crossing& low,
                       const Crossing& high, double level) {
  for (std::size_t i = 0; i + low.samplesAbove + 1 < top; ++i) {
    if (y[i] >= level) return true;
  }
  for (std::size_t i = top + high.samplesAbove + 2; i < y.size(); ++i) {
    if (y[i] >= level) return true;
  }
  return false;
}

double TrapezoidArea(std::span<const double> t, std::span<const double> y) {
  double area = 0;
  for (std::size_t i = 1; i < t.size(); ++i) area += (t[i] - t[i - 1]) * (y[i] + y[i - 1]) / 2;
  return area;
}

PeakCharacteristics Failed(std::string message) {
  PeakCharacteristics peak;
  peak.status = AnalysisStatus::Failed(std::move(message));
  return peak;
}

}  // namespace

const char* OrderSuggestionKey(OrderSuggestion order) {
  switch (order) {
    case OrderSuggestion::kFirst: return "first";
    case OrderSuggestion::kGeneral: return "general";
    case OrderSuggestion::kSecond: return "second";
    case OrderSuggestion::kUnclear: break;
  }
  return "unclear";
}

const char* OrderSuggestionText(OrderSuggestion order) {
  switch (order) {
    case OrderSuggestion::kFirst: return text::kOrderFirst;
    case OrderSuggestion::kGeneral: return text::kOrderGeneral;
    case OrderSuggestion::kSecond: return text::kOrderSecond;
    case OrderSuggestion::kUnclear: break;
  }
  return text::kOrderUnclear;
}

OrderSuggestion SuggestOrder(double geometricFactor) {
  // First order gives 0.40 to 0.43 over the usual E/kTm, second order 0.49
  // to 0.53; well outside both the shape is not one peak of these kinetics.
  if (!(geometricFactor >= 0.37 && geometricFactor <= 0.57)) return OrderSuggestion::kUnclear;
  if (geometricFactor < 0.45) return OrderSuggestion::kFirst;
  if (geometricFactor > 0.49) return OrderSuggestion::kSecond;
  return OrderSuggestion::kGeneral;
}

PeakCharacteristics AnalysePeak(std::span<const double> temperaturesK,
                                std::span<const double> signal, const PeakOptions& options) {
  if (auto message = CheckCurve(temperaturesK, signal)) return Failed(*message);
  if (auto message = CheckTemperatureSpan(temperaturesK)) return Failed(*message);
  if (options.rangeK) {
    if (auto message = CheckRange(*options.rangeK)) return Failed(*message);
  }
  if (options.heatingRateKPerS && !(std::isfinite(*options.heatingRateKPerS) &&
                                    *options.heatingRateKPerS > 0))
    return Failed(text::kModelRateNotPositive);
  if (options.electrodeAreaMm2 &&
      !(std::isfinite(*options.electrodeAreaMm2) && *options.electrodeAreaMm2 > 0))
    return Failed(text::kAreaNotPositive);
  if (!(std::isfinite(options.currentUnitFactor) && options.currentUnitFactor > 0))
    return Failed(text::kUnitFactorNotPositive);

  const IndexSpan within = PointsWithin(temperaturesK, options.rangeK);
  if (within.Size() < kMinimumPoints) {
    const std::string message = fmt::format(text::kTooFewPeakPoints, kMinimumPoints, within.Size());
    return Failed(message);
  }
  const std::span<const double> t = temperaturesK.subspan(within.first, within.Size());
  std::vector<double> y(signal.begin() + within.first, signal.begin() + within.last);
  if (options.subtractLinearBackground) {
    const double slope = (y.back() - y.front()) / (t.back() - t.front());
    const double start = y.front();
    for (std::size_t i = 0; i < y.size(); ++i) y[i] -= start + slope * (t[i] - t.front());
    for (double v : y)
      if (!std::isfinite(v)) return Failed(text::kSignalOutOfRange);
  }

  const std::size_t top = std::max_element(y.begin(), y.end()) - y.begin();
  if (!(y[top] > 0)) return Failed(text::kPeakNotPositive);
  const Vertex vertex = LocalTop(t, y, top);
  const double half = vertex.signal / 2;
  const auto low = HalfCrossing(t, y, top, half, -1);
  if (!low) return Failed(text::kNoLowHalf);
  const auto high = HalfCrossing(t, y, top, half, +1);
  if (!high) return Failed(text::kNoHighHalf);
  if (low->samplesAbove < kMinSamplesAboveHalf || high->samplesAbove < kMinSamplesAboveHalf) {
    const std::string message = fmt::format(text::kPeakNotResolved, low->samplesAbove,
                                            high->samplesAbove, kMinSamplesAboveHalf);
    return Failed(message);
  }
  const double t1 = low->temperatureK;
  const double t2 = high->temperatureK;

  PeakCharacteristics peak;
  peak.status = AnalysisStatus::Ok();
  if (RisesAgainOutside(y, top, *low, *high, half)) peak.warnings.push_back(text::kPeakNotAlone);
  peak.peakTemperatureK = vertex.temperatureK;
  peak.peakSignal = vertex.signal;
  peak.lowHalfTemperatureK = t1;
  peak.highHalfTemperatureK = t2;
  peak.tauK = vertex.temperatureK - t1;
  peak.deltaK = t2 - vertex.temperatureK;
  peak.omegaK = t2 - t1;
  peak.geometricFactor = peak.deltaK / peak.omegaK;
  peak.order = SuggestOrder(peak.geometricFactor);
  peak.areaSignalK = TrapezoidArea(t, y);
  if (options.heatingRateKPerS) {
    peak.chargeC = peak.areaSignalK / options.currentUnitFactor / *options.heatingRateKPerS;
    if (options.electrodeAreaMm2) {
      const double areaCm2 = *options.electrodeAreaMm2 * 0.01;
      peak.trapDensityPerCm2 = *peak.chargeC / (options.constants.elementaryChargeC * areaCm2);
    }
  }
  peak.rangeLowK = t.front();
  peak.rangeHighK = t.back();
  peak.pointCount = t.size();
  if (peak.chargeC && std::isfinite(peak.areaSignalK) && !std::isfinite(*peak.chargeC))
    return Failed(text::kChargeOutOfRange);
  if (peak.trapDensityPerCm2 && std::isfinite(peak.chargeC.value_or(0)) &&
      !std::isfinite(*peak.trapDensityPerCm2)) {
    return Failed(fmt::format(text::kTrapDensityOutOfRange,
                              fmt::format("{:g}", *options.electrodeAreaMm2)));
  }
  for (double v :
       {peak.peakSignal, peak.lowHalfTemperatureK, peak.highHalfTemperatureK, peak.geometricFactor,
        peak.areaSignalK, peak.chargeC.value_or(0), peak.trapDensityPerCm2.value_or(0)}) {
    if (!std::isfinite(v)) return Failed(text::kSignalOutOfRange);
  }
  return peak;
}

}  // namespace tsc::analysis
