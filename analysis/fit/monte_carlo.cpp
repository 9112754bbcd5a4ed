// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/monte_carlo.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "analysis/common/parallel_for.h"
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/peak_models.h"
#include "analysis/fit/shaped_residuals.h"
#include "text/fit_option_texts.h"

namespace tsc::analysis::fit {
namespace {

// Standard normal deviates by Box–Muller from the 64-bit Mersenne Twister,
// whose output the standard fixes (std::normal_distribution's is not).
class Gaussian {
 public:
  // Equal seeds give equal deviates, and the engine advances twice for every two values returned,
  // so the order of the calls decides which point gets which noise.
  explicit Gaussian(std::uint64_t seed) : engine_(seed) {}
  double operator()() {
    // Each Box–Muller step yields two independent deviates: the cosine one is returned at once,
    // the sine one is kept for the next call.
    if (spare_) {
      const double v = *spare_;
      spare_.reset();
      return v;
    }
    constexpr double kPi = 3.14159265358979323846;
    // The top 53 bits fill a double exactly; adding 1 keeps u1 above zero, where the logarithm
    // would be infinite.
    const double u1 = (static_cast<double>(engine_() >> 11) + 1.0) * 0x1p-53;  // (0, 1]
    const double u2 = static_cast<double>(engine_() >> 11) * 0x1p-53;
    const double radius = std::sqrt(-2.0 * std::log(u1));
    spare_ = radius * std::sin(2.0 * kPi * u2);
    return radius * std::cos(2.0 * kPi * u2);
  }

 private:
  std::mt19937_64 engine_;
  std::optional<double> spare_;
};

// Interpolates linearly between neighbouring order statistics. For 200 values and q = 0.025, at =
// 4.975, so the result lies 97.5 % of the way from sorted[4] to sorted[5]. The list must be sorted
// and not empty, as size() - 1 would wrap around.
double Quantile(const std::vector<double>& sorted, double q) {
  const double at = q * static_cast<double>(sorted.size() - 1);
  const std::size_t below = static_cast<std::size_t>(std::floor(at));
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

McInterval IntervalOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {Quantile(values, 0.5), Quantile(values, 0.025), Quantile(values, 0.975)};
}

std::string Count(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3g", v);
  return buffer;
}

bool Has(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The noise: σ² at each point, constant or, with Poisson weights, in
// proportion to the fitted curve (floored as the weights are).
std::vector<double> NoiseVariances(const FitDescription& description, const FitResult& fit,
                                   int dof) {
  const FitCurves& curves = fit.curves;
  const std::size_t n = curves.temperaturesK.size();
  const double top = *std::max_element(curves.data.begin(), curves.data.end());
  const double floor = kPoissonFloorShare * top;
  const bool poisson = description.weighting == Weighting::kPoisson;
  std::vector<double> variance(n);
  if (description.loss != LossKind::kLinear) {
    // Outliers are what a robust loss is for; they must not set the noise.
    std::vector<double> weights;
    if (poisson) {
      for (double y : curves.data) weights.push_back(std::sqrt(top / std::max(y, floor)));
    }
    const double sigma = RobustNoiseSigma(curves.data, weights);
    for (std::size_t i = 0; i < n; ++i) {
      variance[i] = sigma * sigma * (poisson ? std::max(curves.fit[i], floor) / top : 1.0);
    }
    return variance;
  }
  // As the fit's own residual variance: with Poisson weights, points far
  // below the floor count only in part, and each point's variance is in
  // proportion to the curve there.
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = curves.residual[i];
    sum += poisson ? r * r / std::max(curves.fit[i], floor) : r * r;
  }
  double points = static_cast<double>(n);
  if (poisson) points = PoissonEffectivePoints(curves.fit, top);
  const double scale =
      points > fit.parameterCount ? sum / (points - fit.parameterCount) : sum / dof;
  for (std::size_t i = 0; i < n; ++i) {
    variance[i] = scale * (poisson ? std::max(curves.fit[i], 0.0) : 1.0);
  }
  return variance;
}

// A replica's fit: the fitted points only, started at the fit's own peaks
// and background, once.
FitDescription ReplicaOf(const FitDescription& description, const FitResult& fit) {
  FitDescription replica = description;
  replica.temperaturesK = fit.curves.temperaturesK;
  replica.rangeLowK.reset();
  replica.rangeHighK.reset();
  replica.startPeakTemperaturesK.clear();
  replica.choosePeakCount = false;
  replica.starts = 1;
  replica.exactStartPeaks.clear();
  for (const PeakFit& peak : fit.peaks) {
    std::vector<double> block = {peak.tmK, peak.im, peak.energyEv};
    if (peak.modelParameter) {
      block.push_back(*peak.modelParameter);
    } else if (peak.orderFree) {
      block.push_back(peak.order);
    }
    replica.exactStartPeaks.push_back(block);
  }
  replica.exactStartBackground = fit.backgroundParameters;
  replica.jobs = 1;
  return replica;
}

// values[peak][parameter] over the usable replicas: Tm, Im, E, b, s.
using ReplicaValues = std::vector<std::vector<std::vector<double>>>;

// Refits result.requested noisy replicas of the fitted curve, counting
// those tried and usable into result, and returns their values.
//
// Replicas are independent: a batch is refitted on threads, then taken in
// order as one after another would be. The noise comes from the one
// generator in replica order, and a refit gets what is left of the work
// when the batch began; where what was left when its turn came is less
// and the refit used that much or more, it is done again with that: so
// the same bytes for any number of threads (and any batch size).
ReplicaValues RefitReplicas(const FitDescription& description, const FitResult& fit,
                            const MonteCarloSettings& settings,
                            const std::vector<double>& variance, MonteCarloResult& result) {
  const FitCurves& curves = fit.curves;
  const std::size_t n = curves.temperaturesK.size();
  const FitDescription replica = ReplicaOf(description, fit);
  const std::size_t peaks = fit.peaks.size();
  ReplicaValues values(peaks, std::vector<std::vector<double>>(5));
  Gaussian gaussian(settings.seed);
  const auto cancelled = [&] {
    return description.cancelRequested &&
           description.cancelRequested->load(std::memory_order_relaxed);
  };
  const unsigned jobs = std::max(1u, description.jobs);
  // On one thread one replica at a time (nothing done again); else four
  // a thread, if the noisy curves stay within 128 MB.
  const std::size_t batch =
      jobs == 1 ? 1
                : std::max<std::size_t>(
                      jobs, std::min<std::size_t>(4 * static_cast<std::size_t>(jobs),
                                                  (std::size_t{1} << 24) / std::max<std::size_t>(n, 1)));
  std::vector<std::vector<double>> noisy;
  std::vector<FitResult> refits;
  double used = 0.0;
  for (int first = 0; first < result.requested;) {
    const int count = std::min(static_cast<int>(batch), result.requested - first);
    noisy.assign(static_cast<std::size_t>(count), std::vector<double>(n));
    for (auto& intensities : noisy) {
      for (std::size_t i = 0; i < n; ++i) {
        intensities[i] = curves.fit[i] + std::sqrt(variance[i]) * gaussian();
      }
    }
    const auto refit = [&](std::size_t r, double left) {
      FitDescription one = replica;
      one.intensities = std::move(noisy[r]);
      one.maxModelValues = std::min(description.maxModelValues, left);
      FitResult fitted = FitCurve(one);
      noisy[r] = std::move(one.intensities);
      return fitted;
    };
    refits.assign(static_cast<std::size_t>(count), FitResult{});
    const double leftAtStart = settings.maxModelValues - used;
    ParallelFor(static_cast<std::size_t>(count), jobs, [&](std::size_t r) {
      if (!cancelled()) refits[r] = refit(r, leftAtStart);
    });
    for (int r = 0; r < count; ++r) {
      const int k = first + r;
      if (cancelled()) {
        result.cancelled = true;
        return values;
      }
      // The work so far, per replica, tells how many more the limit allows;
      // when even all of them could not make the usable replicas an interval
      // needs, the rest would buy nothing (15 peaks on 100 000 points once ran
      // 155 s for no replica). Counted work, not time, so any machine and any
      // number of threads stop at the same replica.
      if (result.tried > 0 && used < settings.maxModelValues) {
        const double perReplica = used / result.tried;
        const double affordable = std::floor((settings.maxModelValues - used) / perReplica);
        const double reachable =
            result.usable + std::min(affordable, static_cast<double>(result.requested - k));
        if (reachable < kMinMonteCarloReplicas) {
          result.workLimit = true;
          result.warnings.push_back(fmt::format(text::kFitMcCannotReach, Count(perReplica),
                                                Count(settings.maxModelValues),
                                                fmt::format("{:.0f}", reachable),
                                                std::to_string(kMinMonteCarloReplicas)));
          return values;
        }
      }
      if (used >= settings.maxModelValues) {
        result.workLimit = true;
        result.warnings.push_back(
            fmt::format(text::kFitMcWorkLimit, Count(settings.maxModelValues), std::to_string(k)));
        return values;
      }
      const double left = settings.maxModelValues - used;
      FitResult& fitted = refits[static_cast<std::size_t>(r)];
      if (left < leftAtStart && left < description.maxModelValues &&
          !(fitted.modelValues < left)) {
        fitted = refit(static_cast<std::size_t>(r), left);
      }
      used += fitted.modelValues;
      ++result.tried;
      if (fitted.status != FitStatus::kConverged || fitted.peaks.size() != peaks) continue;
      ++result.usable;
      for (std::size_t j = 0; j < peaks; ++j) {
        const PeakFit& peak = fitted.peaks[j];
        values[j][0].push_back(peak.tmK);
        values[j][1].push_back(peak.im);
        values[j][2].push_back(peak.energyEv);
        values[j][3].push_back(peak.modelParameter ? *peak.modelParameter : peak.order);
        if (peak.frequencyPerS) values[j][4].push_back(*peak.frequencyPerS);
      }
    }
    first += count;
  }
  return values;
}

// Peak j's intervals, each judged against the fit's own error: one that is
// more than twice or less than half of it is named.
PeakMonteCarlo IntervalsOf(const FitResult& fit, std::size_t j, const ReplicaValues& values) {
  const PeakFit& peak = fit.peaks[j];
  PeakMonteCarlo monteCarlo;
  const auto judge = [&](const char* name, std::optional<McInterval>& slot, std::size_t index,
                         const std::optional<double>& sigma, bool logarithmic) {
    if (Has(peak.fixedParameters, name)) return;
    if (values[j][index].size() < static_cast<std::size_t>(kMinMonteCarloReplicas)) return;
    slot = IntervalOf(values[j][index]);
    double half = 0.5 * (slot->high - slot->low);
    double linear = sigma ? 1.96 * *sigma : 0.0;
    if (logarithmic && sigma && slot->low > 0.0) {
      half = 0.5 * std::log(slot->high / slot->low);
      linear = 1.96 * *sigma / *peak.frequencyPerS;
    }
    if (!(linear > 0.0) || half > 2.0 * linear || half < 0.5 * linear) {
      monteCarlo.disagreeing.push_back(name);
    }
  };
  judge("Tm", monteCarlo.tmK, 0, peak.tmSigmaK, false);
  judge("Im", monteCarlo.im, 1, peak.imSigma, false);
  judge("E", monteCarlo.energyEv, 2, peak.energySigmaEv, false);
  if (peak.modelParameter) {
    judge(PeakModelFor(fit.order).fourthKey, monteCarlo.order, 3, peak.modelParameterSigma, false);
  } else if (peak.orderFree) {
    judge("b", monteCarlo.order, 3, peak.orderSigma, false);
  }
  if (peak.frequencyPerS && values[j][4].size() == values[j][0].size()) {
    judge("s", monteCarlo.frequencyPerS, 4, peak.frequencySigmaPerS, true);
  }
  return monteCarlo;
}

}  // namespace

MonteCarloResult MonteCarloErrors(const FitDescription& description, const FitResult& fit,
                                  const MonteCarloSettings& settings) {
  MonteCarloResult result;
  result.requested = std::clamp(settings.replicas, 0, kMaxMonteCarloReplicas);
  const std::size_t n = fit.curves.temperaturesK.size();
  const int dof = fit.pointCount - fit.parameterCount;
  if (!fit.Usable() || fit.peaks.empty() || n == 0 || dof <= 0) return result;
  const std::vector<double> variance = NoiseVariances(description, fit, dof);
  const ReplicaValues values = RefitReplicas(description, fit, settings, variance, result);
  if (result.usable < kMinMonteCarloReplicas) {
    if (!result.cancelled) {
      result.warnings.push_back(
          fmt::format(text::kFitMcFewReplicas, std::to_string(result.usable)));
    }
    return result;
  }
  for (std::size_t j = 0; j < fit.peaks.size(); ++j) {
    PeakMonteCarlo monteCarlo = IntervalsOf(fit, j, values);
    for (const std::string& name : monteCarlo.disagreeing) {
      result.warnings.push_back(fmt::format(text::kFitMcDisagrees, std::to_string(j + 1), name));
    }
    result.peaks.push_back(std::move(monteCarlo));
  }
  return result;
}

}  // namespace tsc::analysis::fit
