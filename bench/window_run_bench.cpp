// SPDX-License-Identifier: GPL-3.0-or-later
// The largest runs on the real window (offscreen) against the core alone:
// what pushing the listings and the chart, drawing the tabs and keeping the
// window painted during a run cost. The tests check the results of these
// runs; the times are here.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QList>
#include <QPointF>
#include <QStringList>
#include <QTabWidget>
#include <QtTest>

#include "core/calculate.h"
#include "ui/listing_text.h"
#include "window_fixture.h"

namespace {

using tsc::ui::testing::Window;

struct SilentHost : tsc::RunHost {
  void ShowWarning(const std::string&) override {}
  void ReportExpOverflow() override {}
};

// A hundred thousand listed temperatures; a hundred million integration
// passes (the default set with a step near the sample limit).
const QStringList kLargestRun = {"0.8", "1e8", "10e12", "200", "400", "2", "1", "0.05", "0.002"};
const QStringList kLargestIntegration = {"0.8", "1e8", "10e12", "200", "400",
                                         "2",   "1",   "0.0000021", "1"};

tsc::RunOutput CoreRun(const QStringList& texts) {
  tsc::FieldTexts fields;
  for (int i = 0; i < 9; ++i) fields[i] = texts[i].toStdString();
  tsc::RunState state;
  tsc::RunOutput out;
  SilentHost host;
  tsc::Calculate(state, tsc::CurrentUnit{}, fields, '.', host, out);
  return out;
}

void CoreAlone(benchmark::State& state, const QStringList* texts) {
  for (auto _ : state) benchmark::DoNotOptimize(CoreRun(*texts).completed);
}

// Calculate through the button, the graph tab shown; counts the repaints
// during the run and the share of the run they took.
void OnTheWindow(benchmark::State& state, const QStringList* texts) {
  Window window;
  window.form->show();
  if (!QTest::qWaitForWindowExposed(window.form.get())) state.SkipWithError("window not exposed");
  window.form->PageControl1->setCurrentWidget(window.form->TabSheet2);
  window.SetFields(*texts);
  double repaints = 0, repaintNs = 0;
  for (auto _ : state) {
    window.CalculateFromButton();
    repaints += window.form->LastRunProgress().repaints;
    repaintNs += static_cast<double>(window.form->LastRunProgress().nanoseconds);
  }
  if (!window.dialogs.boxes.isEmpty()) state.SkipWithError("the run showed a box");
  state.counters["repaints"] = benchmark::Counter(repaints, benchmark::Counter::kAvgIterations);
  state.counters["repaint_s"] = benchmark::Counter(repaintNs / 1e9, benchmark::Counter::kAvgIterations);
}

// The largest run's listings into both memos and its points into the chart.
void PushLargestRun(benchmark::State& state) {
  Window window;
  const tsc::RunOutput core = CoreRun(kLargestRun);
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(core.points.size()));
  for (const auto& [x, y] : core.points) points.append(QPointF(x, y));
  for (auto _ : state) {
    tsc::ui::ShowListing(window.form->Memo1, core.listings.display);
    tsc::ui::ShowListing(window.form->Memo2, core.listings.data);
    window.form->Series1->replace(points);
  }
}

// Drawing a tab with the largest run on it.
void DrawTab(benchmark::State& state, bool chart) {
  Window window;
  window.form->show();
  if (!QTest::qWaitForWindowExposed(window.form.get())) state.SkipWithError("window not exposed");
  window.SetFields(kLargestRun);
  window.CalculateFromButton();
  window.form->PageControl1->setCurrentWidget(chart ? window.form->TabSheet2
                                                    : window.form->TabSheet1);
  for (auto _ : state) benchmark::DoNotOptimize(window.form->grab().isNull());
}

BENCHMARK_CAPTURE(CoreAlone, largest_run, &kLargestRun)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OnTheWindow, largest_run, &kLargestRun)->Unit(benchmark::kMillisecond);
BENCHMARK(PushLargestRun)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawTab, listing, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawTab, chart, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CoreAlone, largest_integration, &kLargestIntegration)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(OnTheWindow, largest_integration, &kLargestIntegration)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Without a display the window draws offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tsc::ui::SetUpApplicationLook();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
