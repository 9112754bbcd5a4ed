// SPDX-License-Identifier: GPL-3.0-or-later
// The fit against its arithmetic floor, per point·peak·evaluation, in one run:
//   floor   a bare loop of the general-order peak with its four slopes (the
//           same formula: two exp, one e^x·E2, one log1p, the chain rule in
//           doubles, constants of the peak worked out beforehand), nothing
//           else: no jets, no checks, no solver;
//   model   the fit's own term (TermOf over PeakCurve jets) for the same points,
//           values and slopes, as each evaluation of the fit asks for them;
//   fit     a whole fit of a GLOCANIN curve (peaks and count as given), CPU
//           time over the point·peak values of all its evaluations (the fit's
//           own count, most with slopes): what the solver, the normal
//           equations and the bookkeeping add to the model.
// CPU times, medians of repeats (the machine may be shared: compare within
// one run). Usage: fit_floor_bench [REPEATS]
#include "analysis/files/curve_file.h"
#include "analysis/fit/fit_curve.h"
#include "analysis/fit/peak_models.h"
#include "analysis/fit/temperature_integral.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace tsc::analysis;
using namespace tsc::analysis::fit;

constexpr double kK = 8.617333262e-5;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

template <class Work>
double MedianSeconds(int repeats, Work&& work) {
  std::vector<double> times;
  for (int r = 0; r < repeats; ++r) {
    const double begin = CpuSeconds();
    work();
    times.push_back(CpuSeconds() - begin);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The general-order peak (Tm, Im, E, b) at every point with its slopes by
// Tm, Im, E and b: the formula of analysis/fit/peak_shape.h with the chain
// rule in doubles and nothing around it.
struct BarePeak {
  double tm, im, e, b;
  double sum = 0.0;  // of everything written, so that nothing is left out

  void Run(const std::vector<double>& inverseT, const std::vector<double>& t,
           std::vector<double>& out) {
    const double eOverK = e / kK;
    const double xm = eOverK / tm;
    const double gm = ScaledE2(xm);
    const double dgm = gm - (1.0 - gm) / xm;  // dg/dx at xm
    const double eps = b - 1.0;
    const double c = b / xm - eps * gm;
    const double inverseTmC = 1.0 / (tm * c);
    const double um = gm / c;
    const double lm = std::log1p(eps * um) / eps;
    // Slopes of the peak's constants: xm, ln(Tm·c), lm by Tm, E, b.
    const double dxmTm = -xm / tm, dxmE = xm / e;
    const double dcTm = -b / (xm * xm) * dxmTm - eps * dgm * dxmTm;
    const double dcE = -b / (xm * xm) * dxmE - eps * dgm * dxmE;
    const double dcB = 1.0 / xm - gm;
    const double dlnTmCTm = 1.0 / tm + dcTm / c, dlnTmCE = dcE / c, dlnTmCB = dcB / c;
    const double dlmdu = 1.0 / (1.0 + eps * um);
    const double dlmdeps = (eps * um / (1.0 + eps * um) - std::log1p(eps * um)) / (eps * eps);
    const double dlmTm = dlmdu * um * (dgm * dxmTm / gm - dcTm / c);
    const double dlmE = dlmdu * um * (dgm * dxmE / gm - dcE / c);
    const double dlmB = dlmdu * um * (-dcB / c) + dlmdeps;
    double total = 0.0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const double x = eOverK * inverseT[i];
      const double d = xm - x;
      const double g = ScaledE2(x);
      const double ed = std::exp(d);
      const double a = t[i] * g * ed * inverseTmC;
      const double z = eps * a;
      const double log1pZ = std::log1p(z);
      const double l = log1pZ / eps;
      const double dlda = 1.0 / (1.0 + z);
      const double dldeps = (z * dlda - log1pZ) / (eps * eps);
      const double tail = std::exp(-b * (l - lm));
      const double shape = ed * tail;
      const double value = im * shape;
      const double gSlope = (g - (1.0 - g) / x) / g;
      // by Tm: x does not move, xm does.
      const double dLnATm = dxmTm - dlnTmCTm;
      const double dLnATmShape = dxmTm - b * (dlda * a * dLnATm - dlmTm);
      // by E: x = E/kT moves with xm.
      const double dxE = x / e;
      const double dLnAE = gSlope * dxE + dxmE - dxE - dlnTmCE;
      const double dShapeE = dxmE - dxE - b * (dlda * a * dLnAE - dlmE);
      // by b: c and ε.
      const double dLnAB = -dlnTmCB;
      const double dShapeB = -(l - lm) - b * (dlda * a * dLnAB + dldeps - dlmB);
      out[5 * i] = value;
      out[5 * i + 1] = value * dLnATmShape;
      out[5 * i + 2] = shape;
      out[5 * i + 3] = value * dShapeE;
      out[5 * i + 4] = value * dShapeB;
      total += value;
    }
    sum += total;
  }
};

FitDescription FromFile(const std::string& name, int peaks) {
  const MeasuredCurve curve = ReadCurveFile(std::string(TSC_EXAMPLES_DIR) + "/glocanin/" + name);
  FitDescription description;
  description.temperaturesK = curve.temperaturesK;
  description.intensities = curve.signal;
  description.heatingRateKPerS = 1.0;
  description.order = PeakOrder::kGeneral;
  description.peakCount = peaks;
  description.choosePeakCount = peaks == 0;
  return description;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  std::printf("CPU ns per point·peak (model, floor) and per point·peak·evaluation (fit);"
              " medians of %d\n",
              repeats);
  std::printf("| case | points | peaks | evaluations | floor ns | model ns | model/floor"
              " | fit ns | fit/floor | floor vs model |\n|---|---|---|---|---|---|---|---|---|---|\n");
  struct Case {
    const char* label;
    const char* file;
    int peaks;  // 0: auto
  };
  double sink = 0.0;
  for (const Case& c : {Case{"Refglow003 N=5", "Refglow003.csv", 5},
                        Case{"Refglow007 N=5", "Refglow007.csv", 5},
                        Case{"Refglow010 N=5", "Refglow010.csv", 5},
                        Case{"Refglow003 auto", "Refglow003.csv", 0}}) {
    const FitDescription description = FromFile(c.file, c.peaks);
    FitResult result;
    const double fitSeconds = MedianSeconds(repeats, [&] { result = FitCurve(description); });
    if (!result.Usable()) {
      std::printf("| %s | fit failed: %s |\n", c.label, result.message.c_str());
      continue;
    }
    const std::vector<double>& t = result.curves.temperaturesK;
    const std::size_t n = t.size();
    std::vector<double> inverseT(n);
    for (std::size_t i = 0; i < n; ++i) inverseT[i] = 1.0 / t[i];
    std::vector<double> out(5 * n);
    const int evaluations = result.residualEvaluations;
    const std::size_t peaks = result.peaks.size();
    constexpr int kSweeps = 200;
    const double floorSeconds = MedianSeconds(repeats, [&] {
      for (int s = 0; s < kSweeps; ++s) {
        for (const PeakFit& peak : result.peaks) {
          // A b of exactly 1 has its own series; the floor takes the log1p branch.
          BarePeak bare{peak.tmK, peak.im, peak.energyEv, std::max(peak.order, 1.001)};
          bare.Run(inverseT, t, out);
          sink += bare.sum;
        }
      }
    });
    const auto term = PeakModelFor(PeakOrder::kGeneral).makeTerm(kK);
    std::vector<double> values(n), slopes(4 * n);
    const double modelSeconds = MedianSeconds(repeats, [&] {
      for (int s = 0; s < kSweeps; ++s) {
        for (const PeakFit& peak : result.peaks) {
          const double block[4] = {peak.tmK, peak.im,
                                   peak.energyEv, std::max(peak.order, 1.001)};
          term->Evaluate(block, t, values.data(), slopes.data());
          sink += values[n / 2];
        }
      }
    });
    // The floor computes what the term computes (values and slopes in the
    // term's order Tm, Im, E, b): the largest difference relative to each
    // column's largest value.
    double worst = 0.0;
    for (const PeakFit& peak : result.peaks) {
      const double b = std::max(peak.order, 1.001);
      BarePeak bare{peak.tmK, peak.im, peak.energyEv, b};
      bare.Run(inverseT, t, out);
      const double block[4] = {peak.tmK, peak.im, peak.energyEv, b};
      term->Evaluate(block, t, values.data(), slopes.data());
      for (int column = 0; column < 5; ++column) {
        double top = 0.0, difference = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
          const double ours = column == 0 ? values[i] : slopes[4 * i + column - 1];
          top = std::max(top, std::fabs(ours));
          difference = std::max(difference, std::fabs(ours - out[5 * i + column]));
        }
        if (top > 0.0) worst = std::max(worst, difference / top);
      }
    }
    const double per = static_cast<double>(n) * static_cast<double>(peaks);
    const double floorNs = 1e9 * floorSeconds / (per * kSweeps);
    const double modelNs = 1e9 * modelSeconds / (per * kSweeps);
    const double fitNs = 1e9 * fitSeconds / result.modelValues;
    std::printf("| %s | %zu | %zu | %d | %.1f | %.1f | %.2fx | %.1f | %.2fx | %.0e |\n", c.label, n,
                peaks, evaluations, floorNs, modelNs, modelNs / floorNs, fitNs, fitNs / floorNs,
                worst);
  }
  std::fprintf(stderr, "(checksum %g)\n", sink);
  return 0;
}
