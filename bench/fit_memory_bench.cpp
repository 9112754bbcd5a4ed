// SPDX-License-Identifier: GPL-3.0-or-later
// The memory of a fit: a computer-made curve of POINTS points and PEAKS
// general-order peaks fitted with as many from starts near them, stopped by its work count after a
// few evaluations (the memory is all taken by the first), and the process's
// peak resident size before and after. Run once per size, in a fresh process:
//   fit_memory_bench POINTS PEAKS
// Prints points, peaks, parameters, MB before, MB after and bytes per point
// beyond the curve's own vectors.
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/peak_shape.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB on Linux
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tsc::analysis::fit;
  if (argc != 3) {
    std::fprintf(stderr, "usage: fit_memory_bench POINTS PEAKS\n");
    return 2;
  }
  const long points = std::atol(argv[1]);
  const int peaks = std::atoi(argv[2]);
  if (points < 100 || peaks < 1 || peaks > kMaxPeaks) return 2;
  constexpr double kK = 8.617333262e-5;
  FitDescription description;
  description.temperaturesK.resize(static_cast<std::size_t>(points));
  description.intensities.resize(static_cast<std::size_t>(points));
  for (int k = 0; k < peaks; ++k) {
    description.startPeakTemperaturesK.push_back(330.0 + 240.0 * (k + 0.5) / peaks + 2.0);
  }
  for (long i = 0; i < points; ++i) {
    const double t = 300.0 + 300.0 * static_cast<double>(i) / static_cast<double>(points);
    double y = 0.0;
    for (int k = 0; k < peaks; ++k) {
      y += PeakIntensity(t, 330.0 + 240.0 * (k + 0.5) / peaks, 1.0 + 0.1 * k, 1.2 + 0.05 * k,
                         1.5, kK);
    }
    description.temperaturesK[static_cast<std::size_t>(i)] = t;
    description.intensities[static_cast<std::size_t>(i)] = y;
  }
  description.order = PeakOrder::kGeneral;
  // A few evaluations of every term: enough for all the memory a solve takes.
  description.maxModelValues = 4.0 * static_cast<double>(points) * peaks;
  const double before = PeakResidentMb();
  const FitResult result = FitCurve(description);
  const double after = PeakResidentMb();
  const int parameters = result.parameterCount > 0 ? result.parameterCount : 4 * peaks;
  std::printf("%ld points, %d peaks, %d parameters: %.0f MB before, %.0f MB after, %.0f B a point"
              " (%s)\n",
              points, peaks, parameters, before, after, (after - before) * 1048576.0 / points,
              result.message.empty() ? "-" : "stopped");
  return 0;
}
