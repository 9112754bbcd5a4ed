// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis window on a curve of 800 000 points (a 15 MB CSV): the peak
// search F4 starts, and the drawing — the decimation per pixel column alone,
// and the whole chart set and painted into a 1200 × 800 picture, on a linear
// and on a log intensity axis. The search
// is timed at smaller sizes too, to show how it grows with the points. And
// opening the largest curve file the window takes: how long its thread is
// held while the file is read on the reader's, and when the curve arrives.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

#include "analysis/fit/start_values.h"
#include "ui/analysis/curve_decimation.h"
#include "fake_dialogs.h"
#include "largest_curve.h"
#include "ui/analysis/curve_plot.h"
#include "ui/analysis/deconvolution/deconvolution_tab.h"
#include "ui/plot/plot.h"

namespace {

struct Curve {
  std::vector<double> t, y;
};

// Two overlapping peaks and a little noise from a fixed sequence, 300–600 K.
Curve MakeCurve(std::size_t n) {
  Curve curve;
  curve.t.resize(n);
  curve.y.resize(n);
  unsigned state = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = 300.0 + 300.0 * static_cast<double>(i) / static_cast<double>(n);
    state = state * 1103515245u + 12345u;
    const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.02;
    curve.t[i] = t;
    curve.y[i] = std::exp(-0.5 * std::pow((t - 450.0) / 15.0, 2)) +
                 0.6 * std::exp(-0.5 * std::pow((t - 490.0) / 12.0, 2)) + noise;
  }
  return curve;
}

void BM_FindPeaks(benchmark::State& state) {
  const Curve curve = MakeCurve(static_cast<std::size_t>(state.range(0)));
  std::vector<double> found;
  for (auto _ : state) {
    found = tsc::analysis::fit::FindPeakTemperatures(curve.t, curve.y);
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["peaks"] = static_cast<double>(found.size());
  state.counters["points"] = static_cast<double>(curve.t.size());
}
BENCHMARK(BM_FindPeaks)
    ->Arg(25000)
    ->Arg(100000)
    ->Arg(800000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_Decimate(benchmark::State& state) {
  const Curve curve = MakeCurve(800000);
  // Whole curve, or a tenth of it as after zooming in.
  const double high = state.range(0) ? 330.0 : 600.0;
  qsizetype kept = 0;
  for (auto _ : state) {
    const QList<QPointF> points =
        tsc::ui::analysis::DecimatedPoints(curve.t, curve.y, 1.0, 300.0, high, 1200);
    kept = points.size();
    benchmark::DoNotOptimize(points.data());
  }
  state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_Decimate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SetAndPaintCurve(benchmark::State& state) {
  const Curve curve = MakeCurve(800000);
  tsc::ui::analysis::CurvePlot plot;
  plot.resize(1200, 800);
  plot.show();
  // Linear, or log: the noise puts about half the tail points at or below
  // zero, which the log axis leaves out.
  plot.SetLogScale(state.range(0) != 0);
  QImage picture(1200, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    plot.SetCurve(curve.t, curve.y, std::nullopt);
    QApplication::processEvents();
    QPainter painter(&picture);
    plot.render(&painter);
  }
  state.counters["drawn"] = static_cast<double>(plot.main()->PointCount(tsc::ui::analysis::CurvePlot::kData));
}
BENCHMARK(BM_SetAndPaintCurve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The window's thread from the open to the curve drawn: the call itself,
// the longest pause between two turns of its event loop while the reader
// reads, and the turn that takes the curve in (setting and drawing it).
void BM_OpenLargestCurveFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("largest.csv"));
  {
    const std::string csv = tsc::bench::LargestCurveCsv();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write");
    file.write(csv.data(), static_cast<qint64>(csv.size()));
  }
  tsc::ui::testing::FakeDialogs dialogs;
  tsc::ui::analysis::DeconvolutionTab tab(dialogs);
  tab.resize(1200, 800);
  tab.show();
  double callMs = 0, readingPauseMs = 0, arrivalMs = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    double lastTurn = 0, longest = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
      const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      longest = std::max(longest, now - lastTurn);
      lastTurn = now;
    });
    QEventLoop loop;
    QObject::connect(&tab, &tsc::ui::analysis::DeconvolutionTab::ReadDone, &loop, [&] {
      readingPauseMs = std::max(readingPauseMs, longest);
      turns.stop();
      arrivalMs = std::max(arrivalMs, static_cast<double>(clock.nsecsElapsed()) / 1e6 - lastTurn);
      loop.quit();
    });
    clock.start();
    tab.OpenCurveFile(path);
    callMs = std::max(callMs, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    lastTurn = callMs;
    turns.start();
    loop.exec();
    QObject::disconnect(&tab, &tsc::ui::analysis::DeconvolutionTab::ReadDone, &loop, nullptr);
  }
  if (!dialogs.boxes.isEmpty()) state.SkipWithError(dialogs.boxes[0].text.toStdString().c_str());
  // The worst of the iterations, as a person would notice the worst.
  state.counters["call_ms"] = callMs;
  state.counters["pause_reading_ms"] = readingPauseMs;
  state.counters["arrival_ms"] = arrivalMs;
}
BENCHMARK(BM_OpenLargestCurveFile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Charts need an application; no display is needed for pictures.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
