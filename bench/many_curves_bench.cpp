// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli fit FILE --record tl --peaks auto on the 28 TL records of one SAR
// aliquot (the shipped Risø file): the whole run as the command line does
// it, read, 28 fits with the peak count chosen by BIC, table, at --jobs 1
// and at the cores. The output is the same bytes for both (the end-to-end
// test checks it); this measures what the threads gain.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tools/cli/subcommands.h"

namespace {

void BM_FitEveryTlRecord(benchmark::State& state) {
  const std::string jobs = std::to_string(state.range(0));
  const std::string file = std::string(TSC_LUMINESCENCE_DIR) + "/TL_SAR_v08.binx";
  const std::vector<const char*> argv = {"tsc-cli", "fit",    file.c_str(), "--record", "tl",
                                         "--peaks", "auto",   "--jobs",     jobs.c_str()};
  for (auto _ : state) {
    const tsc::cli::SubcommandRun run =
        tsc::cli::RunSubcommandCaptured(static_cast<int>(argv.size()), argv.data());
    if (run.exitCode != 0) state.SkipWithError(run.errors.c_str());
    benchmark::DoNotOptimize(run.output.data());
  }
  state.counters["curves/s"] = benchmark::Counter(28.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FitEveryTlRecord)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
