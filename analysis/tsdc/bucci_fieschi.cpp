// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/tsdc/bucci_fieschi.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/common/value_text.h"
#include "analysis/methods/line_fit.h"
#include "text/tsdc_texts.h"

namespace tsc::analysis::tsdc {
namespace {

// ∫ from x[i] to x[i+1] of the cubic through the four points nearest the
// interval (two-point Gauss–Legendre is exact for a cubic). The trapezoid's
// O(h²) error would show in τ at the high-temperature end, where Q is small.
double IntervalIntegral(std::span<const double> x, std::span<const double> y, std::size_t i) {
  const std::size_t n = x.size();
  if (n < 4) return 0.5 * (x[i + 1] - x[i]) * (y[i] + y[i + 1]);
  const std::size_t j0 = std::min(i > 0 ? i - 1 : 0, n - 4);
  const auto cubic = [&](double t) {
    double sum = 0;
    for (std::size_t a = j0; a < j0 + 4; ++a) {
      double term = y[a];
      for (std::size_t b = j0; b < j0 + 4; ++b) {
        if (b != a) term *= (t - x[b]) / (x[a] - x[b]);
      }
      sum += term;
    }
    return sum;
  };
  const double mid = 0.5 * (x[i] + x[i + 1]);
  const double half = 0.5 * (x[i + 1] - x[i]);
  const double offset = half / std::sqrt(3.0);
  return half * (cubic(mid - offset) + cubic(mid + offset));
}

double R2Of(std::span<const double> x, std::span<const double> y, std::span<const double> w,
            const LineFit& fit) {
  const auto weight = [&](std::size_t i) { return w.empty() ? 1.0 : w[i]; };
  double mean = 0, total = 0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    mean += weight(i) * y[i];
    total += weight(i);
  }
  mean /= total;
  double residual = 0, spread = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double r = y[i] - (fit.intercept + fit.slope * x[i]);
    residual += weight(i) * r * r;
    spread += weight(i) * (y[i] - mean) * (y[i] - mean);
  }
  return spread > 0 ? 1.0 - residual / spread : 1.0;
}

RelaxationLine LineAgainstInverseT(std::span<const double> t, std::span<const double> y,
                                   std::span<const double> w) {
  std::vector<double> x(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) x[i] = 1.0 / t[i];
  const LineFit fit = w.empty() ? FitLine(x, y) : FitWeightedLine(x, y, w);
  return {fit.slope, fit.intercept, fit.slopeError, fit.interceptError, R2Of(x, y, w, fit)};
}

// The points of the table that take part, as spans of T and τ.
struct RangePoints {
  std::vector<double> t, tau, weight;
};

RangePoints PointsBetween(const std::vector<RelaxationPoint>& table, std::size_t first,
                          std::size_t last) {
  RangePoints points;
  for (std::size_t i = first; i <= last; ++i) {
    points.t.push_back(table[i].temperatureK);
    points.tau.push_back(table[i].tauS);
    points.weight.push_back(table[i].weight);
  }
  return points;
}

// A rise after the peak's valley by more than this share of the peak is
// another current's (the valley itself below half the peak): noise of a few
// per cent of the peak never makes one.
constexpr double kRiseShare = 0.05;
constexpr double kRiseValleyShare = 0.5;

// Candidate ranges for the automatic choice: the points around the peak
// where the current is at least this share of the peak's.
constexpr std::array<double, 7> kRangeFractions = {0.02, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5};

struct Choice {
  bool found = false;
  bool straight = false;
  std::size_t first = 0, last = 0;
  double fraction = 0;
};

// Table rows (indices) from the peak's row outward while the current stays
// at or above fraction·peak.
std::pair<std::size_t, std::size_t> RowsAbove(const std::vector<RelaxationPoint>& table,
                                              std::size_t peakRow, double fraction) {
  const double floor = fraction * table[peakRow].signal;
  std::size_t first = peakRow, last = peakRow;
  while (first > 0 && table[first - 1].signal >= floor) --first;
  while (last + 1 < table.size() && table[last + 1].signal >= floor) ++last;
  return {first, last};
}

// A line is straight when the slopes of its lower and upper halves agree
// within three of their combined standard errors, or within 0.5 % (noise-free
// data: the errors are then of the integration alone).
bool Straight(const RangePoints& p) {
  const std::size_t n = p.t.size();
  if (n < 2 * 3) return true;
  const std::size_t half = n / 2;
  const auto slope = [&](std::size_t from, std::size_t to) {
    std::vector<double> y(p.tau.begin() + from, p.tau.begin() + to);
    for (double& v : y) v = std::log(v);
    return LineAgainstInverseT(std::span(p.t).subspan(from, to - from), y,
                               std::span(p.weight).subspan(from, to - from));
  };
  const RelaxationLine low = slope(0, half), high = slope(half, n);
  const double difference = std::abs(low.slopeK - high.slopeK);
  const double allowed = 3.0 * std::hypot(low.slopeSigmaK, high.slopeSigmaK) +
                         0.005 * std::abs(0.5 * (low.slopeK + high.slopeK));
  return difference <= allowed;
}

Choice ChooseRange(const std::vector<RelaxationPoint>& table, std::size_t peakRow,
                   const PhysicalConstants& c) {
  Choice best;
  double bestSigma = 0;
  Choice narrowest;
  for (double fraction : kRangeFractions) {
    const auto [first, last] = RowsAbove(table, peakRow, fraction);
    if (last - first + 1 < kMinBucciPoints) continue;
    const RangePoints p = PointsBetween(table, first, last);
    narrowest = {true, false, first, last, fraction};
    if (!Straight(p)) continue;
    const ArrheniusParameters line = ArrheniusLine(p.t, p.tau, c, p.weight);
    if (!(line.energyEv > 0)) continue;
    // Among straight ranges the one whose E is best determined: a wider
    // range lowers the error until noisy ends raise it again.
    const double sigma = line.energySigmaEv / line.energyEv;
    if (!best.found || sigma < bestSigma) {
      best = {true, true, first, last, fraction};
      bestSigma = sigma;
    }
  }
  return best.found ? best : narrowest;
}

}  // namespace

ArrheniusParameters ArrheniusLine(std::span<const double> t, std::span<const double> tau,
                                  const PhysicalConstants& c, std::span<const double> weights) {
  std::vector<double> y(tau.size());
  for (std::size_t i = 0; i < tau.size(); ++i) y[i] = std::log(tau[i]);
  ArrheniusParameters a;
  a.line = LineAgainstInverseT(t, y, weights);
  const double k = c.BoltzmannEvPerK();
  a.energyEv = k * a.line.slopeK;
  a.energySigmaEv = k * a.line.slopeSigmaK;
  a.tau0S = std::exp(a.line.interceptLn);
  a.log10Tau0 = a.line.interceptLn / std::log(10.0);
  a.log10Tau0Sigma = a.line.interceptSigmaLn / std::log(10.0);
  return a;
}

EyringParameters EyringLine(std::span<const double> t, std::span<const double> tau,
                            const PhysicalConstants& c, std::span<const double> weights) {
  std::vector<double> y(tau.size());
  for (std::size_t i = 0; i < tau.size(); ++i) {
    y[i] = std::log(tau[i]) + std::log(c.boltzmannJPerK * t[i] / c.planckJS);
  }
  EyringParameters e;
  e.line = LineAgainstInverseT(t, y, weights);
  const double k = c.BoltzmannEvPerK();
  const double kJPerMolPerEv = c.joulePerElectronVolt * c.avogadroPerMol / 1000.0;
  const double gasConstant = c.boltzmannJPerK * c.avogadroPerMol;
  e.enthalpyEv = k * e.line.slopeK;
  e.enthalpySigmaEv = k * e.line.slopeSigmaK;
  e.enthalpyKJPerMol = e.enthalpyEv * kJPerMolPerEv;
  e.enthalpySigmaKJPerMol = e.enthalpySigmaEv * kJPerMolPerEv;
  e.entropyJPerMolK = -gasConstant * e.line.interceptLn;
  e.entropySigmaJPerMolK = gasConstant * e.line.interceptSigmaLn;
  return e;
}

BucciResult BucciFieschi(std::span<const double> temperaturesK, std::span<const double> signal,
                         const BucciOptions& options) {
  BucciResult result;
  const auto refuse = [&](std::string message) {
    result.status = AnalysisStatus::Failed(std::move(message));
    return result;
  };
  std::size_t n = std::min(temperaturesK.size(), signal.size());
  const double beta = options.heatingRateKPerS;
  if (!(std::isfinite(beta) && beta > 0)) return refuse(text::kTsdcBadRate);
  if (n < kMinBucciPoints) {
    return refuse(fmt::format(text::kTsdcTooFewPoints, kMinBucciPoints, n));
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(temperaturesK[i]) || !std::isfinite(signal[i]) || !(temperaturesK[i] > 0))
      return refuse(text::kTsdcNotFinite);
    if (i > 0 && !(temperaturesK[i] > temperaturesK[i - 1])) return refuse(text::kTsdcNotFinite);
  }
  // A range ends the curve at its top: what lies beyond (a conduction rise,
  // another peak) is not this relaxation's, and its charge comes from the
  // line as the tail does.
  if (options.rangeHighK) {
    while (n > 0 && temperaturesK[n - 1] > *options.rangeHighK) --n;
    if (n < kMinBucciPoints) return refuse(fmt::format(text::kTsdcTooFewPoints, kMinBucciPoints, n));
  }
  // Without a range, a curve that rises again well after its peak (a
  // conduction current) ends at the valley before the rise, for the same
  // reason.
  std::optional<double> riseCutK;
  if (!options.rangeHighK && n >= kMinBucciPoints) {
    double highest = signal[0];
    std::size_t valley = 0;
    double valleyDepth = 0;  // the peak before it less the valley
    for (std::size_t i = 1; i < n; ++i) {
      highest = std::max(highest, signal[i]);
      if (highest - signal[i] > valleyDepth && signal[i] < kRiseValleyShare * highest) {
        valleyDepth = highest - signal[i];
        valley = i;
      }
    }
    double highestBefore = 0;
    for (std::size_t i = 0; i <= valley; ++i) highestBefore = std::max(highestBefore, signal[i]);
    double after = signal[valley];
    for (std::size_t i = valley; i < n; ++i) after = std::max(after, signal[i]);
    if (valley + 1 < n && valley + 1 >= kMinBucciPoints && highestBefore > 0 &&
        after - signal[valley] > kRiseShare * highestBefore) {
      n = valley + 1;
      riseCutK = temperaturesK[valley];
    }
  }
  const auto top = std::max_element(signal.begin(), signal.begin() + n);
  const double lowest = *std::min_element(signal.begin(), signal.begin() + n);
  if (!(*top > 0)) return refuse(text::kTsdcNotPositiveCurve);
  if (*top == lowest) return refuse(text::kTsdcFlatCurve);
  const std::size_t peak = static_cast<std::size_t>(top - signal.begin());
  const double top2 = 1.0 / ((*top) * (*top));  // keeps the weights near 1 at the peak

  // Tm from the parabola through the highest point and its neighbours.
  result.peakTemperatureK = temperaturesK[peak];
  if (peak > 0 && peak + 1 < n) {
    const double x0 = temperaturesK[peak - 1], x1 = temperaturesK[peak], x2 = temperaturesK[peak + 1];
    const double y0 = signal[peak - 1], y1 = signal[peak], y2 = signal[peak + 1];
    const double d = (x0 - x1) * (x0 - x2) * (x1 - x2);
    const double a = (x2 * (y1 - y0) + x1 * (y0 - y2) + x0 * (y2 - y1)) / d;
    const double b = (x2 * x2 * (y0 - y1) + x1 * x1 * (y2 - y0) + x0 * x0 * (y1 - y2)) / d;
    if (a < 0) {
      const double vertex = -b / (2 * a);
      if (vertex > x0 && vertex < x2) result.peakTemperatureK = vertex;
    }
  }

  // Charge from each point to the last (of the range), in the curve's unit × K, and the
  // sum of squared steps that scales its noise (white noise of sd σ on each
  // point adds about σ²·Σh² to the integral's variance).
  std::vector<double> after(n, 0.0), squaredSteps(n, 0.0);
  for (std::size_t i = n - 1; i-- > 0;) {
    after[i] = after[i + 1] + IntervalIntegral(temperaturesK.first(n), signal.first(n), i);
    const double h = temperaturesK[i + 1] - temperaturesK[i];
    squaredSteps[i] = squaredSteps[i + 1] + h * h;
  }
  const double scale = options.amperePerUnit / beta;

  const bool userRange = options.rangeLowK || options.rangeHighK;
  const double low = options.rangeLowK.value_or(-INFINITY);
  const double high = options.rangeHighK.value_or(INFINITY);

  // The tail beyond the last point is I_last·τ(T_last) on the line, and the
  // line depends on the tail through Q: repeated until it settles (a few
  // passes; Q at the range's top changes by the tail alone).
  double tail = 0;
  bool tailEstimated = false;
  bool tailFailed = false;
  double previousTail = NAN, previousMiss = NAN;
  Choice choice;
  constexpr int kTailPasses = 60;
  for (int pass = 0;; ++pass) {
    result.table.clear();
    std::size_t peakRow = 0;
    bool peakFound = false;
    for (std::size_t i = 0; i < n; ++i) {
      const double q = (after[i] + tail) * scale;
      const double current = signal[i] * options.amperePerUnit;
      const bool inUserRange = temperaturesK[i] >= low && temperaturesK[i] <= high;
      // Without a tail (neglected, or before its first estimate) the last
      // point holds no charge: it has no τ, and is no fault of the range.
      const bool emptyLast = i == n - 1 && tail == 0;
      if (userRange && inUserRange && !emptyLast && !(current > 0 && q > 0)) {
        return refuse(fmt::format(text::kTsdcRangeNotPositive, SignificantText(temperaturesK[i], 6),
                                  SignificantText(signal[i], 6), SignificantText(q, 6)));
      }
      if (!(current > 0 && q > 0)) continue;
      if (i == peak) {
        peakRow = result.table.size();
        peakFound = true;
      }
      // var(ln τ) ∝ 1/I² + Σh²/Q² for noise of one size on every point: the
      // tails, where I or Q is small, count for less.
      const double qUnits = after[i] + tail;
      const double variance =
          1.0 / (signal[i] * signal[i]) + squaredSteps[i] / (qUnits * qUnits);
      result.table.push_back({temperaturesK[i], signal[i], q, q / current,
                              userRange && inUserRange, 1.0 / (variance * top2)});
    }
    if (userRange) {
      std::size_t count = 0;
      for (const RelaxationPoint& p : result.table) count += p.inRange ? 1 : 0;
      if (count == 0 && result.table.empty()) {
        return refuse(fmt::format(text::kTsdcRangeOutside, SignificantText(low, 6),
                                  SignificantText(high, 6)));
      }
      if (count < kMinBucciPoints) {
        return refuse(fmt::format(text::kTsdcTooFewPoints, kMinBucciPoints, count));
      }
    } else {
      if (!peakFound) return refuse(text::kTsdcNoStraightPart);
      choice = ChooseRange(result.table, peakRow, options.constants);
      if (!choice.found) return refuse(text::kTsdcNoStraightPart);
      for (std::size_t i = choice.first; i <= choice.last; ++i) result.table[i].inRange = true;
    }
    RangePoints points;
    for (const RelaxationPoint& p : result.table) {
      if (!p.inRange) continue;
      points.t.push_back(p.temperatureK);
      points.tau.push_back(p.tauS);
      points.weight.push_back(p.weight);
    }
    result.arrhenius = ArrheniusLine(points.t, points.tau, options.constants, points.weight);
    result.eyring = EyringLine(points.t, points.tau, options.constants, points.weight);
    result.rangeLowK = points.t.front();
    result.rangeHighK = points.t.back();
    result.pointCount = points.t.size();
    if (options.tail == TailKind::kNeglected || tailFailed || pass >= kTailPasses) break;
    const double lastT = temperaturesK[n - 1];
    const double tauLast = std::exp(result.arrhenius.line.interceptLn +
                                    result.arrhenius.line.slopeK / lastT);
    // In the curve's unit × K: Q_tail·β/amperePerUnit = I_last·τ·β.
    const double next = signal[n - 1] > 0 ? signal[n - 1] * tauLast * beta : 0.0;
    if (!std::isfinite(next) || !(result.arrhenius.line.slopeK > 0)) {
      // One more pass without a tail, so that the table and the charge agree.
      tailFailed = true;
      tailEstimated = false;
      tail = 0;
      continue;
    }
    tailEstimated = true;
    const double miss = next - tail;
    if (std::abs(miss) <= 1e-12 * (after[0] + next)) break;
    // The plain step next converges slowly when the tail is a large part of
    // the charge (a range ending near the peak): the secant through the
    // last two passes, where it stays positive.
    double step = next;
    if (std::isfinite(previousTail) && miss != previousMiss) {
      const double secant = tail - miss * (tail - previousTail) / (miss - previousMiss);
      if (std::isfinite(secant) && secant > 0) step = secant;
    }
    previousTail = tail;
    previousMiss = miss;
    tail = step;
  }

  if (!(result.arrhenius.line.slopeK > 0)) {
    return refuse(fmt::format(text::kTsdcLineNotFalling,
                              SignificantText(result.arrhenius.line.slopeK, 6)));
  }
  result.rangeChosen = !userRange;
  if (riseCutK) {
    result.notes.push_back(fmt::format(text::kTsdcRiseCutNote, SignificantText(*riseCutK, 6)));
  }
  result.chosenFraction = choice.fraction;
  if (!userRange) {
    result.notes.push_back(
        choice.straight
            ? fmt::format(text::kTsdcRangeChosenNote, SignificantText(100 * choice.fraction, 6))
            : std::string(text::kTsdcRangeNotStraightNote));
  }
  result.chargeC = (after[0] + tail) * scale;
  result.tailChargeC = tail * scale;
  result.tailEstimated = tailEstimated;
  if (options.tail == TailKind::kNeglected) {
    result.notes.push_back(text::kTsdcTailNeglectedNote);
  } else if (tailFailed) {
    result.notes.push_back(text::kTsdcTailFailedNote);
  } else {
    result.notes.push_back(fmt::format(text::kTsdcTailEstimatedNote,
                                       SignificantText(result.tailChargeC, 6),
                                       SignificantText(100 * result.tailChargeC / result.chargeC, 6)));
  }
  result.status = AnalysisStatus::Ok();
  return result;
}

}  // namespace tsc::analysis::tsdc
