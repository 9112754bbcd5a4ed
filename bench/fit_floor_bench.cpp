// SPDX-License-Identifier: GPL-3.0-or-later
// The fit against its arithmetic floor, per point·peak·evaluation, in one run:
//   floor   a bare loop of the general-order peak with its four slopes (the
//           same formula: two exp, one e^x·E2, one log1p, the chain rule in
//           doubles, constants of the peak worked out beforehand), nothing
//           else: no jets, no checks, no solver; one point after another;
//   floor×8 the same loop with eight points side by side, as the fit's term
//           takes them (the same numbers, the chains interleaved);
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

  template <int K>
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
    // K points side by side: the same arithmetic per point, the chains of
    // K points interleaved (what the fit's term does, peak_shape.h).
    std::size_t i = 0;
    for (; i + K <= t.size(); i += K) {
      double x[K], d[K], g[K], ed[K], a[K], z[K], log1pZ[K], tail[K];
      for (int k = 0; k < K; ++k) {
        x[k] = eOverK * inverseT[i + k];
        d[k] = xm - x[k];
      }
      for (int k = 0; k < K; ++k) g[k] = ScaledE2(x[k]);
      for (int k = 0; k < K; ++k) ed[k] = std::exp(d[k]);
      for (int k = 0; k < K; ++k) {
        a[k] = t[i + k] * g[k] * ed[k] * inverseTmC;
        z[k] = eps * a[k];
      }
      for (int k = 0; k < K; ++k) log1pZ[k] = std::log1p(z[k]);
      for (int k = 0; k < K; ++k) tail[k] = std::exp(-b * (log1pZ[k] / eps - lm));
      for (int k = 0; k < K; ++k) {
        const std::size_t at = i + static_cast<std::size_t>(k);
        const double l = log1pZ[k] / eps;
        const double dlda = 1.0 / (1.0 + z[k]);
        const double dldeps = (z[k] * dlda - log1pZ[k]) / (eps * eps);
        const double shape = ed[k] * tail[k];
        const double value = im * shape;
        const double gSlope = (g[k] - (1.0 - g[k]) / x[k]) / g[k];
        // by Tm: x does not move, xm does.
        const double dLnATm = dxmTm - dlnTmCTm;
        const double dLnATmShape = dxmTm - b * (dlda * a[k] * dLnATm - dlmTm);
        // by E: x = E/kT moves with xm.
        const double dxE = x[k] / e;
        const double dLnAE = gSlope * dxE + dxmE - dxE - dlnTmCE;
        const double dShapeE = dxmE - dxE - b * (dlda * a[k] * dLnAE - dlmE);
        // by b: c and ε.
        const double dLnAB = -dlnTmCB;
        const double dShapeB = -(l - lm) - b * (dlda * a[k] * dLnAB + dldeps - dlmB);
        out[5 * at] = value;
        out[5 * at + 1] = value * dLnATmShape;
        out[5 * at + 2] = shape;
        out[5 * at + 3] = value * dShapeE;
        out[5 * at + 4] = value * dShapeB;
        total += value;
      }
    }
    // The rest one at a time (t.size() % K points).
    if (i < t.size()) {
      const std::vector<double> restInverse(inverseT.begin() + static_cast<std::ptrdiff_t>(i),
                                            inverseT.end());
      const std::vector<double> restT(t.begin() + static_cast<std::ptrdiff_t>(i), t.end());
      std::vector<double> restOut(5 * restT.size());
      BarePeak one{tm, im, e, b};
      one.Run<1>(restInverse, restT, restOut);
      std::copy(restOut.begin(), restOut.end(), out.begin() + static_cast<std::ptrdiff_t>(5 * i));
      total += one.sum;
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
  std::printf("| case | points | peaks | evaluations | floor ns | floor×8 ns | model ns"
              " | model/floor | fit ns | fit/floor | fit/floor×8 | floor vs model |\n"
              "|---|---|---|---|---|---|---|---|---|---|---|---|\n");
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
    const auto bareSeconds = [&](auto run) {
      return MedianSeconds(repeats, [&] {
        for (int s = 0; s < kSweeps; ++s) {
          for (const PeakFit& peak : result.peaks) {
            // A b of exactly 1 has its own series; the floor takes the log1p branch.
            BarePeak bare{peak.tmK, peak.im, peak.energyEv, std::max(peak.order, 1.001)};
            run(bare);
            sink += bare.sum;
          }
        }
      });
    };
    const double floorSeconds = bareSeconds([&](BarePeak& bare) { bare.Run<1>(inverseT, t, out); });
    const double floor8Seconds =
        bareSeconds([&](BarePeak& bare) { bare.Run<8>(inverseT, t, out); });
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
    std::vector<double> out8(5 * n);
    for (const PeakFit& peak : result.peaks) {
      const double b = std::max(peak.order, 1.001);
      BarePeak bare{peak.tmK, peak.im, peak.energyEv, b};
      bare.Run<1>(inverseT, t, out);
      BarePeak bare8{peak.tmK, peak.im, peak.energyEv, b};
      bare8.Run<8>(inverseT, t, out8);
      if (out8 != out) std::fprintf(stderr, "%s: the floor eight at a time differs\n", c.label);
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
    const double floor8Ns = 1e9 * floor8Seconds / (per * kSweeps);
    const double fitNs = 1e9 * fitSeconds / result.modelValues;
    std::printf("| %s | %zu | %zu | %d | %.1f | %.1f | %.1f | %.2fx | %.1f | %.2fx | %.2fx"
                " | %.0e |\n",
                c.label, n, peaks, evaluations, floorNs, floor8Ns, modelNs, modelNs / floorNs,
                fitNs, fitNs / floorNs, fitNs / floor8Ns, worst);
  }
  std::fprintf(stderr, "(checksum %g)\n", sink);
  return 0;
}
