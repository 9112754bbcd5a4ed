// SPDX-License-Identifier: GPL-3.0-or-later
// Time per evaluation of each fittable peak model against the general-order
// one: one peak (E = 1 eV near Tm = 384 K) at 361 temperatures, 300..480 K,
// as the fit evaluates it: values alone ("Values") and values with their
// slopes ("Slopes", one Jet per peak). "per_value" is one temperature's
// share. The Fit benchmarks fit each model's own forward curve (1 K/s,
// 250..600 K) from the automatic start.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "analysis/common/constants.h"
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/peak_models.h"
#include "analysis/kinetics/trap_models.h"

namespace {

using namespace tsc::analysis;
using namespace tsc::analysis::fit;

// Builds the grid by repeated addition, with the end included. The steps used here, 0.5 and 1, are
// exact in binary, so the sum lands on the end: 300 to 480 by 0.5 gives 361 values, 250 to 600 by
// 1 gives 351. A step such as 0.1 would gather rounding error and could miss or gain the last
// point.
std::vector<double> Temperatures(double from, double to, double step) {
  std::vector<double> t;
  for (double k = from; k <= to; k += step) t.push_back(k);
  return t;
}

// The grid, the term and both buffers are made before the loop, so the measured time is that of
// the term's evaluation alone, without allocation.
void Evaluate(benchmark::State& state, PeakOrder order, double parameter, bool slopes) {
  const std::vector<double> t = Temperatures(300, 480, 0.5);
  const std::unique_ptr<CurveTerm> term =
      PeakModelFor(order).makeTerm(kCodata2018.BoltzmannEvPerK());
  // Tm in K, peak height, E in eV, then the parameter that belongs to the chosen model, such as
  // 1.5 for the general order.
  const std::vector<double> block = {384.0, 1.0, 1.0, parameter};
  std::vector<double> values(t.size());
  // Four slopes for each temperature, one per entry of the block: 361 × 4 = 1444 numbers. The
  // buffer is allocated for the values-only runs too, which pass a null pointer in its place.
  std::vector<double> jacobian(t.size() * 4);
  for (auto _ : state) {
    const bool ok =
        term->Evaluate(block.data(), t, values.data(), slopes ? jacobian.data() : nullptr);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(values.data());
  }
  // The rate multiplies the 361 temperatures by the iterations and divides by the time; inverting
  // it gives seconds per temperature. An evaluation of 36.1 µs shows as 100 ns.
  state.counters["per_value"] = benchmark::Counter(
      static_cast<double>(t.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void Values(benchmark::State& state, PeakOrder order, double parameter) {
  Evaluate(state, order, parameter, false);
}
void Slopes(benchmark::State& state, PeakOrder order, double parameter) {
  Evaluate(state, order, parameter, true);
}
BENCHMARK_CAPTURE(Values, General, PeakOrder::kGeneral, 1.5);
BENCHMARK_CAPTURE(Values, OtorR01, PeakOrder::kOtor, 0.1);
BENCHMARK_CAPTURE(Values, OtorR09, PeakOrder::kOtor, 0.9);
BENCHMARK_CAPTURE(Values, MixedAlpha03, PeakOrder::kMixedOrder, 0.3);
BENCHMARK_CAPTURE(Values, MixedAlpha07, PeakOrder::kMixedOrder, 0.7);
BENCHMARK_CAPTURE(Values, Gaussian005, PeakOrder::kGaussianDepths, 0.05);
BENCHMARK_CAPTURE(Values, Exponential005, PeakOrder::kExponentialDepths, 0.05);
BENCHMARK_CAPTURE(Slopes, General, PeakOrder::kGeneral, 1.5);
BENCHMARK_CAPTURE(Slopes, OtorR01, PeakOrder::kOtor, 0.1);
BENCHMARK_CAPTURE(Slopes, OtorR09, PeakOrder::kOtor, 0.9);
BENCHMARK_CAPTURE(Slopes, MixedAlpha03, PeakOrder::kMixedOrder, 0.3);
BENCHMARK_CAPTURE(Slopes, MixedAlpha07, PeakOrder::kMixedOrder, 0.7);
BENCHMARK_CAPTURE(Slopes, Gaussian005, PeakOrder::kGaussianDepths, 0.05);
BENCHMARK_CAPTURE(Slopes, Exponential005, PeakOrder::kExponentialDepths, 0.05);

void Fit(benchmark::State& state, PeakOrder order, TrapModel model, double parameter) {
  const ModelTrapLevel trap{model, 1.0, 1e12, 1e6, parameter};
  FitDescription description;
  description.temperaturesK = Temperatures(250, 600, 1);
  // The curve is computed once, outside the timing. Its heating rate of 1 K/s has to agree with
  // heatingRateKPerS below, or the fit would assume another heating than the one that made the
  // data.
  description.intensities =
      ModelGlowCurve({&trap, 1}, {0.0, 1.0}, description.temperaturesK, kCodata2018);
  description.order = order;
  description.peakCount = 1;
  description.heatingRateKPerS = 1.0;
  for (auto _ : state) {
    // No start peaks are set in the description, so finding the start is part of the time. The
    // description stays the same, so each iteration repeats the same fit.
    const FitResult result = FitCurve(description);
    // A fit that did not converge is reported as an error, so that its time is not taken for that
    // of a finished fit.
    if (result.status != FitStatus::kConverged) state.SkipWithError(result.message.c_str());
    benchmark::DoNotOptimize(result.peaks.data());
  }
}
// The PeakOrder is what is fitted and the TrapModel is what makes the curve, so the two must name
// the same model. The number shapes the curve only; the fit is not told it.
BENCHMARK_CAPTURE(Fit, OtorR01, PeakOrder::kOtor, TrapModel::kOtor, 0.1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fit, MixedAlpha03, PeakOrder::kMixedOrder, TrapModel::kMixedOrder, 0.3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fit, Gaussian005, PeakOrder::kGaussianDepths, TrapModel::kGaussianDepths, 0.05)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fit, Exponential005, PeakOrder::kExponentialDepths, TrapModel::kExponentialDepths,
                  0.05)
    ->Unit(benchmark::kMillisecond);

}  // namespace
