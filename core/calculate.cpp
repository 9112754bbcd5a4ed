// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calculate.h"

#include <cmath>

#include "core/run_limits.h"

namespace tsc {
namespace {

// The plain run watches nothing; the calls compile away.
struct NoWatch {
  // Run calls these five methods on whichever watch it is given, so a call added there needs a
  // method in both watches.
  void Start(const RunState&) {}
  void Pass() {}
  void Listed() {}
  std::int64_t SweepStop() const { return INT64_MAX; }
  void Swept(const ProgressSweep&) {}
};

// Counts against the bounds of the limit check.
class CountingWatch {
 public:
  // The counts are the caller's own object, cleared here, so they can still be read after a
  // RunOverrun has ended the run.
  explicit CountingWatch(RunCounts& counts) : counts_(counts) { counts_ = RunCounts{}; }
  void Start(const RunState& state) { bounds_ = CountRunSteps(state); }
  void Pass() { Count(counts_.integrationPasses, bounds_.integrationPasses, "integration passes"); }
  void Listed() { Count(counts_.listedTemperatures, bounds_.listedTemperatures, "listed temperatures"); }
  // One past the bound, so that an overrun shows in the count.
  std::int64_t SweepStop() const {
    // A bound at or above INT64_MAX cannot be converted and raised by one without overflow, so it
    // becomes INT64_MAX itself. A bound of 200.7 gives 201.
    return bounds_.sweepPositions < static_cast<long double>(INT64_MAX)
               ? static_cast<std::int64_t>(bounds_.sweepPositions) + 1
               : INT64_MAX;
  }
  void Swept(const ProgressSweep& sweep) {
    // Stored before the check, so that the count is there for the caller even when the check
    // throws.
    counts_.sweepPositions = sweep.positionsSet;
    if (static_cast<long double>(sweep.positionsSet) > bounds_.sweepPositions) {
      throw RunOverrun("sweep positions beyond the limit check's count");
    }
  }

 private:
  static void Count(std::int64_t& count, long double bound, const char* what) {
    // Counts first, then compares: with a bound of 201 the 201st call passes and the 202nd throws,
    // leaving 202 in the count.
    if (static_cast<long double>(++count) > bound) {
      throw RunOverrun(std::string(what) + " beyond the limit check's count");
    }
  }
  RunCounts& counts_;
  RunSteps bounds_;
};

template <class Watch>
void Run(RunState& state, const CurrentUnit& unit, const FieldTexts& fields,
         char decimalSeparator, RunHost& host, RunOutput& out, Watch& watch) {
  // Cleared before the fields are read, since reading can throw and `out` must not then show the
  // previous run.
  out.listings.Clear();
  out.points.clear();
  out.completed = false;
  out.sweep = ProgressSweep{};

  ReadParameters(state, fields, decimalSeparator);
  for (const auto& line : HeaderLines(state, unit.UnitText, decimalSeparator)) {
    out.listings.AddCommentLine(line);
  }
  if (auto message = CheckTemperatures(state)) {
    host.ShowWarning(*message);
    return;
  }
  if (auto message = CheckRunLimits(state)) {
    host.ShowWarning(*message);
    return;
  }
  // The bounds come from the parameters just read, so this has to follow ReadParameters and
  // precede the first count.
  watch.Start(state);

  OncePerRunReporter reporter(host);
  state.PeakCurrent = 0;
  state.PeakTemp = 0;
  state.Temperature = state.StartTemp;
  // Every listed temperature integrates from StartTemp over the same sample
  // points in the same order, so the partial sum of the previous temperature
  // is exactly where the restarted loop would be when it passes it. Carrying
  // it over gives bit-identical sums at linear cost.
  double sum = 0;
  // The next sample not yet added. With a start of 200 and steps of 0.05 and 1, the first
  // temperature takes the sample at 200 and the second goes on from 200.05.
  double sample = state.StartTemp;
  // Declared outside the loop over temperatures, so that passes add up across temperatures with
  // few passes each.
  int passesToReport = kPassesPerProgress;
  while (state.Temperature <= state.EndTemp) {
    watch.Listed();
    state.IntegSum = sum;
    state.IntegTemp = sample;
    while (state.IntegTemp <= state.Temperature) {
      watch.Pass();
      IntegrationStep(state, reporter);
      if (--passesToReport == 0) {
        passesToReport = kPassesPerProgress;
        host.ReportProgress(state);
      }
    }
    // Saved before EndTerm and CurrentAndPeak get the state, so nothing they do to it can enter
    // the carried sum.
    sum = state.IntegSum;
    sample = state.IntegTemp;

    EndTerm(state, reporter);
    CurrentAndPeak(state, unit.UnitFactor, reporter);
    out.listings.AddDataLine(DataLine(state.Temperature, state.Current, decimalSeparator));
    out.points.emplace_back(state.Temperature, state.Current);
    state.Temperature = Accumulate(state.Temperature, state.TempStep);
    // Temperature has already moved on here: the host sees the next one, while the last point in
    // `out` is the one just listed.
    host.ReportProgress(state);
  }

  out.sweep = SweepProgress(state.EndTemp, state.TempStep, watch.SweepStop());
  watch.Swept(out.sweep);
  for (const auto& line : FooterLines(state, unit.UnitText, decimalSeparator)) {
    out.listings.AddCommentLine(line);
  }
  // Set last, so a refused run or an exception leaves it false.
  out.completed = true;
}

}  // namespace

void OncePerRunReporter::ReportExpOverflow() {
  if (reported_) return;
  // Set before the call, so that the target is not told twice even if its report leads back here.
  reported_ = true;
  target_.ReportExpOverflow();
}

void Calculate(RunState& state, const CurrentUnit& unit, const FieldTexts& fields,
               char decimalSeparator, RunHost& host, RunOutput& out) {
  NoWatch watch;
  Run(state, unit, fields, decimalSeparator, host, out, watch);
}

void CalculateCounted(RunState& state, const CurrentUnit& unit, const FieldTexts& fields,
                      char decimalSeparator, RunHost& host, RunOutput& out, RunCounts& counts) {
  CountingWatch watch(counts);
  Run(state, unit, fields, decimalSeparator, host, out, watch);
}

}  // namespace tsc
