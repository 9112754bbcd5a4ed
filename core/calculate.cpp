#include "core/calculate.h"

#include "core/number_from_text.h"
#include "core/run_limits.h"

namespace tsc {

void OncePerRunReporter::ReportExpOverflow() {
  if (reported_) return;
  reported_ = true;
  target_.ReportExpOverflow();
}

void Calculate(RunState& state, const CurrentUnit& unit, const FieldTexts& fields,
               char decimalSeparator, RunHost& host, RunOutput& out) {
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

  OncePerRunReporter reporter(host);
  state.PeakCurrent = 0;
  state.PeakTemp = 0;
  state.Temperature = state.StartTemp;
  // Every listed temperature integrates from StartTemp over the same sample
  // points in the same order, so the partial sum of the previous temperature
  // is exactly where the restarted loop would be when it passes it. Carrying
  // it over gives bit-identical sums at linear cost.
  double sum = 0;
  double sample = state.StartTemp;
  while (state.Temperature <= state.EndTemp) {
    state.IntegSum = sum;
    state.IntegTemp = sample;
    while (state.IntegTemp <= state.Temperature) IntegrationStep(state, reporter);
    sum = state.IntegSum;
    sample = state.IntegTemp;

    EndTerm(state, reporter);
    CurrentAndPeak(state, unit.UnitFactor, reporter);
    out.listings.AddDataLine(DataLine(state.Temperature, state.Current, decimalSeparator));
    out.points.emplace_back(state.Temperature, state.Current);
    state.Temperature = StoreDouble(Add(state.TempStep, state.Temperature));
  }

  out.sweep = SweepProgress(state.EndTemp, state.TempStep);
  for (const auto& line : FooterLines(state, unit.UnitText, decimalSeparator)) {
    out.listings.AddCommentLine(line);
  }
  out.completed = true;
}

}  // namespace tsc
