// SPDX-License-Identifier: GPL-3.0-or-later
// One solve of the fit from a given start, nothing else (no peak search,
// added peaks or escape moves): what bench/scipy_same_start.py sets beside
// one call of SciPy's least_squares from the same start.
// Usage: fit_same_start CURVE ORDER STARTS [REPEATS [linear A SLOPE]]
//   ORDER  1 or g;  STARTS  a text file, one peak a line: Tm Im E [b];
//   a linear background a + slope·(T − T0) starting at A, SLOPE (curve units)
// Prints: FOM %, evaluations, with slopes, median CPU ms, energies by Tm.
#include "analysis/files/curve_file.h"
#include "analysis/fit/fit_curve.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tsc::analysis;
  using namespace tsc::analysis::fit;
  if (argc < 4) {
    std::fprintf(stderr, "usage: fit_same_start CURVE ORDER STARTS [REPEATS [linear A SLOPE]]\n");
    return 2;
  }
  try {
    const MeasuredCurve curve = ReadCurveFile(argv[1]);
    FitDescription description;
    description.temperaturesK = curve.temperaturesK;
    description.intensities = curve.signal;
    description.heatingRateKPerS = 1.0;
    const bool general = std::string(argv[2]) == "g";
    description.order = general ? PeakOrder::kGeneral : PeakOrder::kFirst;
    std::ifstream starts(argv[3]);
    std::string line;
    while (std::getline(starts, line)) {
      std::istringstream in(line);
      std::vector<double> block;
      for (double v; in >> v;) block.push_back(v);
      if (!block.empty()) {
        block.resize(general ? 4 : 3);
        description.exactStartPeaks.push_back(block);
      }
    }
    description.peakCount = static_cast<int>(description.exactStartPeaks.size());
    if (argc > 7 && std::string(argv[5]) == "linear") {
      description.background = BackgroundKind::kLinear;
      description.exactStartBackground = {std::atof(argv[6]), std::atof(argv[7])};
    }
    const int repeats = argc > 4 ? std::max(1, std::atoi(argv[4])) : 9;
    std::vector<double> times;
    FitResult result;
    for (int r = 0; r < repeats; ++r) {
      const double begin = CpuSeconds();
      result = FitCurve(description);
      times.push_back(CpuSeconds() - begin);
    }
    std::sort(times.begin(), times.end());
    if (!result.Usable()) {
      std::printf("failed %s\n", result.message.c_str());
      return 1;
    }
    std::vector<std::pair<double, double>> byTm;
    for (const PeakFit& peak : result.peaks) byTm.emplace_back(peak.tmK, peak.energyEv);
    std::sort(byTm.begin(), byTm.end());
    std::printf("%.6f %d %d %.4f", result.fomPercent, result.residualEvaluations,
                result.jacobianEvaluations, 1e3 * times[times.size() / 2]);
    for (const auto& [tm, e] : byTm) std::printf(" %.6f", e);
    std::printf("\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
