// SPDX-License-Identifier: GPL-3.0-or-later
// The robustness campaign's largest inputs, where time and memory once grew
// without bound: the start search on a 16 MiB sawtooth "i i%7" (1.8 M
// points; the candidate filter was quadratic, a minute), the fit itself on
// it (goal: within 20 s and 1 GB, plain and --peaks auto), and saved
// analyses that claim what no analysis holds (refused while parsing).
// Speed goals live here, not in the tests.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analysis/files/saved_analysis.h"
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/start_values.h"

namespace {

namespace a = tsc::analysis;
namespace f = tsc::analysis::fit;

constexpr std::size_t kSawtoothPoints = 1788832;  // "i i%7" lines in 16 MiB

struct Sawtooth {
  std::vector<double> temperaturesK, signal;
  Sawtooth() {
    for (std::size_t i = 1; i <= kSawtoothPoints; ++i) {
      temperaturesK.push_back(static_cast<double>(i));
      signal.push_back(static_cast<double>(i % 7));
    }
  }
};

const Sawtooth& TheSawtooth() {
  static const Sawtooth sawtooth;
  return sawtooth;
}

void BM_PeakCandidatesOnSawtooth(benchmark::State& state) {
  const Sawtooth& curve = TheSawtooth();
  for (auto _ : state) {
    benchmark::DoNotOptimize(f::FindPeakCandidates(curve.temperaturesK, curve.signal));
  }
}
BENCHMARK(BM_PeakCandidatesOnSawtooth)->Unit(benchmark::kMillisecond);

void BM_FitSawtooth(benchmark::State& state) {
  const Sawtooth& curve = TheSawtooth();
  f::FitDescription description;
  description.temperaturesK = curve.temperaturesK;
  description.intensities = curve.signal;
  description.peakCount = 1;
  description.choosePeakCount = state.range(0) != 0;
  bool usable = true;
  for (auto _ : state) usable = f::FitCurve(description).Usable() && usable;
  state.SetLabel(std::string(description.choosePeakCount ? "--peaks auto" : "one peak") +
                 (usable ? "" : " (refused)"));
}
BENCHMARK(BM_FitSawtooth)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SavedAnalysisRefused(benchmark::State& state) {
  std::string text;
  if (state.range(0) == 0) {
    text.assign(16u << 20, '[');
    state.SetLabel("16 MiB of [");
  } else {
    text = R"({"format": "tsc-analysis", "curve": {"path": "/a"}, "results": {"peaks": [)";
    for (int i = 0; i < 3000000; ++i) text += i ? R"(,{"tmK": 400})" : R"({"tmK": 400})";
    text += "]}}";
    state.SetLabel("3 M result peaks");
  }
  for (auto _ : state) benchmark::DoNotOptimize(a::ReadSavedAnalysis(text));
}
BENCHMARK(BM_SavedAnalysisRefused)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
