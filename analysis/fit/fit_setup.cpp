// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_setup.h"

#include "analysis/curve_input.h"
#include "analysis/fit/fixed_parameters.h"
#include "analysis/fit/fit_settings.h"
#include "analysis/message_fill.h"
#include "analysis/tm_order.h"
#include "text/fit_option_texts.h"
#include "text/fit_texts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <span>

namespace tsc::analysis::fit::detail {

std::string Num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}
std::vector<double*> Blocks(Parameters& p) {
  std::vector<double*> blocks;
  for (auto& peak : p.peaks) blocks.push_back(peak.data());
  if (!p.background.empty()) blocks.push_back(p.background.data());
  return blocks;
}
std::vector<Bound> PeakBounds(const Setup& s) {
  std::vector<Bound> bounds = {{kTm, s.tmLowK, s.tmHighK},
                               {kIm, 0.0, kMaxHeight},
                               {kEnergy, kMinEnergyEv, kMaxEnergyEv}};
  if (!s.peakModel->fixedOrder) {
    bounds.push_back({kOrder, s.peakModel->fourthLow, s.peakModel->fourthHigh});
  }
  return bounds;
}

std::vector<Bound> BackgroundBounds(const Setup& s) {
  switch (s.backgroundModel->kind) {
    case BackgroundKind::kLinear:
      return {{0, -kMaxHeight, kMaxHeight}};
    case BackgroundKind::kExponential:
      return {{0, -kMaxHeight, kMaxHeight},
              {1, 0.0, kMaxHeight},
              {2, kMinBackgroundScaleK, kMaxBackgroundScaleK}};
    case BackgroundKind::kNone:
      break;
  }
  return {};
}
std::unique_ptr<ceres::Problem> BuildProblem(const Setup& s, Parameters& p, double* modelValues,
                                             const Held* held, CurveSumMemo* memo) {
  auto problem = std::make_unique<ceres::Problem>();
  std::vector<const CurveTerm*> terms(p.peaks.size(), s.peakTerm.get());
  if (s.backgroundTerm) terms.push_back(s.backgroundTerm.get());
  std::vector<double*> blocks = Blocks(p);
  ceres::CostFunction* cost =
      new CurveSumCost(s.temperaturesK, s.scaled, terms, modelValues, memo);
  if (s.shape.active()) cost = new ShapedCost(cost, s.shape);
  problem->AddResidualBlock(cost, nullptr, blocks);
  for (auto& peak : p.peaks) {
    for (const Bound& b : PeakBounds(s)) {
      problem->SetParameterLowerBound(peak.data(), b.index, b.low);
      problem->SetParameterUpperBound(peak.data(), b.index, b.high);
    }
  }
  if (!p.background.empty()) {
    for (const Bound& b : BackgroundBounds(s)) {
      problem->SetParameterLowerBound(p.background.data(), b.index, b.low);
      problem->SetParameterUpperBound(p.background.data(), b.index, b.high);
    }
  }
  if (held) {
    for (std::size_t k = 0; k < held->size() && k < blocks.size(); ++k) {
      const std::vector<int>& fixed = (*held)[k];
      const int size = problem->ParameterBlockSize(blocks[k]);
      if (fixed.empty()) continue;
      if (static_cast<int>(fixed.size()) == size) {
        problem->SetParameterBlockConstant(blocks[k]);
      } else {
        problem->SetManifold(blocks[k], new ceres::SubsetManifold(size, fixed));
      }
    }
  }
  return problem;
}

// The parameters that sit on one of their bounds, per block.
Held OnBounds(const Setup& s, const Parameters& p) {
  Held held;
  const auto collect = [&](const std::vector<Bound>& bounds, const std::vector<double>& block) {
    std::vector<int> on;
    for (const Bound& b : bounds) {
      const double v = block[static_cast<std::size_t>(b.index)];
      const double margin = 1e-9 * (b.high - b.low);
      if (v <= b.low + margin || v >= b.high - margin) on.push_back(b.index);
    }
    held.push_back(on);
  };
  for (const auto& peak : p.peaks) collect(PeakBounds(s), peak);
  if (!p.background.empty()) collect(BackgroundBounds(s), p.background);
  return held;
}

// Sets the fixed parameters of the peaks (ranked by Tm) and returns them per
// block, as the solver is to hold them.
Held ApplyFixed(const Setup& s, Parameters& p) {
  Held held(p.peaks.size() + (p.background.empty() ? 0 : 1));
  if (s.fixed.empty()) return held;
  const std::vector<std::size_t> byTm = OrderByTm(p.peaks, TmOfBlock);
  for (const Setup::Fixed& f : s.fixed) {
    for (std::size_t rank = 0; rank < byTm.size(); ++rank) {
      if (f.peak >= 0 && static_cast<std::size_t>(f.peak) != rank) continue;
      p.peaks[byTm[rank]][static_cast<std::size_t>(f.index)] = f.value;
      held[byTm[rank]].push_back(f.index);
    }
  }
  for (auto& indices : held) std::sort(indices.begin(), indices.end());
  return held;
}

bool AnyHeld(const Held& held) {
  return std::any_of(held.begin(), held.end(), [](const auto& h) { return !h.empty(); });
}

void ClampInside(const std::vector<Bound>& bounds, std::vector<double>& block) {
  for (const Bound& b : bounds) {
    const double margin = 1e-6 * (b.high - b.low);
    block[static_cast<std::size_t>(b.index)] =
        std::clamp(block[static_cast<std::size_t>(b.index)], b.low + margin, b.high - margin);
  }
}

Parameters FirstStart(const Setup& s, const std::vector<StartPeak>& starts) {
  Parameters p;
  for (const StartPeak& start : starts) {
    std::vector<double> block = {start.tmK, start.im / s.scale, start.energyEv};
    if (!s.peakModel->fixedOrder) block.push_back(s.peakModel->fourthStart);
    ClampInside(PeakBounds(s), block);
    p.peaks.push_back(block);
  }
  const double first = s.scaled.front();
  const double last = s.scaled.back();
  switch (s.backgroundModel->kind) {
    case BackgroundKind::kLinear:
      p.background = {std::min(first, last), 0.0};
      break;
    case BackgroundKind::kExponential:
      p.background = {first, std::max(last - first, 0.01), 30.0};
      break;
    case BackgroundKind::kNone:
      break;
  }
  if (!p.background.empty()) ClampInside(BackgroundBounds(s), p.background);
  return p;
}

// Another start around the first: positions moved by about 1 %, heights and
// energies by 20–30 %, orders anywhere in their range. Seeded, so a fit with
// several starts gives the same answer every time.
Parameters PerturbedStart(const Setup& s, const Parameters& base, std::mt19937& random) {
  Parameters p = base;
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> order(s.peakModel->perturbLow, s.peakModel->perturbHigh);
  for (auto& block : p.peaks) {
    block[kTm] += 0.01 * block[kTm] * normal(random);
    block[kIm] *= std::exp(0.3 * normal(random));
    block[kEnergy] *= std::exp(0.2 * normal(random));
    if (!s.peakModel->fixedOrder) block[kOrder] = order(random);
    ClampInside(PeakBounds(s), block);
  }
  return p;
}
namespace {

// Refuses what cannot be fitted; otherwise fills the points of the setup.
std::optional<std::string> CheckAndSelect(const FitDescription& d, Setup& s) {
  if (const std::optional<CurveFault> fault = FindCurveFault(d.temperaturesK, d.intensities)) {
    switch (fault->kind) {
      case CurveFault::Kind::kLengthsDiffer:
        return fmt::format(text::kFitBadOption, "temperaturesK / intensities");
      case CurveFault::Kind::kNotFinite:
      case CurveFault::Kind::kTemperatureNotPositive:
        return fmt::format(text::kFitNotFinite, std::to_string(fault->index + 1));
      case CurveFault::Kind::kNotIncreasing:
        break;
    }
    return fmt::format(text::kFitNotIncreasing, std::to_string(fault->index + 1));
  }
  // Either end may be absent: the points run on to that end of the curve.
  std::optional<TemperatureRange> range;
  if (d.rangeLowK || d.rangeHighK) {
    range = TemperatureRange{d.rangeLowK.value_or(-HUGE_VAL), d.rangeHighK.value_or(HUGE_VAL)};
  }
  const IndexSpan within = PointsWithin(d.temperaturesK, range);
  const auto t = std::span(d.temperaturesK).subspan(within.first, within.size());
  const auto y = std::span(d.intensities).subspan(within.first, within.size());
  s.temperaturesK.assign(t.begin(), t.end());
  s.data.assign(y.begin(), y.end());
  constexpr std::size_t kMinPoints = 5;
  if (s.data.size() < kMinPoints) {
    if (d.rangeLowK || d.rangeHighK) {
      return fmt::format(text::kFitBadRange, Num(d.rangeLowK.value_or(0.0)),
                         Num(d.rangeHighK.value_or(0.0)));
    }
    return fmt::format(text::kFitTooFewPoints, std::to_string(s.data.size()), "-");
  }
  const auto [minIt, maxIt] = std::minmax_element(s.data.begin(), s.data.end());
  const double top = std::max(std::fabs(*minIt), std::fabs(*maxIt));
  if (!(*maxIt - *minIt > 1e-9 * top)) return std::string(text::kFitFlatCurve);
  // A TSC current runs negative when the sample is poled the other way.
  if (!(*maxIt > 0.0)) return std::string(text::kFitNegativeCurve);
  // Squares of the signal (variances, χ², AIC) must stay within a double,
  // neither overflowing nor underflowing to 0.
  constexpr double kMaxSignal = 1e150;
  constexpr double kMinSignal = 1e-150;
  if (top > kMaxSignal) return std::string(text::kFitSignalTooLarge);
  if (*maxIt < kMinSignal) return std::string(text::kFitSignalTooSmall);
  s.scale = *maxIt;
  for (double y : s.data) s.scaled.push_back(y / s.scale);
  if (d.starts < 1 || d.starts > 1000) return fmt::format(text::kFitBadOption, "starts");
  if (d.maxIterations < 1 || !(d.maxModelValues > 0.0)) {
    return fmt::format(text::kFitBadOption, "maxIterations / maxModelValues");
  }
  // A rate whose logarithm is not a normal double (1e-320 K/s from a damaged
  // header) would make s meaningless; real rates lie many decades inside.
  constexpr double kMinRate = 1e-30, kMaxRate = 1e30;
  if (d.heatingRateKPerS &&
      !(std::isfinite(*d.heatingRateKPerS) && *d.heatingRateKPerS >= kMinRate &&
        *d.heatingRateKPerS <= kMaxRate)) {
    return fmt::format(text::kFitBadHeatingRate, Num(d.heatingRateKPerS.value_or(0.0)));
  }
  return std::nullopt;
}
}  // namespace

int ParameterCount(const Setup& s) {
  return s.peakCount * s.peakTerm->parameterCount() +
         (s.backgroundTerm ? s.backgroundTerm->parameterCount() : 0);
}

std::vector<double> TermValues(const CurveTerm& term, const double* params, const Setup& s) {
  std::vector<double> values(s.temperaturesK.size());
  if (!term.Evaluate(params, s.temperaturesK, values.data(), nullptr)) {
    std::fill(values.begin(), values.end(), 0.0);
  }
  for (double& v : values) v *= s.scale;
  return values;
}
// The model in scaled units at every point.
std::vector<double> ModelScaled(const Setup& s, const Parameters& p) {
  std::vector<double> sum(s.temperaturesK.size(), 0.0);
  std::vector<double> values(s.temperaturesK.size());
  const auto add = [&](const CurveTerm& term, const double* params) {
    if (!term.Evaluate(params, s.temperaturesK, values.data(), nullptr)) return;
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += values[i];
  };
  for (const auto& peak : p.peaks) add(*s.peakTerm, peak.data());
  if (s.backgroundTerm && !p.background.empty()) add(*s.backgroundTerm, p.background.data());
  return sum;
}

// The variance of the data's noise in scaled units, from second differences
// (which a smooth curve sampled finely barely feeds): Var(y[i−1] − 2y[i] +
// y[i+1]) = 6σ² for independent noise.
double NoiseVariance(const Setup& s) {
  const std::vector<double>& y = s.scaled;
  double sum = 0.0;
  for (std::size_t i = 1; i + 1 < y.size(); ++i) {
    const double w = s.shape.weights.empty() ? 1.0 : s.shape.weights[i];
    const double second = w * (y[i - 1] - 2.0 * y[i] + y[i + 1]);
    sum += second * second;
  }
  return sum / (6.0 * static_cast<double>(y.size() - 2));
}
int ParametersOf(const Setup& s, const Parameters& p) {
  return static_cast<int>(p.peaks.size()) * s.peakTerm->parameterCount() +
         (s.backgroundTerm ? s.backgroundTerm->parameterCount() : 0);
}

// The points, models, bounds, the number of peaks (the most the automatic
// count may reach), the fixed parameters and the residuals' shape.
std::optional<std::string> Prepare(const FitDescription& d, Setup& s) {
  if (auto refusal = CheckAndSelect(d, s)) return refusal;
  s.peakModel = &PeakModelFor(d.order);
  s.backgroundModel = &BackgroundModelFor(d.background);
  s.peakTerm = s.peakModel->makeTerm(d.boltzmannEvPerK);
  s.backgroundTerm = s.backgroundModel->makeTerm(s.temperaturesK.front(), s.temperaturesK.back());
  const double span = s.temperaturesK.back() - s.temperaturesK.front();
  s.tmLowK = std::max(1.0, s.temperaturesK.front() - 0.05 * span);
  s.tmHighK = s.temperaturesK.back() + 0.05 * span;

  const std::vector<double>& handStarts = d.startPeakTemperaturesK;
  if (!d.exactStartPeaks.empty()) {
    s.peakCount = static_cast<int>(d.exactStartPeaks.size());
  } else if (handStarts.empty() && d.choosePeakCount) {
    s.peakCount = d.peakCount >= 1 && d.peakCount <= kMaxPeaks ? d.peakCount : kMaxPeaks;
  } else {
    s.peakCount = handStarts.empty() ? d.peakCount : static_cast<int>(handStarts.size());
  }
  if (s.peakCount < 1 || s.peakCount > kMaxPeaks) {
    return fmt::format(text::kFitNoPeaks, std::to_string(kMaxPeaks));
  }
  for (const auto& block : d.exactStartPeaks) {
    if (static_cast<int>(block.size()) != s.peakTerm->parameterCount()) {
      return fmt::format(text::kFitBadOption, "exactStartPeaks");
    }
  }

  for (const FixedParameter& f : d.fixedParameters) {
    const std::optional<int> index = FixableIndex(f.name, d.order);
    if (!index) {
      return fmt::format(text::kFitFixUnknownName, QuotableText(f.name), FixableNames(d.order));
    }
    if (f.peak < 0 || f.peak > s.peakCount) {
      return fmt::format(text::kFitFixBadPeak, std::to_string(f.peak), std::to_string(s.peakCount));
    }
    const double unit = *index == kIm ? s.scale : 1.0;
    for (const Bound& b : PeakBounds(s)) {
      if (b.index != *index) continue;
      if (!(f.value / unit >= b.low && f.value / unit <= b.high)) {
        return fmt::format(text::kFitFixOutOfBounds, f.name, Num(f.value), Num(b.low * unit),
                           Num(b.high * unit));
      }
    }
    for (const Setup::Fixed& other : s.fixed) {
      if (other.index == *index && (other.peak < 0 || f.peak == 0 || other.peak == f.peak - 1)) {
        return fmt::format(
            text::kFitFixTwice, f.name,
            f.peak == 0 ? std::string(text::kFitFixAllPeaks) : std::to_string(f.peak));
      }
    }
    s.fixed.push_back({f.peak - 1, *index, f.value / unit});
  }

  if (d.weighting == Weighting::kPoisson) s.shape.weights = PoissonWeights(s.scaled, 1.0);
  s.shape.loss = d.loss;
  if (!(d.lossScaleSigmas >= 0.0 && d.lossScaleSigmas <= 1e6)) {
    return fmt::format(text::kFitBadOption, "lossScaleSigmas");
  }
  if (d.loss != LossKind::kLinear) {
    const double sigmas = d.lossScaleSigmas > 0.0 ? d.lossScaleSigmas
                          : d.loss == LossKind::kHuber ? kHuberScaleSigmas
                                                      : kCauchyScaleSigmas;
    // A noise-free curve has no noise to scale by: a millionth of the top.
    s.shape.scale = std::max(sigmas * RobustNoiseSigma(s.scaled, s.shape.weights), 1e-6);
  }
  return std::nullopt;
}

// The start the description gives block by block, in scaled units.
Parameters ExactStart(const Setup& s, const FitDescription& d) {
  Parameters p = FirstStart(s, {});
  for (std::vector<double> block : d.exactStartPeaks) {
    block[kIm] /= s.scale;
    ClampInside(PeakBounds(s), block);
    p.peaks.push_back(block);
  }
  if (d.exactStartBackground.size() == p.background.size() && !p.background.empty()) {
    for (std::size_t i = 0; i < p.background.size(); ++i) {
      const bool isScale = s.backgroundModel->kind == BackgroundKind::kExponential && i == 2;
      p.background[i] = d.exactStartBackground[i] / (isScale ? 1.0 : s.scale);
    }
    ClampInside(BackgroundBounds(s), p.background);
  }
  return p;
}

// The parameters the solver moves: all but the fixed ones.
int FreeParametersOf(const Setup& s, const Parameters& p) {
  Parameters copy = p;
  int held = 0;
  for (const auto& h : ApplyFixed(s, copy)) held += static_cast<int>(h.size());
  return ParametersOf(s, p) - held;
}

}  // namespace tsc::analysis::fit::detail
