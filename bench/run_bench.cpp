// SPDX-License-Identifier: GPL-3.0-or-later
// The incremental run against the literal restart-from-StartTemp loop.
#include <benchmark/benchmark.h>

#include "core/calculate.h"
#include "core/default_parameters.h"
#include "core/read_parameters.h"
#include "literal_run.h"

namespace {

// Ignores warnings and overflow reports, and keeps the base's empty ReportProgress, so that the
// benchmarks time the calculation and not its display.
struct QuietHost : tsc::RunHost {
  void ShowWarning(const std::string&) override {}
  void ReportExpOverflow() override {}
};

// The seven default texts fill fields 0 to 6; the integration step and the temperature interval
// follow as fields 7 and 8.
tsc::FieldTexts Fields(const char* step, const char* interval) {
  tsc::FieldTexts fields;
  for (std::size_t i = 0; i < tsc::kDefaultParameterTexts.size(); ++i) {
    fields[i] = tsc::kDefaultParameterTexts[i];
  }
  fields[7] = step;
  fields[8] = interval;
  return fields;
}

void Incremental(benchmark::State& state, const char* step, const char* interval) {
  const auto fields = Fields(step, interval);
  QuietHost host;
  for (auto _ : state) {
    // Hides the benchmark's own state inside the loop body. A new one is made for each iteration
    // so that no run starts from what the last one left.
    tsc::RunState state;
    tsc::RunOutput out;
    tsc::Calculate(state, tsc::CurrentUnit{}, fields, '.', host, out);
    benchmark::DoNotOptimize(out.points.data());
  }
}

void Literal(benchmark::State& state, const char* step, const char* interval) {
  const auto fields = Fields(step, interval);
  QuietHost host;
  for (auto _ : state) {
    tsc::RunState state;
    // LiteralRun takes a state whose parameters are already read, so this must come first.
    // Calculate starts from the same texts, so reading them is timed on both sides.
    tsc::ReadParameters(state, fields, '.');
    auto points = tsc::test::LiteralRun(state, 1.0, host);
    benchmark::DoNotOptimize(points.data());
  }
}

}  // namespace

BENCHMARK_CAPTURE(Incremental, defaults, "0.05", "1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Literal, defaults, "0.05", "1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Incremental, fine_h0001_dT01, "0.001", "0.1")->Unit(benchmark::kMillisecond);
// Held to one iteration because of the cost of restarting: 200 to 400 K at 0.1 K is about 2000
// temperatures, each integrated again from 200 K in steps of 0.001, on average 100 000 passes, or
// some 2e8 in all. A single sweep needs about 200 000.
BENCHMARK_CAPTURE(Literal, fine_h0001_dT01, "0.001", "0.1")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
