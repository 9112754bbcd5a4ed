// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/peak_search.h"

#include "analysis/fit/fit_assembly.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <random>

namespace tsc::analysis::fit::detail {

double Bic(const Setup& s, double cost, int parameters) {
  const double n = static_cast<double>(s.scaled.size());
  // Below a relative residual of 1e-15 of the top a double cannot tell fits apart.
  const double ssr = std::max(2.0 * cost, n * 1e-30);
  return n * std::log(ssr / n) + parameters * std::log(n);
}

// The GLOCANIN figure of merit of a fit, in per cent.
double FomOf(const Setup& s, const Parameters& p) {
  const std::vector<double> model = ModelScaled(s, p);
  double absSum = 0.0, fitSum = 0.0;
  for (std::size_t i = 0; i < model.size(); ++i) {
    absSum += std::fabs(s.scaled[i] - model[i]);
    fitSum += model[i];
  }
  return fitSum > 0.0 ? 100.0 * absSum / fitSum : 100.0;
}
namespace {

// One more peak where the smoothed residual of the fit `where` is largest,
// appended to `base` (which may be `where` without a peak): height and
// width from that residual.
Parameters AddPeakAtResidual(const Setup& s, const Parameters& base, const Parameters& where,
                             double boltzmannEvPerK) {
  const std::vector<double> model = ModelScaled(s, where);
  std::vector<double> residual(model.size());
  for (std::size_t i = 0; i < model.size(); ++i) residual[i] = s.scaled[i] - model[i];
  const std::vector<double> smooth = SmoothCurve(residual, DefaultHalfWidth(residual.size()), 3);
  const std::size_t at =
      static_cast<std::size_t>(std::max_element(smooth.begin(), smooth.end()) - smooth.begin());
  // What `base` leaves unexplained there, which includes a peak taken out.
  const std::vector<double> baseModel = ModelScaled(s, base);
  std::vector<double> left(model.size());
  for (std::size_t i = 0; i < model.size(); ++i) left[i] = std::max(s.scaled[i] - baseModel[i], 0.0);
  const double tm = s.temperaturesK[at];
  const StartPeak start =
      EstimateStartPeaks(s.temperaturesK, left, {tm}, s.peakModel->startOrder, boltzmannEvPerK)
          .front();
  std::vector<double> block = {tm, std::max(start.im, 1e-3), start.energyEv};
  if (!s.peakModel->fixedOrder) block.push_back(s.peakModel->fourthStart);
  ClampInside(PeakBounds(s), block);
  Parameters p = base;
  p.peaks.push_back(block);
  return p;
}

// A peak at the lowest energy spread wider than the data: without a
// background it follows the curve's floor (Refglow007, 008: one count),
// which the data determine well, so it is no sign of an unresolved fit.
bool IsFloor(const Setup& s, const std::vector<double>& block, double boltzmannEvPerK) {
  if (s.backgroundTerm) return false;
  const double span = s.temperaturesK.back() - s.temperaturesK.front();
  const double width = 2.5 * boltzmannEvPerK * block[kTm] * block[kTm] / block[kEnergy];
  return block[kEnergy] <= kMinEnergyEv * (1.0 + 1e-9) && width > span;
}

// A flat peak at the lowest energy as high as the curve's floor (the
// smoothed curve's tenth lowest decile), for a fit without a background
// whose floor the peaks at the residual's maximum cannot follow; nothing
// where the floor is not above zero or `fitted` already has one. `base`
// holds the other peaks' starts.
std::optional<Parameters> AddFloor(const Setup& s, const Parameters& fitted,
                                   const Parameters& base, double boltzmannEvPerK) {
  if (s.backgroundTerm) return std::nullopt;
  for (const auto& block : fitted.peaks) {
    if (IsFloor(s, block, boltzmannEvPerK)) return std::nullopt;
  }
  // Only where the fit leaves the curve's low parts clearly short: their
  // mean residual beyond three standard errors of the noise (Refglow003,
  // whose broad low-energy peak follows its floor, is not).
  const std::vector<double> model = ModelScaled(s, fitted);
  const double top = *std::max_element(s.scaled.begin(), s.scaled.end());
  double shortfall = 0.0;
  int low = 0;
  for (std::size_t i = 0; i < model.size(); ++i) {
    if (model[i] >= 0.01 * top) continue;
    shortfall += s.scaled[i] - model[i];
    ++low;
  }
  constexpr int kFewestLowPoints = 10;
  if (low < kFewestLowPoints ||
      !(shortfall / low > 3.0 * std::sqrt(NoiseVariance(s) / low))) {
    return std::nullopt;
  }
  std::vector<double> smooth = SmoothCurve(s.scaled, DefaultHalfWidth(s.scaled.size()), 3);
  const auto at = smooth.begin() + static_cast<std::ptrdiff_t>(smooth.size() / 10);
  std::nth_element(smooth.begin(), at, smooth.end());
  if (!(*at > 0.0)) return std::nullopt;
  std::vector<double> block = {0.5 * (s.temperaturesK.front() + s.temperaturesK.back()), *at,
                               kMinEnergyEv};
  if (!s.peakModel->fixedOrder) block.push_back(s.peakModel->fourthHigh);
  ClampInside(PeakBounds(s), block);
  Parameters p = base;
  p.peaks.push_back(block);
  return p;
}

// Shares of the peaks' areas (each of all), in the order of the blocks.
std::vector<double> AreaShares(const Setup& s, const Parameters& p, double boltzmannEvPerK) {
  std::vector<double> areas;
  double total = 0.0;
  for (const auto& block : p.peaks) {
    const double area = std::exp(s.peakModel->logArea(block.data(), boltzmannEvPerK));
    areas.push_back(std::isfinite(area) ? area : 0.0);
    total += areas.back();
  }
  for (double& a : areas) a = total > 0.0 ? a / total : 0.0;
  return areas;
}

// Every peak carries area, sits on no bound of its place or energy, and lies
// at least a quarter of a peak width from the others (width about
// 2.5·kTm²/E); otherwise the data cannot tell it apart. A floor is exempt
// from the bounds and the spacing.
bool AllResolved(const Setup& s, const Parameters& p, double boltzmannEvPerK) {
  for (double share : AreaShares(s, p, boltzmannEvPerK)) {
    if (share < 1e-3) return false;
  }
  std::vector<bool> floor;
  for (const auto& block : p.peaks) floor.push_back(IsFloor(s, block, boltzmannEvPerK));
  // A peak pressed against the bounds of its place or energy is fitting
  // noise or the curve's edge (a spike at 8 eV, a peak beyond the data).
  const Held onBounds = OnBounds(s, p);
  for (std::size_t k = 0; k < p.peaks.size(); ++k) {
    if (floor[k]) continue;
    for (int index : onBounds[k]) {
      if (index == kTm || index == kEnergy) return false;
    }
  }
  for (std::size_t a = 0; a < p.peaks.size(); ++a) {
    for (std::size_t b = a + 1; b < p.peaks.size(); ++b) {
      if (floor[a] || floor[b]) continue;
      const auto width = [&](const std::vector<double>& q) {
        return 2.5 * boltzmannEvPerK * q[kTm] * q[kTm] / q[kEnergy];
      };
      const double narrower = std::min(width(p.peaks[a]), width(p.peaks[b]));
      if (std::fabs(p.peaks[a][kTm] - p.peaks[b][kTm]) < 0.25 * narrower) return false;
    }
  }
  return true;
}
// Starts from the curve's peak temperatures, sorted.
class StartFrom {
 public:
  StartFrom(const Setup& s, double boltzmannEvPerK) : s_(s), kB_(boltzmannEvPerK) {}
  Parameters operator()(std::vector<double> temps) const {
    std::sort(temps.begin(), temps.end());
    return FirstStart(s_, EstimateStartPeaks(s_.temperaturesK, s_.data, temps,
                                             s_.peakModel->startOrder, kB_));
  }

 private:
  const Setup& s_;
  double kB_;
};

// The automatic count: one more peak at a time while the BIC falls.
Fitted ChooseCount(const Setup& s, Solves& solves, Fitted best, const StartFrom& startFrom,
                   std::vector<PeakCountTrial>& trials) {
  const double kB = solves.boltzmannEvPerK();
  const int pointCount = static_cast<int>(s.data.size());
  double bic = Bic(s, best.o.cost, FreeParametersOf(s, best.p));
  trials.push_back({static_cast<int>(best.p.peaks.size()), bic, FomOf(s, best.p),
                    AllResolved(s, best.p, kB), false, {StartValuesOf(s, best.start)}});
  // No test of the residual against the noise here: on curves whose
  // misfit is as small as their noise (Refglow007, 008 with a
  // background) it stopped one peak short where the BIC still fell by 20.
  while (static_cast<int>(best.p.peaks.size()) < s.peakCount && best.o.usable &&
         !solves.Stopped()) {
    Parameters more = AddPeakAtResidual(s, best.p, best.p, kB);
    if (ParametersOf(s, more) >= pointCount) break;
    // The cost at which the BIC falls by the 2 that count.
    const double n = static_cast<double>(pointCount);
    const auto ceilingOf = [&](const Parameters& q) {
      return 0.5 * n * std::exp((bic - 2.0 - FreeParametersOf(s, q) * std::log(n)) / n);
    };
    const double ceiling = ceilingOf(more);
    Fitted next = Attempt(solves, std::move(more), best.o.cost, nullptr, false, ceiling);
    double nextBic = Bic(s, next.o.cost, FreeParametersOf(s, next.p));
    bool resolved = AllResolved(s, next.p, kB);
    std::vector<std::vector<PeakStartValues>> solveStarts = {StartValuesOf(s, next.start)};
    // A fall of the BIC by more than 2 is positive evidence for the
    // larger model (Kass and Raftery); less is a tie the fewer peaks win.
    const auto better = [&] { return next.o.usable && nextBic < bic - 2.0 && resolved; };
    if (!better() && !solves.Stopped()) {
      // The curve may sit on a floor that one more peak at the residual's
      // maximum cannot follow (Refglow008). With a floor the other peaks
      // start afresh at their places, as by hand: from where they settled
      // without it they stay in a poorer minimum (FOM 0.875 % against 0.812 %).
      std::vector<double> places;
      for (const auto& block : best.p.peaks) places.push_back(block[kTm]);
      if (std::optional<Parameters> floor = AddFloor(s, best.p, startFrom(places), kB)) {
        const double floorCeiling = ceilingOf(*floor);
        Fitted onFloor =
            Attempt(solves, std::move(*floor), best.o.cost, nullptr, false, floorCeiling);
        solveStarts.push_back(StartValuesOf(s, onFloor.start));
        const double floorBic = Bic(s, onFloor.o.cost, FreeParametersOf(s, onFloor.p));
        if (onFloor.o.usable && (!next.o.usable || floorBic < nextBic)) {
          next = std::move(onFloor);
          nextBic = floorBic;
          resolved = AllResolved(s, next.p, kB);
        }
      }
    }
    trials.push_back({static_cast<int>(next.p.peaks.size()), nextBic, FomOf(s, next.p), resolved,
                      false, std::move(solveStarts)});
    if (!better()) break;
    best = next;
    bic = nextBic;
  }
  return best;
}

// `--peaks N`: peaks added where the residual is largest until there are N.
Fitted GrowToCount(const Setup& s, Solves& solves, Fitted best) {
  const double kB = solves.boltzmannEvPerK();
  while (static_cast<int>(best.p.peaks.size()) < s.peakCount && !solves.Stopped()) {
    best = Attempt(solves, AddPeakAtResidual(s, best.p, best.p, kB), HUGE_VAL, nullptr,
               static_cast<int>(best.p.peaks.size()) + 1 < s.peakCount);
  }
  return best;
}

// The first fit: from the exact start, the hand-given temperatures, or the
// curve's peaks and the count asked for.
Fitted FirstFit(const FitDescription& d, const Setup& s, Solves& solves,
                std::vector<PeakCountTrial>& trials) {
  const StartFrom startFrom(s, d.boltzmannEvPerK);
  const std::vector<double>& handStarts = d.startPeakTemperaturesK;
  if (!d.exactStartPeaks.empty()) return Attempt(solves, ExactStart(s, d));
  if (!handStarts.empty()) return Attempt(solves, startFrom(handStarts));
  const bool choose = d.choosePeakCount;
  const std::vector<PeakCandidate> found = FindPeakCandidates(s.temperaturesK, s.data);
  std::vector<double> temps;
  const double top = found.empty() ? 0.0 : found.front().height;
  for (const PeakCandidate& c : found) {
    // The automatic count starts from the clear maxima alone (a tenth of
    // the highest; noise makes small ones) and lets the criterion decide
    // on every further peak.
    if (choose && !temps.empty() && (c.shoulder || c.height < 0.1 * top)) continue;
    if (static_cast<int>(temps.size()) == s.peakCount) break;
    temps.push_back(c.tmK);
  }
  Fitted best = Attempt(solves, startFrom(temps), HUGE_VAL, nullptr,
                        !choose && static_cast<int>(temps.size()) < s.peakCount);
  if (best.p.peaks.empty()) {
    best = Attempt(solves, AddPeakAtResidual(s, best.p, best.p, d.boltzmannEvPerK));
  }
  return choose ? ChooseCount(s, solves, std::move(best), startFrom, trials)
                : GrowToCount(s, solves, std::move(best));
}

// An escape from a local minimum, tried only while the residual still
// shows structure beyond the noise: the weakest peaks in turn move to
// where the fit falls shortest. Overlapping LiF peaks otherwise settle
// sharing a shoulder where a broad peak beneath them fits better.
void Escape(const Setup& s, Solves& solves, Fitted& best) {
  const double kB = solves.boltzmannEvPerK();
  const int pointCount = static_cast<int>(s.data.size());
  const double noise = NoiseVariance(s);
  // Beyond the noise: the residual variance is well above the data's own.
  const auto structured = [&](const Fitted& f) {
    const int dof = pointCount - ParametersOf(s, f.p);
    return dof > 0 && 2.0 * f.o.cost / dof > 1.2 * noise;
  };
  const int moves = std::min<int>(2, static_cast<int>(best.p.peaks.size()) - 1);
  for (int move = 0; move < moves && best.o.usable && structured(best) &&
                    !solves.Stopped();
       ++move) {
    const std::vector<double> shares = AreaShares(s, best.p, kB);
    std::vector<std::size_t> byShare(shares.size());
    std::iota(byShare.begin(), byShare.end(), 0);
    std::stable_sort(byShare.begin(), byShare.end(),
                     [&](std::size_t a, std::size_t b) { return shares[a] < shares[b]; });
    Parameters without = best.p;
    const std::size_t weakest = byShare[static_cast<std::size_t>(move)];
    without.peaks.erase(without.peaks.begin() + static_cast<std::ptrdiff_t>(weakest));
    const Fitted moved =
        Attempt(solves, AddPeakAtResidual(s, without, best.p, kB), best.o.cost, &best.p);
    if (moved.o.usable && !moved.o.returned && moved.o.cost < best.o.cost) best = moved;
    // A move that comes back shows a minimum that holds; the next would
    // most likely come back too (Refglow003, 004 with --peaks auto).
    if (moved.o.returned) break;
  }
}

}  // namespace

Search SearchPeaks(const FitDescription& d, Setup& s, Solves& solves,
                   std::vector<PeakCountTrial>& trials) {
  Fitted best = FirstFit(d, s, solves, trials);
  if (d.exactStartPeaks.empty()) Escape(s, solves, best);
  int startsTried = solves.Cancelled() ? 0 : 1;

  // More starts around the best, seeded, so that they too repeat exactly.
  std::mt19937 random(20261216u);
  const Parameters base = best.p;
  for (int attempt = 1; attempt < d.starts && !solves.Stopped(); ++attempt) {
    const Fitted other = Attempt(solves, PerturbedStart(s, base, random), best.o.cost);
    if (solves.Cancelled()) break;
    ++startsTried;
    if (other.o.usable && other.o.cost < best.o.cost) best = other;
  }

  // The winning escape move converged loosely: finish it.
  if (best.o.usable && best.o.loose && !solves.Stopped()) {
    Parameters polished = best.p;
    const Solves::Outcome o = solves.Run(polished);
    if (o.usable && o.cost <= best.o.cost) {
      best.p = std::move(polished);
      best.o.cost = o.cost;
      best.o.converged = o.converged;
      best.o.iterations += o.iterations;
    }
  }

  // Weights from the data favour the points whose noise fell low (Neyman's
  // χ², biased); weights from the fitted curve do not. Two refits from the
  // solution with those.
  for (int pass = 0; pass < 2 && d.weighting == Weighting::kPoisson && best.o.usable &&
                     !solves.Stopped();
       ++pass) {
    s.shape.weights = PoissonWeights(ModelScaled(s, best.p), 1.0);
    Fitted refit = Attempt(solves, best.p);
    if (!refit.o.usable) break;
    refit.start = best.start;
    best = refit;
  }
  return {std::move(best), startsTried};
}

}  // namespace tsc::analysis::fit::detail
