// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_setup.h"

#include "analysis/files/curve_file.h"
#include "analysis/methods/curve_input.h"
#include "analysis/fit/fixed_parameters.h"
#include "analysis/fit/fit_settings.h"
#include "analysis/common/message_fill.h"
#include "analysis/common/tm_order.h"
#include "analysis/common/value_text.h"
#include "text/fit_option_texts.h"
#include "text/fit_texts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <span>

namespace tsc::analysis::fit::detail {

// Turns a fit description into scaled data, start values and a bounded Ceres problem, and measures
// how well parameters fit. Prepare comes first: it checks the description and fills the Setup that
// the other functions read. FirstStart, PerturbedStart and ExactStart then make parameter blocks
// inside the bounds, ApplyFixed writes the fixed values into them, and BuildProblem hands them to
// the solver. Heights are held as shares of the curve's top throughout; TermValues and
// StartValuesOf convert back to the curve's unit.
std::string Num(double v) { return SignificantText(v, 6); }
// Gives pointers into the vectors of params, peaks first and the background last. Held uses the
// same order, so entry k of one belongs to entry k of the other. Adding or removing a peak
// afterwards can leave the pointers dangling.
std::vector<double*> Blocks(Parameters& params) {
  std::vector<double*> blocks;
  for (auto& peak : params.peaks) blocks.push_back(peak.data());
  if (!params.background.empty()) blocks.push_back(params.background.data());
  return blocks;
}
// Needs tmLowK, tmHighK and peakModel, which Prepare sets. Heights are in scaled units, where the
// top of the curve is 1.
std::vector<Bound> PeakBounds(const Setup& setup) {
  std::vector<Bound> bounds = {{kTm, setup.tmLowK, setup.tmHighK},
                               {kIm, 0.0, kMaxHeight},
                               {kEnergy, kMinEnergyEv, kMaxEnergyEv}};
  // Only a model without a fixed order has a fourth value in its block. It sits at kOrder even
  // when it is a model parameter and not a kinetic order, so its limits come from the model.
  if (!setup.peakModel->fixedOrder) {
    bounds.push_back({kOrder, setup.peakModel->fourthLow, setup.peakModel->fourthHigh});
  }
  return bounds;
}

std::vector<Bound> BackgroundBounds(const Setup& setup) {
  switch (setup.backgroundModel->kind) {
    case BackgroundKind::kLinear:
      // Only the first of the two values is bounded; the second, which starts at 0 in FirstStart,
      // may take either sign and any size.
      return {{0, -kMaxHeight, kMaxHeight}};
    case BackgroundKind::kExponential:
      return {{0, -kMaxHeight, kMaxHeight},
              {1, 0.0, kMaxHeight},
              {2, kMinBackgroundScaleK, kMaxBackgroundScaleK}};
    case BackgroundKind::kBlackbody:
      return {{0, -kMaxHeight, kMaxHeight},
              {1, 0.0, kMaxHeight},
              {2, kMinBlackbodyEnergyEv, kMaxBlackbodyEnergyEv}};
    case BackgroundKind::kNone:
      break;
  }
  return {};
}
// The problem refers to the numbers inside params and the solver changes them in place, so params
// must outlive the problem and keep its vectors unresized. A null held leaves every parameter free
// within its bounds.
std::unique_ptr<ceres::Problem> BuildProblem(const Setup& setup, Parameters& params,
                                             double* modelValues, const Held* held,
                                             CurveSumMemo* memo, unsigned jobs) {
  auto problem = std::make_unique<ceres::Problem>();
  // All peaks share one term object and differ only in their parameter block. The terms must
  // follow the order of Blocks, with the background last.
  std::vector<const CurveTerm*> terms(params.peaks.size(), setup.peakTerm.get());
  if (setup.backgroundTerm) terms.push_back(setup.backgroundTerm.get());
  std::vector<double*> blocks = Blocks(params);
  int parameters = 0;
  for (const CurveTerm* term : terms) parameters += term->ParameterCount();
  const bool lean = CurveSumCost::Lean(setup.scaled.size(), parameters);
  // A lean cost is split into several residual blocks, each over its own run of points; otherwise
  // one block covers the whole curve.
  const std::vector<std::pair<std::size_t, std::size_t>> ranges =
      lean ? CurveSumCost::LeanRanges(setup.scaled.size())
           : std::vector<std::pair<std::size_t, std::size_t>>{{0, setup.scaled.size()}};
  for (const auto& [first, count] : ranges) {
    // Ceres takes ownership of the cost function by default, so it is not deleted here. The memo
    // is passed only when a single cost covers all points, and modelValues is shared by all the
    // costs.
    ceres::CostFunction* cost =
        new CurveSumCost(setup.temperaturesK, setup.scaled, terms, modelValues,
                         ranges.size() == 1 ? memo : nullptr, jobs, lean, first, count);
    // The weights belong to points of the whole curve, so the wrapper is told at which point its
    // range begins.
    if (setup.shape.Active()) cost = new ShapedCost(cost, setup.shape, first);
    problem->AddResidualBlock(cost, nullptr, blocks);
  }
  for (auto& peak : params.peaks) {
    for (const Bound& bound : PeakBounds(setup)) {
      problem->SetParameterLowerBound(peak.data(), bound.index, bound.low);
      problem->SetParameterUpperBound(peak.data(), bound.index, bound.high);
    }
  }
  if (!params.background.empty()) {
    for (const Bound& bound : BackgroundBounds(setup)) {
      problem->SetParameterLowerBound(params.background.data(), bound.index, bound.low);
      problem->SetParameterUpperBound(params.background.data(), bound.index, bound.high);
    }
  }
  if (held) {
    // Both sizes are checked because held may have a different number of entries from the blocks.
    for (std::size_t k = 0; k < held->size() && k < blocks.size(); ++k) {
      const std::vector<int>& fixed = (*held)[k];
      const int size = problem->ParameterBlockSize(blocks[k]);
      if (fixed.empty()) continue;
      // A block held entirely is made constant. One held in part gets a manifold without the fixed
      // directions: a block of four values with E fixed moves in three dimensions. The problem
      // owns the manifold by default.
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
Held OnBounds(const Setup& setup, const Parameters& params) {
  Held held;
  const auto collect = [&](const std::vector<Bound>& bounds, const std::vector<double>& block) {
    std::vector<int> on;
    for (const Bound& bound : bounds) {
      const double v = block[static_cast<std::size_t>(bound.index)];
      // The margin is relative to the width of the bounds, so it suits kelvins and electronvolts
      // alike: limits of 290 and 510 K count as reached within 2.2e-7 K.
      const double margin = 1e-9 * (bound.high - bound.low);
      if (v <= bound.low + margin || v >= bound.high - margin) on.push_back(bound.index);
    }
    // An empty list is stored too, which keeps one entry per block.
    held.push_back(on);
  };
  for (const auto& peak : params.peaks) collect(PeakBounds(setup), peak);
  if (!params.background.empty()) collect(BackgroundBounds(setup), params.background);
  return held;
}

// Sets the fixed parameters of the peaks (ranked by Tm) and returns them per
// block, as the solver is to hold them.
Held ApplyFixed(const Setup& setup, Parameters& params) {
  // The background gets an entry only if it has a block, and that entry stays empty, since only
  // peak parameters can be fixed.
  Held held(params.peaks.size() + (params.background.empty() ? 0 : 1));
  if (setup.fixed.empty()) return held;
  // The ranking is made once, before any value is written. A fixed Tm that moves a peak past its
  // neighbour therefore does not change which peak the later entries mean.
  const std::vector<std::size_t> byTm = OrderByTm(params.peaks, TmOfBlock);
  for (const Setup::Fixed& fixed : setup.fixed) {
    for (std::size_t rank = 0; rank < byTm.size(); ++rank) {
      // A negative peak number means every peak, so nothing is skipped for it; otherwise only the
      // peak of that rank is set.
      if (fixed.peak >= 0 && static_cast<std::size_t>(fixed.peak) != rank) continue;
      params.peaks[byTm[rank]][static_cast<std::size_t>(fixed.index)] = fixed.value;
      held[byTm[rank]].push_back(fixed.index);
    }
  }
  for (auto& indices : held) std::sort(indices.begin(), indices.end());
  return held;
}

bool AnyHeld(const Held& held) {
  return std::any_of(held.begin(), held.end(), [](const auto& h) { return !h.empty(); });
}

// Keeps a start strictly inside its bounds. The margin is a thousand times the one in OnBounds, so
// a value clamped here is not reported there as sitting on a bound. With limits of 290 and 510 K,
// a start at 280 K becomes 290.00022 K.
void ClampInside(const std::vector<Bound>& bounds, std::vector<double>& block) {
  for (const Bound& bound : bounds) {
    const double margin = 1e-6 * (bound.high - bound.low);
    block[static_cast<std::size_t>(bound.index)] = std::clamp(
        block[static_cast<std::size_t>(bound.index)], bound.low + margin, bound.high - margin);
  }
}

// Expects the scaled points and models from Prepare. An empty list of starts gives the background
// alone, which is how ExactStart uses it.
Parameters FirstStart(const Setup& setup, const std::vector<StartPeak>& starts) {
  Parameters params;
  for (const StartPeak& start : starts) {
    std::vector<double> block = {start.tmK, start.im / setup.scale, start.energyEv};
    if (!setup.peakModel->fixedOrder) block.push_back(setup.peakModel->fourthStart);
    ClampInside(PeakBounds(setup), block);
    params.peaks.push_back(block);
  }
  // The background starts from the two ends of the curve, in scaled units.
  const double first = setup.scaled.front();
  const double last = setup.scaled.back();
  switch (setup.backgroundModel->kind) {
    case BackgroundKind::kLinear:
      params.background = {std::min(first, last), 0.0};
      break;
    case BackgroundKind::kExponential:
      // The rise between the ends starts the second value, which may not be negative. Ends of 0.05
      // and 0.30 give 0.25, while a falling curve gets the small positive 0.01.
      params.background = {first, std::max(last - first, 0.01), 30.0};
      break;
    case BackgroundKind::kBlackbody:
      params.background = {first, std::max(last - first, 0.01), kBlackbodyStartEnergyEv};
      break;
    case BackgroundKind::kNone:
      break;
  }
  if (!params.background.empty()) ClampInside(BackgroundBounds(setup), params.background);
  return params;
}

// Another start around the first: positions moved by about 1 %, heights and
// energies by 20–30 %, orders anywhere in their range. Seeded, so a fit with
// several starts gives the same answer every time.
Parameters PerturbedStart(const Setup& setup, const Parameters& base, std::mt19937& random) {
  // The background is kept from the base start; only peaks are moved.
  Parameters params = base;
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> order(setup.peakModel->perturbLow,
                                               setup.peakModel->perturbHigh);
  for (auto& block : params.peaks) {
    // The generator is passed by reference and advances with each draw, so successive calls give
    // different starts and the order of the draws is part of the repeatable result.
    block[kTm] += 0.01 * block[kTm] * normal(random);
    // A factor of exp(...) keeps heights and energies positive. A draw of 1 turns a height of 0.5
    // into about 0.67 and an energy of 1.0 eV into about 1.22 eV; a Tm of 400 K would go to 404 K.
    block[kIm] *= std::exp(0.3 * normal(random));
    block[kEnergy] *= std::exp(0.2 * normal(random));
    if (!setup.peakModel->fixedOrder) block[kOrder] = order(random);
    // Normal draws have no limit, so a large one could leave the bounds.
    ClampInside(PeakBounds(setup), block);
  }
  return params;
}
namespace {

// Refuses what cannot be fitted; otherwise fills the points of the setup.
std::optional<std::string> CheckAndSelect(const FitDescription& description, Setup& setup) {
  if (const std::optional<CurveFault> fault =
          FindCurveFault(description.temperaturesK, description.intensities)) {
    switch (fault->kind) {
      case CurveFault::Kind::kLengthsDiffer:
        return fmt::format(text::kFitBadOption, "temperaturesK / intensities");
      case CurveFault::Kind::kNotFinite:
      case CurveFault::Kind::kTemperatureNotPositive:
        return fmt::format(text::kFitNotFinite, std::to_string(fault->index + 1));
      // Leaves the switch for the return below it, which reports the point counted from 1.
      case CurveFault::Kind::kNotIncreasing:
        break;
    }
    return fmt::format(text::kFitNotIncreasing, std::to_string(fault->index + 1));
  }
  if (auto refusal =
          RangeRefusal(description.temperaturesK, description.rangeLowK, description.rangeHighK))
    return refusal;
  // Either end may be absent: the points run on to that end of the curve.
  std::optional<TemperatureRange> range;
  if (description.rangeLowK || description.rangeHighK) {
    // An infinite end leaves that side open while the other still cuts.
    range = TemperatureRange{description.rangeLowK.value_or(-HUGE_VAL),
                             description.rangeHighK.value_or(HUGE_VAL)};
  }
  const IndexSpan within = PointsWithin(description.temperaturesK, range);
  const auto temperatures =
      std::span(description.temperaturesK).subspan(within.first, within.Size());
  const auto intensities = std::span(description.intensities).subspan(within.first, within.Size());
  setup.temperaturesK.assign(temperatures.begin(), temperatures.end());
  setup.data.assign(intensities.begin(), intensities.end());
  if (auto message = CheckTemperatureSpan(setup.temperaturesK)) return message;
  const auto [minIt, maxIt] = std::minmax_element(setup.data.begin(), setup.data.end());
  const double top = std::max(std::fabs(*minIt), std::fabs(*maxIt));
  // Written as a negation so that a curve of zeros is refused as well: its difference of 0 is not
  // greater than a limit of 0.
  if (!(*maxIt - *minIt > 1e-9 * top)) return std::string(text::kFitFlatCurve);
  // A TSC current runs negative when the sample is poled the other way.
  if (!(*maxIt > 0.0)) return std::string(text::kFitNegativeCurve);
  // Squares of the signal (variances, χ², AIC) must stay within a double,
  // neither overflowing nor underflowing to 0.
  constexpr double kMaxSignal = 1e150;
  constexpr double kMinSignal = 1e-150;
  if (top > kMaxSignal) return std::string(text::kFitSignalTooLarge);
  if (*maxIt < kMinSignal) return std::string(text::kFitSignalTooSmall);
  // The largest value becomes 1 in the scaled data. The checks above have made sure it is
  // positive, so the division keeps the signs.
  setup.scale = *maxIt;
  for (double y : setup.data) setup.scaled.push_back(y / setup.scale);
  if (description.starts < 1 || description.starts > 1000)
    return fmt::format(text::kFitBadOption, "starts");
  // The negated comparison also refuses a NaN limit.
  if (description.maxIterations < 1 || !(description.maxModelValues > 0.0)) {
    return fmt::format(text::kFitBadOption, "maxIterations / maxModelValues");
  }
  if (description.heatingRateKPerS) return HeatingRateRefusal(*description.heatingRateKPerS);
  return std::nullopt;
}
}  // namespace

// Counts for setup.peakCount peaks, which under an automatic count is the upper limit and not the
// number in a given start; ParametersOf counts the peaks actually present.
int ParameterCount(const Setup& setup) {
  return setup.peakCount * setup.peakTerm->ParameterCount() +
         (setup.backgroundTerm ? setup.backgroundTerm->ParameterCount() : 0);
}

// One term over all fitted points, in the curve's unit. A term that cannot be evaluated gives
// zeros, so the result still has one value per point.
std::vector<double> TermValues(const CurveTerm& term, const double* params, const Setup& setup) {
  std::vector<double> values(setup.temperaturesK.size());
  if (!term.Evaluate(params, setup.temperaturesK, values.data(), nullptr)) {
    std::fill(values.begin(), values.end(), 0.0);
  }
  for (double& v : values) v *= setup.scale;
  return values;
}
// The model in scaled units at every point.
std::vector<double> ModelScaled(const Setup& setup, const Parameters& params) {
  std::vector<double> sum(setup.temperaturesK.size(), 0.0);
  std::vector<double> values(setup.temperaturesK.size());
  const auto add = [&](const CurveTerm& term, const double* block) {
    // A term that fails is left out of the sum; the shared buffer may then hold unfinished values
    // and must not be added.
    if (!term.Evaluate(block, setup.temperaturesK, values.data(), nullptr)) return;
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += values[i];
  };
  for (const auto& peak : params.peaks) add(*setup.peakTerm, peak.data());
  if (setup.backgroundTerm && !params.background.empty())
    add(*setup.backgroundTerm, params.background.data());
  return sum;
}

// The variance of the data's noise in scaled units, from second differences
// (which a smooth curve sampled finely barely feeds): Var(y[i−1] − 2y[i] +
// y[i+1]) = 6σ² for independent noise.
double NoiseVariance(const Setup& setup) {
  // Needs at least three points, since the sum is divided by the number of inner points. Scaled
  // values 0, 1, 0 give a difference of -2 and a variance of 4/6.
  const std::vector<double>& y = setup.scaled;
  double sum = 0.0;
  for (std::size_t i = 1; i + 1 < y.size(); ++i) {
    // The middle point's weight stands for all three, as neighbouring weights differ little on a
    // smooth curve.
    const double w = setup.shape.weights.empty() ? 1.0 : setup.shape.weights[i];
    const double second = w * (y[i - 1] - 2.0 * y[i] + y[i + 1]);
    sum += second * second;
  }
  return sum / (6.0 * static_cast<double>(y.size() - 2));
}
int ParametersOf(const Setup& setup, const Parameters& params) {
  return static_cast<int>(params.peaks.size()) * setup.peakTerm->ParameterCount() +
         (setup.backgroundTerm ? setup.backgroundTerm->ParameterCount() : 0);
}

// The points, models, bounds, the number of peaks (the most the automatic
// count may reach), the fixed parameters and the residuals' shape.
std::optional<std::string> Prepare(const FitDescription& description, Setup& setup) {
  // Comes first because the limits, terms and scale below are all taken from the selected points.
  // Scaled points and fixed parameters are appended, so setup must be new.
  if (auto refusal = CheckAndSelect(description, setup)) return refusal;
  setup.peakModel = &PeakModelFor(description.order);
  setup.backgroundModel = &BackgroundModelFor(description.background);
  setup.peakTerm = setup.peakModel->makeTerm(description.boltzmannEvPerK);
  setup.backgroundTerm =
      setup.backgroundModel->makeTerm(setup.temperaturesK.front(), setup.temperaturesK.back(),
                                      description.boltzmannEvPerK);
  const double span = setup.temperaturesK.back() - setup.temperaturesK.front();
  // A peak may have its maximum slightly outside the measured range: points from 300 to 500 K
  // allow Tm from 290 to 510 K. The floor of 1 K keeps the lower limit positive.
  setup.tmLowK = std::max(1.0, setup.temperaturesK.front() - 0.05 * span);
  setup.tmHighK = setup.temperaturesK.back() + 0.05 * span;

  const std::vector<double>& handStarts = description.startPeakTemperaturesK;
  // Exact start blocks decide the number of peaks first, then starts placed by hand. Without
  // either, an automatic choice takes peakCount as its ceiling if that is in range and kMaxPeaks
  // if not, and a plain fit uses peakCount as given.
  if (!description.exactStartPeaks.empty()) {
    setup.peakCount = static_cast<int>(description.exactStartPeaks.size());
  } else if (handStarts.empty() && description.choosePeakCount) {
    setup.peakCount = description.peakCount >= 1 && description.peakCount <= kMaxPeaks
                          ? description.peakCount
                          : kMaxPeaks;
  } else {
    setup.peakCount =
        handStarts.empty() ? description.peakCount : static_cast<int>(handStarts.size());
  }
  if (setup.peakCount < 1 || setup.peakCount > kMaxPeaks) {
    return fmt::format(text::kFitNoPeaks, std::to_string(kMaxPeaks));
  }
  for (const auto& block : description.exactStartPeaks) {
    if (static_cast<int>(block.size()) != setup.peakTerm->ParameterCount()) {
      return fmt::format(text::kFitBadOption, "exactStartPeaks");
    }
  }

  for (const FixedParameter& fixed : description.fixedParameters) {
    const std::optional<int> index = FixableIndex(fixed.name, description.order);
    if (!index) {
      return fmt::format(text::kFitFixUnknownName, QuotableText(fixed.name),
                         FixableNames(description.order));
    }
    if (fixed.peak < 0 || fixed.peak > setup.peakCount) {
      return fmt::format(text::kFitFixBadPeak, std::to_string(fixed.peak),
                         std::to_string(setup.peakCount));
    }
    // Only a height depends on the scale. With a top of 2e-9, a fixed Im of 1e-9 is checked and
    // stored as 0.5, and the message multiplies the limits back.
    const double unit = *index == kIm ? setup.scale : 1.0;
    for (const Bound& bound : PeakBounds(setup)) {
      if (bound.index != *index) continue;
      // The negation makes a NaN value fail the check too.
      if (!(fixed.value / unit >= bound.low && fixed.value / unit <= bound.high)) {
        // The value as typed, to the last digit (8.0000001 is not 8).
        return fmt::format(text::kFitFixOutOfBounds, fixed.name, fmt::format("{}", fixed.value),
                           Num(bound.low * unit), Num(bound.high * unit));
      }
    }
    // Stored peak numbers count from 0 with -1 for every peak, while the description counts from 1
    // with 0 for every peak. A fixed E of peak 2, stored as 1, thus clashes with a later E of peak
    // 2 or of all peaks. This keeps the index lists of ApplyFixed free of duplicates.
    for (const Setup::Fixed& other : setup.fixed) {
      if (other.index == *index &&
          (other.peak < 0 || fixed.peak == 0 || other.peak == fixed.peak - 1)) {
        return fmt::format(
            text::kFitFixTwice, fixed.name,
            fixed.peak == 0 ? std::string(text::kFitFixAllPeaks) : std::to_string(fixed.peak));
      }
    }
    setup.fixed.push_back({fixed.peak - 1, *index, fixed.value / unit});
  }

  if (description.weighting == Weighting::kPoisson)
    setup.shape.weights = PoissonWeights(setup.scaled, 1.0);
  // The absolute loss refines the least-squares fit (see SearchPeaks): from
  // its own start the search took poorer minima (Refglow005: 0.932 % against
  // least squares' 0.882 %).
  setup.shape.loss = description.loss == LossKind::kAbsolute ? LossKind::kLinear : description.loss;
  // Zero is allowed and selects the loss's own default scale below; a NaN is refused.
  if (!(description.lossScaleSigmas >= 0.0 && description.lossScaleSigmas <= 1e6)) {
    return fmt::format(text::kFitBadOption, "lossScaleSigmas");
  }
  // Uses the requested loss and not shape.loss, so the absolute loss has its scale ready although
  // the shape is still linear. The weights must be set before this, as the noise estimate takes
  // them. Huber's default with a noise of 0.01 gives 0.01345.
  if (description.loss != LossKind::kLinear) {
    const double sigmas = description.lossScaleSigmas > 0.0
                              ? description.lossScaleSigmas
                              : LossFor(description.loss).defaultScaleSigmas;
    // A noise-free curve has no noise to scale by: a millionth of the top.
    setup.shape.scale =
        std::max(sigmas * RobustNoiseSigma(setup.scaled, setup.shape.weights), 1e-6);
  }
  return std::nullopt;
}

// The start the description gives block by block, in scaled units.
Parameters ExactStart(const Setup& setup, const FitDescription& description) {
  // With no peaks given, this supplies only the default background, which stays in place if the
  // description's background does not have the matching number of values.
  Parameters params = FirstStart(setup, {});
  for (std::vector<double> block : description.exactStartPeaks) {
    block[kIm] /= setup.scale;
    ClampInside(PeakBounds(setup), block);
    params.peaks.push_back(block);
  }
  if (description.exactStartBackground.size() == params.background.size() &&
      !params.background.empty()) {
    for (std::size_t i = 0; i < params.background.size(); ++i) {
      // Background values that scale with the intensity are divided by the top; the scale-free
      // ones are taken as they are.
      params.background[i] = description.exactStartBackground[i] /
                             (BackgroundScaleFree(setup.backgroundModel->kind, i) ? 1.0 : setup.scale);
    }
    ClampInside(BackgroundBounds(setup), params.background);
  }
  return params;
}

// The parameters the solver moves: all but the fixed ones.
int FreeParametersOf(const Setup& setup, const Parameters& params) {
  // ApplyFixed writes the fixed values into what it is given, so it works on a copy and the
  // caller's parameters stay unchanged.
  Parameters copy = params;
  int held = 0;
  for (const auto& indices : ApplyFixed(setup, copy)) held += static_cast<int>(indices.size());
  return ParametersOf(setup, params) - held;
}

// Takes the cost as Ceres reports it, half the sum of squares, hence the factor 2. For 100 points,
// a cost of 0.005 and 4 parameters the result is 100·ln(1e-4) + 4·ln(100), about -902.6.
double Bic(const Setup& setup, double cost, int parameters) {
  const double n = static_cast<double>(setup.scaled.size());
  // Below a relative residual of 1e-15 of the top a double cannot tell fits apart.
  const double ssr = std::max(2.0 * cost, n * 1e-30);
  return n * std::log(ssr / n) + parameters * std::log(n);
}

double FomOf(const Setup& setup, const Parameters& params) {
  const std::vector<double> model = ModelScaled(setup, params);
  double absSum = 0.0, fitSum = 0.0;
  for (std::size_t i = 0; i < model.size(); ++i) {
    absSum += std::fabs(setup.scaled[i] - model[i]);
    fitSum += model[i];
  }
  // The sum of the fit is the divisor, so a model that is zero or negative overall is given 100 %
  // instead. Data of 1.0 and 0.5 against a model of 0.9 and 0.6 give 0.2/1.5, about 13.3 %.
  return fitSum > 0.0 ? 100.0 * absSum / fitSum : 100.0;
}

std::vector<PeakStartValues> StartValuesOf(const Setup& setup, const Parameters& start) {
  std::vector<PeakStartValues> values;
  for (std::size_t k : OrderByTm(start.peaks, TmOfBlock)) {
    const std::vector<double>& block = start.peaks[k];
    // The height goes back to the curve's unit, and the order of 1 stands unless the model says
    // otherwise.
    PeakStartValues value{block[kTm], block[kIm] * setup.scale, block[kEnergy], 1.0, std::nullopt};
    // The fourth value of a block has two possible meanings: the kinetic order, or the model's own
    // parameter. A fixed-order model has no such value, so it must not be read there.
    if (setup.peakModel->fixedOrder) value.order = *setup.peakModel->fixedOrder;
    if (setup.peakModel->fourthIsOrder) value.order = block[kOrder];
    if (!setup.peakModel->fixedOrder && !setup.peakModel->fourthIsOrder) {
      value.modelParameter = block[kOrder];
    }
    values.push_back(value);
  }
  return values;
}

}  // namespace tsc::analysis::fit::detail
