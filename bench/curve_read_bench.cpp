// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the largest curve file the analysis window accepts (16 MiB, about
// 760 000 points), the SHA-256 a saved analysis checks it against, and a
// saved analysis that carries as many points itself: the work the window
// hands to its reader thread, and why it must not do it itself.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>

#include "analysis/files/curve_file.h"
#include "analysis/files/saved_analysis.h"
#include "largest_curve.h"

namespace {

namespace a = tsc::analysis;

struct Files {
  QTemporaryDir dir;
  std::string curvePath;
  std::string analysisJson;
  std::size_t points = 0;

  Files() {
    const std::string csv = tsc::bench::LargestCurveCsv();
    curvePath = dir.filePath(QStringLiteral("largest.csv")).toStdString();
    QFile file(QString::fromStdString(curvePath));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(csv.data(), static_cast<qint64>(csv.size()));
    file.close();
    const a::MeasuredCurve curve = a::ReadCurveFile(curvePath);
    points = curve.temperaturesK.size();
    // A run's analysis: the points travel inside it.
    a::SavedAnalysis saved;
    saved.curveName = "run";
    saved.temperaturesK = curve.temperaturesK;
    saved.signal = curve.signal;
    analysisJson = a::SavedAnalysisJson(saved);
  }
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

void BM_ReadCurveFile(benchmark::State& state) {
  const Files& files = TheFiles();
  std::size_t points = 0;
  for (auto _ : state) {
    const a::MeasuredCurve curve = a::ReadCurveFile(files.curvePath);
    points = curve.temperaturesK.size();
    benchmark::DoNotOptimize(curve.signal.data());
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ReadCurveFile)->Unit(benchmark::kMillisecond);

void BM_CurveFileSha256(benchmark::State& state) {
  const Files& files = TheFiles();
  for (auto _ : state) {
    QFile file(QString::fromStdString(files.curvePath));
    if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("cannot open");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    benchmark::DoNotOptimize(hash.result().constData());
  }
}
BENCHMARK(BM_CurveFileSha256)->Unit(benchmark::kMillisecond);

void BM_ReadSavedAnalysisWithPoints(benchmark::State& state) {
  const Files& files = TheFiles();
  for (auto _ : state) {
    const a::SavedAnalysisRead read = a::ReadSavedAnalysis(files.analysisJson);
    benchmark::DoNotOptimize(&read);
  }
  state.counters["points"] = static_cast<double>(files.points);
  state.counters["MiB"] = static_cast<double>(files.analysisJson.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReadSavedAnalysisWithPoints)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
