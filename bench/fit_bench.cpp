// SPDX-License-Identifier: GPL-3.0-or-later
// Time of one peak fit of the GLOCANIN curves from automatic starts: the
// one-peak computer-made curve (first order), the measured LiF curve with
// five general-order peaks and with the count chosen by BIC. Counters give
// the model evaluations per fit and the figure of merit reached.
// bench/scipy_fit_compare.py compares the same fits with SciPy's.
#include "analysis/files/curve_file.h"
#include "analysis/fit/fit_curve.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace tsc::analysis;
using namespace tsc::analysis::fit;

FitDescription FromFile(const std::string& name, PeakOrder order, int peaks) {  // 0: auto
  const MeasuredCurve curve = ReadCurveFile(std::string(TSC_EXAMPLES_DIR) + "/glocanin/" + name);
  FitDescription description;
  description.temperaturesK = curve.temperaturesK;
  description.intensities = curve.signal;
  description.heatingRateKPerS = 1.0;
  description.order = order;
  description.peakCount = peaks;
  description.choosePeakCount = peaks == 0;
  return description;
}

void RunFit(benchmark::State& state, const FitDescription& description) {
  FitResult result;
  for (auto _ : state) {
    result = FitCurve(description);
    // A pointer, not the double: this Google Benchmark's DoNotOptimize may
    // pass a double through a general register and garble it.
    benchmark::DoNotOptimize(result.peaks.data());
  }
  if (!result.Usable()) state.SkipWithError(result.message.c_str());
  state.counters["evaluations"] = result.residualEvaluations;
  state.counters["jacobians"] = result.jacobianEvaluations;
  state.counters["FOM_percent"] = result.fomPercent;
  state.counters["peaks"] = static_cast<double>(result.peaks.size());
}

void BM_FitRefglow001OneFirstOrderPeak(benchmark::State& state) {
  RunFit(state, FromFile("Refglow001.csv", PeakOrder::kFirst, 1));
}
BENCHMARK(BM_FitRefglow001OneFirstOrderPeak)->Unit(benchmark::kMillisecond);

void BM_FitRefglow003FiveGeneralOrderPeaks(benchmark::State& state) {
  RunFit(state, FromFile("Refglow003.csv", PeakOrder::kGeneral, 5));
}
BENCHMARK(BM_FitRefglow003FiveGeneralOrderPeaks)->Unit(benchmark::kMillisecond);

void BM_FitRefglow005FiveGeneralOrderPeaks(benchmark::State& state) {
  RunFit(state, FromFile("Refglow005.csv", PeakOrder::kGeneral, 5));
}
BENCHMARK(BM_FitRefglow005FiveGeneralOrderPeaks)->Unit(benchmark::kMillisecond);

void BM_FitRefglow003PeakCountByBic(benchmark::State& state) {
  RunFit(state, FromFile("Refglow003.csv", PeakOrder::kGeneral, 0));
}
BENCHMARK(BM_FitRefglow003PeakCountByBic)->Unit(benchmark::kMillisecond);

}  // namespace
