// SPDX-License-Identifier: GPL-3.0-or-later
// Time per value of each forward model against the general-order one: one
// trap (E = 1 eV, s = 1e12 1/s) over 300..480 K at 1 K/s, 0.5 K apart, so
// that the peak and both tails are in. "per_value" is the time of one
// temperature's value; the Peak benchmarks time the model's Tm, T1 and T2.
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/kinetics/kinetics_model.h"
#include "analysis/kinetics/trap_models.h"

namespace {

using namespace tsc::analysis;

// Start temperature in K and rate in K/s. The start equals the first temperature of the grid
// below, so the curves begin where the heating does.
const HeatingProgramme kHeating{300, 1};

// 361 values with both ends included; 0.5 is exact in binary, so the running sum reaches 480
// without rounding.
std::vector<double> Temperatures() {
  std::vector<double> t;
  for (double k = 300; k <= 480; k += 0.5) t.push_back(k);
  return t;
}

// `values` is the number computed in one iteration. The library scales it by the iteration count,
// and the inverted rate reads as time per value: 361 values in 72.2 µs show as 200 ns.
void PerValue(benchmark::State& state, std::size_t values) {
  state.counters["per_value"] =
      benchmark::Counter(static_cast<double>(values),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CurveGeneralOrder(benchmark::State& state) {
  const std::vector<double> t = Temperatures();
  // TrapLevel takes the order, 1.5, before the last number, while ModelTrapLevel below takes its
  // model parameter last. Keep the two apart when changing the shared values.
  const std::vector<TrapLevel> traps{{PeakOrder::kGeneral, 1.0, 1e12, 1.5, 1e10}};
  for (auto _ : state) {
    // The result is a new vector each time, so its allocation is part of the time per value, here
    // as in ModelCurve.
    std::vector<double> v = GlowCurve(traps, kHeating, t, kCodata2018);
    benchmark::DoNotOptimize(v.data());
  }
  PerValue(state, t.size());
}
BENCHMARK(BM_CurveGeneralOrder);

// Uses the same E, s, heating and grid as the general-order benchmark, so that a difference in
// per_value comes from the model and its parameter. Change these in both places or the comparison
// no longer holds.
void ModelCurve(benchmark::State& state, TrapModel model, double parameter) {
  const std::vector<double> t = Temperatures();
  const std::vector<ModelTrapLevel> traps{{model, 1.0, 1e12, 1e10, parameter}};
  for (auto _ : state) {
    std::vector<double> v = ModelGlowCurve(traps, kHeating, t, kCodata2018);
    benchmark::DoNotOptimize(v.data());
  }
  PerValue(state, t.size());
}
BENCHMARK_CAPTURE(ModelCurve, OtorR01, TrapModel::kOtor, 0.1);
BENCHMARK_CAPTURE(ModelCurve, OtorR09, TrapModel::kOtor, 0.9);
BENCHMARK_CAPTURE(ModelCurve, MixedAlpha03, TrapModel::kMixedOrder, 0.3);
BENCHMARK_CAPTURE(ModelCurve, GaussianWidth005, TrapModel::kGaussianDepths, 0.05);
BENCHMARK_CAPTURE(ModelCurve, ExponentialWidth005, TrapModel::kExponentialDepths, 0.05);

void BM_PeakGeneralOrder(benchmark::State& state) {
  const TrapLevel trap{PeakOrder::kGeneral, 1.0, 1e12, 1.5, 1e10};
  for (auto _ : state) {
    ModelPeak peak = ModelPeakOf(trap, kHeating, kCodata2018);
    // Handing over the address makes the compiler treat the whole structure as read, so no part of
    // the peak calculation can be dropped.
    benchmark::DoNotOptimize(&peak);
  }
}
BENCHMARK(BM_PeakGeneralOrder)->Unit(benchmark::kMicrosecond);

// The type of the trap selects the ModelPeakOf overload, ModelTrapLevel here and TrapLevel above.
// One iteration finds one peak, so the plain time per iteration is the result and no per_value
// counter is needed.
void ModelPeakTime(benchmark::State& state, TrapModel model, double parameter) {
  const ModelTrapLevel trap{model, 1.0, 1e12, 1e10, parameter};
  for (auto _ : state) {
    ModelPeak peak = ModelPeakOf(trap, kHeating, kCodata2018);
    benchmark::DoNotOptimize(&peak);
  }
}
BENCHMARK_CAPTURE(ModelPeakTime, OtorR01, TrapModel::kOtor, 0.1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ModelPeakTime, MixedAlpha03, TrapModel::kMixedOrder, 0.3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ModelPeakTime, GaussianWidth005, TrapModel::kGaussianDepths, 0.05)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ModelPeakTime, ExponentialWidth005, TrapModel::kExponentialDepths, 0.05)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
