// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/count_search.h"

#include "analysis/common/parallel_for.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <random>

namespace tsc::analysis::fit::detail {
namespace {

// One more peak where the smoothed residual of the fit `where` is largest,
// appended to `base` (which may be `where` without a peak): height and
// width from that residual.
Parameters AddPeakAtResidual(const Setup& setup, const Parameters& base, const Parameters& where,
                             double boltzmannEvPerK) {
  const std::vector<double> model = ModelScaled(setup, where);
  std::vector<double> residual(model.size());
  for (std::size_t i = 0; i < model.size(); ++i) residual[i] = setup.scaled[i] - model[i];
  const std::vector<double> smooth = SmoothCurve(residual, DefaultHalfWidth(residual.size()), 3);
  const std::size_t at =
      static_cast<std::size_t>(std::max_element(smooth.begin(), smooth.end()) - smooth.begin());
  // What `base` leaves unexplained there, which includes a peak taken out.
  const std::vector<double> baseModel = ModelScaled(setup, base);
  std::vector<double> left(model.size());
  for (std::size_t i = 0; i < model.size(); ++i)
    left[i] = std::max(setup.scaled[i] - baseModel[i], 0.0);
  const double tm = setup.temperaturesK[at];
  const StartPeak start = EstimateStartPeaks(setup.temperaturesK, left, {tm},
                                             setup.peakModel->startOrder, boltzmannEvPerK)
                              .front();
  std::vector<double> block = {tm, std::max(start.im, 1e-3), start.energyEv};
  if (!setup.peakModel->fixedOrder) block.push_back(setup.peakModel->fourthStart);
  ClampInside(PeakBounds(setup), block);
  Parameters params = base;
  params.peaks.push_back(block);
  return params;
}

// A peak at the lowest energy spread wider than the data: without a
// background it follows the curve's floor (Refglow007, 008: one count),
// which the data determine well, so it is no sign of an unresolved fit.
bool IsFloor(const Setup& setup, const std::vector<double>& block, double boltzmannEvPerK) {
  if (setup.backgroundTerm) return false;
  const double span = setup.temperaturesK.back() - setup.temperaturesK.front();
  const double width = 2.5 * boltzmannEvPerK * block[kTm] * block[kTm] / block[kEnergy];
  return block[kEnergy] <= kMinEnergyEv * (1.0 + 1e-9) && width > span;
}

// A flat peak at the lowest energy as high as the curve's floor (the
// smoothed curve's tenth lowest decile), for a fit without a background
// whose floor the peaks at the residual's maximum cannot follow; nothing
// where the floor is not above zero or `fitted` already has one. `base`
// holds the other peaks' starts.
std::optional<Parameters> AddFloor(const Setup& setup, const Parameters& fitted,
                                   const Parameters& base, double boltzmannEvPerK) {
  if (setup.backgroundTerm) return std::nullopt;
  for (const auto& block : fitted.peaks) {
    if (IsFloor(setup, block, boltzmannEvPerK)) return std::nullopt;
  }
  // Only where the fit leaves the curve's low parts clearly short: their
  // mean residual beyond three standard errors of the noise (Refglow003,
  // whose broad low-energy peak follows its floor, is not).
  const std::vector<double> model = ModelScaled(setup, fitted);
  const double top = *std::max_element(setup.scaled.begin(), setup.scaled.end());
  double shortfall = 0.0;
  int low = 0;
  for (std::size_t i = 0; i < model.size(); ++i) {
    if (model[i] >= 0.01 * top) continue;
    shortfall += setup.scaled[i] - model[i];
    ++low;
  }
  constexpr int kFewestLowPoints = 10;
  if (low < kFewestLowPoints || !(shortfall / low > 3.0 * std::sqrt(NoiseVariance(setup) / low))) {
    return std::nullopt;
  }
  std::vector<double> smooth = SmoothCurve(setup.scaled, DefaultHalfWidth(setup.scaled.size()), 3);
  const auto at = smooth.begin() + static_cast<std::ptrdiff_t>(smooth.size() / 10);
  std::nth_element(smooth.begin(), at, smooth.end());
  if (!(*at > 0.0)) return std::nullopt;
  std::vector<double> block = {0.5 * (setup.temperaturesK.front() + setup.temperaturesK.back()),
                               *at, kMinEnergyEv};
  if (!setup.peakModel->fixedOrder) block.push_back(setup.peakModel->fourthHigh);
  ClampInside(PeakBounds(setup), block);
  Parameters params = base;
  params.peaks.push_back(block);
  return params;
}

// Shares of the peaks' areas (each of all), in the order of the blocks.
std::vector<double> AreaShares(const Setup& setup, const Parameters& params,
                               double boltzmannEvPerK) {
  std::vector<double> areas;
  double total = 0.0;
  for (const auto& block : params.peaks) {
    const double area = std::exp(setup.peakModel->logArea(block.data(), boltzmannEvPerK));
    areas.push_back(std::isfinite(area) ? area : 0.0);
    total += areas.back();
  }
  for (double& a : areas) a = total > 0.0 ? a / total : 0.0;
  return areas;
}

// A term no trap could give (see kMinTrapReducedEnergy) below 0.3 eV, or
// one pressed on the lowest energy; under a rising background (exponential, thermal) also
// a peak whose maximum lies beyond the last point: it only takes a share of
// the rise (the quartz curves to 723 K: a "peak" at 736 K).
bool TooBroadForTrap(const Setup& setup, const std::vector<double>& block,
                     double boltzmannEvPerK) {
  const BackgroundKind kind = setup.backgroundModel->kind;
  const bool rising = kind == BackgroundKind::kExponential || kind == BackgroundKind::kBlackbody;
  return block[kEnergy] <= kMinEnergyEv * (1.0 + 1e-9) ||
         (block[kEnergy] < kMaxBroadTermEnergyEv &&
          block[kEnergy] / (boltzmannEvPerK * block[kTm]) < kMinTrapReducedEnergy) ||
         (rising && block[kTm] > setup.temperaturesK.back());
}

bool AnyTooBroad(const Setup& setup, const Parameters& params, double boltzmannEvPerK) {
  return std::any_of(params.peaks.begin(), params.peaks.end(), [&](const auto& block) {
    return TooBroadForTrap(setup, block, boltzmannEvPerK);
  });
}

// A peak whose fourth parameter is pressed on its lower bound (b on 1: as
// narrow a high-temperature side as the model allows) while it is as broad
// as the broadest physical peaks (E/kTm below 25): the two pull against each
// other, the mark of a peak that has taken a neighbour's share, so a grown
// fit showing it may sit in a poorer minimum. The measured curves' peaks on
// b = 1 lie at E/kTm 35–50.
bool MergedPairSign(const Setup& setup, const Parameters& params, double boltzmannEvPerK) {
  if (setup.peakModel->fixedOrder) return false;
  constexpr double kBroadReducedEnergy = 25.0;
  const double low = setup.peakModel->fourthLow;
  const double margin = 1e-9 * (setup.peakModel->fourthHigh - low);
  return std::any_of(params.peaks.begin(), params.peaks.end(), [&](const auto& block) {
    const double reduced = block[kEnergy] / (boltzmannEvPerK * block[kTm]);
    // Broader still is no trap at all: it becomes the background.
    return block[kOrder] <= low + margin && reduced < kBroadReducedEnergy &&
           reduced >= kMinTrapReducedEnergy && !TooBroadForTrap(setup, block, boltzmannEvPerK);
  });
}

// A peak's width, about 2.5·kTm²/E (K).
double PeakWidthK(const std::vector<double>& block, double boltzmannEvPerK) {
  return 2.5 * boltzmannEvPerK * block[kTm] * block[kTm] / block[kEnergy];
}

// The cost ½Σr² at which a fit of `params` reaches the BIC `bic`: a solve
// that is to count has to get below it.
double CostAtBic(const Setup& setup, double bic, const Parameters& params) {
  const double n = static_cast<double>(setup.data.size());
  return 0.5 * n * std::exp((bic - FreeParametersOf(setup, params) * std::log(n)) / n);
}

// The least share of the area each of two peaks at one place must carry to
// be told apart by their widths.
constexpr double kToldApartShare = 0.01;

// Every peak carries area, sits on no bound of its place or energy, and lies
// at least a quarter of a peak width from the others (width about
// 2.5·kTm²/E); otherwise the data cannot tell it apart. A floor is exempt
// from the bounds and the spacing.
// With `refuseBroad`, a term too broad for a trap also counts as not
// resolved: once such terms have become the background the count does not
// bring them back. Before, they may guide the count (a floor, a plateau
// under sharp peaks) and are taken out afterwards.
bool AllResolved(const Setup& setup, const Parameters& params, double boltzmannEvPerK,
                 bool refuseBroad = false) {
  const std::vector<double> shares = AreaShares(setup, params, boltzmannEvPerK);
  for (double share : shares) {
    if (share < 1e-3) return false;
  }
  std::vector<bool> floor;
  for (const auto& block : params.peaks) floor.push_back(IsFloor(setup, block, boltzmannEvPerK));
  // A peak pressed against the bounds of its place or energy is fitting
  // noise or the curve's edge (a spike at 8 eV, a peak beyond the data).
  const Held onBounds = OnBounds(setup, params);
  for (std::size_t k = 0; k < params.peaks.size(); ++k) {
    if (floor[k]) continue;
    // No trap, so no evidence for one more (it becomes a background).
    if (refuseBroad && TooBroadForTrap(setup, params.peaks[k], boltzmannEvPerK)) return false;
    for (int index : onBounds[k]) {
      if (index == kTm || index == kEnergy) return false;
    }
  }
  for (std::size_t a = 0; a < params.peaks.size(); ++a) {
    for (std::size_t b = a + 1; b < params.peaks.size(); ++b) {
      if (floor[a] || floor[b]) continue;
      const double wa = PeakWidthK(params.peaks[a], boltzmannEvPerK);
      const double wb = PeakWidthK(params.peaks[b], boltzmannEvPerK);
      const double narrower = std::min(wa, wb);
      // A broad peak beneath a sharp one is told apart by its width
      // (Refglow003, 004: 0.6–0.7 eV under a 1.9 eV peak at the same Tm),
      // where both carry a share: a sliver of a sharp peak on the flank of a
      // broad one is the noise (two first-order peaks, Poisson noise: a
      // third of 0.24 % at E/kTm 71, 3 K from the 22 000-count one).
      if (std::max(wa, wb) > 2.0 * narrower && std::min(shares[a], shares[b]) >= kToldApartShare) {
        continue;
      }
      if (std::fabs(params.peaks[a][kTm] - params.peaks[b][kTm]) < 0.25 * narrower) return false;
    }
  }
  return true;
}
// Starts from the curve's peak temperatures, sorted.
class StartFrom {
 public:
  StartFrom(const Setup& setup, double boltzmannEvPerK)
      : setup_(setup), boltzmannEvPerK_(boltzmannEvPerK) {}
  Parameters operator()(std::vector<double> temps) const {
    std::sort(temps.begin(), temps.end());
    return FirstStart(setup_, EstimateStartPeaks(setup_.temperaturesK, setup_.data, temps,
                                                 setup_.peakModel->startOrder, boltzmannEvPerK_));
  }

 private:
  const Setup& setup_;
  double boltzmannEvPerK_;
};

// The automatic count: one more peak at a time while the BIC falls.
Fitted ChooseCount(const Setup& setup, Solves& solves, Fitted best, const StartFrom& startFrom,
                   std::vector<PeakCountTrial>& trials, bool refuseBroad = false,
                   std::optional<Fitted>* refused = nullptr) {
  const double boltzmannEvPerK = solves.boltzmannEvPerK();
  const int pointCount = static_cast<int>(setup.data.size());
  double bic = Bic(setup, best.outcome.cost, FreeParametersOf(setup, best.params));
  trials.push_back({static_cast<int>(best.params.peaks.size()),
                    bic,
                    FomOf(setup, best.params),
                    AllResolved(setup, best.params, boltzmannEvPerK, refuseBroad),
                    false,
                    {StartValuesOf(setup, best.start)},
                    setup.backgroundModel->kind});
  // No test of the residual against the noise here: on curves whose
  // misfit is as small as their noise (Refglow007, 008 with a
  // background) it stopped one peak short where the BIC still fell by 20.
  while (static_cast<int>(best.params.peaks.size()) < setup.peakCount && best.outcome.usable &&
         !solves.Stopped()) {
    Parameters more = AddPeakAtResidual(setup, best.params, best.params, boltzmannEvPerK);
    if (ParametersOf(setup, more) >= pointCount) break;
    // The cost at which the BIC falls by the 2 that count.
    const double ceiling = CostAtBic(setup, bic - 2.0, more);
    Fitted next = Attempt(solves, std::move(more), best.outcome.cost, nullptr, false, ceiling);
    double nextBic = Bic(setup, next.outcome.cost, FreeParametersOf(setup, next.params));
    bool resolved = AllResolved(setup, next.params, boltzmannEvPerK, refuseBroad);
    std::vector<std::vector<PeakStartValues>> solveStarts = {StartValuesOf(setup, next.start)};
    // A fall of the BIC by more than 2 is positive evidence for the
    // larger model (Kass and Raftery); less is a tie the fewer peaks win.
    const auto better = [&] { return next.outcome.usable && nextBic < bic - 2.0 && resolved; };
    if (!better() && !solves.Stopped()) {
      // The curve may sit on a floor that one more peak at the residual's
      // maximum cannot follow (Refglow008). With a floor the other peaks
      // start afresh at their places, as by hand: from where they settled
      // without it they stay in a poorer minimum (FOM 0.875 % against 0.812 %).
      std::vector<double> places;
      for (const auto& block : best.params.peaks) places.push_back(block[kTm]);
      if (std::optional<Parameters> floor =
              AddFloor(setup, best.params, startFrom(places), boltzmannEvPerK)) {
        const double floorCeiling = CostAtBic(setup, bic - 2.0, *floor);
        Fitted onFloor =
            Attempt(solves, std::move(*floor), best.outcome.cost, nullptr, false, floorCeiling);
        solveStarts.push_back(StartValuesOf(setup, onFloor.start));
        const double floorBic =
            Bic(setup, onFloor.outcome.cost, FreeParametersOf(setup, onFloor.params));
        if (onFloor.outcome.usable && (!next.outcome.usable || floorBic < nextBic)) {
          next = std::move(onFloor);
          nextBic = floorBic;
          resolved = AllResolved(setup, next.params, boltzmannEvPerK, refuseBroad);
        }
      }
    }
    trials.push_back({static_cast<int>(next.params.peaks.size()), nextBic,
                      FomOf(setup, next.params), resolved, false, std::move(solveStarts),
                      setup.backgroundModel->kind});
    if (!better()) {
      if (refused && next.outcome.usable) *refused = std::move(next);
      break;
    }
    best = next;
    bic = nextBic;
  }
  return best;
}

// The chosen count less one of its peaks whose fourth parameter sits on a
// bound (b on 1 or 2.5): grown one peak at a time, the count below may have
// settled in a poorer minimum, and the extra peak then splits one in two
// (seven general-order peaks: eight chosen on 9 of 30 curves, one of the
// pair on b = 1, where the seven reach a lower BIC). The one such peak
// nearest another is taken out and the rest solved again from where they
// stand; the fewer peaks are kept when the BIC does not fall by the 2 that
// count for the extra one.
void DropPeakOnBound(const Setup& setup, Solves& solves, Fitted& best,
                     std::vector<PeakCountTrial>& trials) {
  if (setup.peakModel->fixedOrder || !best.outcome.usable || best.params.peaks.size() < 2 ||
      solves.Stopped()) {
    return;
  }
  const double boltzmannEvPerK = solves.boltzmannEvPerK();
  const auto bicOf = [&](const Fitted& fitted) {
    return Bic(setup, fitted.outcome.cost, FreeParametersOf(setup, fitted.params));
  };
  const double bic = bicOf(best);
  const Held onBounds = OnBounds(setup, best.params);
  // The peak on a bound that lies closest to another (in widths of the
  // broader of the two), ties to the smaller.
  const std::vector<double> shares = AreaShares(setup, best.params, boltzmannEvPerK);
  std::optional<std::size_t> drop;
  double dropSeparation = HUGE_VAL;
  for (std::size_t k = 0; k < best.params.peaks.size(); ++k) {
    const std::vector<int>& held = onBounds[k];
    if (std::find(held.begin(), held.end(), static_cast<int>(kOrder)) == held.end()) continue;
    const std::vector<double>& block = best.params.peaks[k];
    double separation = HUGE_VAL;
    for (std::size_t j = 0; j < best.params.peaks.size(); ++j) {
      if (j == k) continue;
      const std::vector<double>& other = best.params.peaks[j];
      separation = std::min(separation, std::fabs(block[kTm] - other[kTm]) /
                                            std::max(PeakWidthK(block, boltzmannEvPerK),
                                                     PeakWidthK(other, boltzmannEvPerK)));
    }
    if (!drop || separation < dropSeparation ||
        (separation == dropSeparation && shares[k] < shares[*drop])) {
      drop = k;
      dropSeparation = separation;
    }
  }
  if (!drop) return;
  Parameters start = best.params;
  start.peaks.erase(start.peaks.begin() + static_cast<std::ptrdiff_t>(*drop));
  // The cost below which the fewer peaks win: a solve that will not get
  // there stops early.
  const double ceiling = CostAtBic(setup, bic + 2.0, start);
  Fitted fewer = Attempt(solves, std::move(start), best.outcome.cost, nullptr, false, ceiling);
  if (!fewer.outcome.usable) return;
  const double fewerBic = bicOf(fewer);
  // Listed with the count below, whose BIC it takes where lower.
  const int count = static_cast<int>(fewer.params.peaks.size());
  const auto trial = std::find_if(trials.rbegin(), trials.rend(),
                                  [&](const PeakCountTrial& t) { return t.peaks == count; });
  if (trial != trials.rend()) {
    trial->solveStarts.push_back(StartValuesOf(setup, fewer.start));
    if (fewerBic < trial->bic) {
      trial->bic = fewerBic;
      trial->fomPercent = FomOf(setup, fewer.params);
      trial->resolved = AllResolved(setup, fewer.params, boltzmannEvPerK);
    }
  }
  if (fewerBic < bic + 2.0) best = std::move(fewer);
}

// `--peaks N`: peaks added where the residual is largest until there are N.
// A last solve that comes back to `home` ends there (see HomeCallback).
Fitted GrowToCount(const Setup& setup, Solves& solves, Fitted best,
                   const Parameters* home = nullptr) {
  const double boltzmannEvPerK = solves.boltzmannEvPerK();
  while (static_cast<int>(best.params.peaks.size()) < setup.peakCount && !solves.Stopped()) {
    const bool last = static_cast<int>(best.params.peaks.size()) + 1 == setup.peakCount;
    best = Attempt(solves, AddPeakAtResidual(setup, best.params, best.params, boltzmannEvPerK),
                   HUGE_VAL, last ? home : nullptr, !last);
  }
  return best;
}

// The first fit: from the exact start, the hand-given temperatures, or the
// curve's peaks and the count asked for.
// With `home`, the solve that reaches the count ends once it comes back
// to that fit.
Fitted FirstFit(const FitDescription& description, const Setup& setup, Solves& solves,
                std::vector<PeakCountTrial>& trials, bool choose,
                const Parameters* home = nullptr, std::optional<Fitted>* refused = nullptr) {
  const StartFrom startFrom(setup, description.boltzmannEvPerK);
  const std::vector<double>& handStarts = description.startPeakTemperaturesK;
  if (!description.exactStartPeaks.empty()) return Attempt(solves, ExactStart(setup, description));
  if (!handStarts.empty()) return Attempt(solves, startFrom(handStarts));
  const std::vector<PeakCandidate> found = FindPeakCandidates(setup.temperaturesK, setup.data);
  std::vector<double> temps;
  const double top = found.empty() ? 0.0 : found.front().height;
  for (const PeakCandidate& candidate : found) {
    // The automatic count starts from the clear maxima alone (a tenth of
    // the highest; noise makes small ones) and lets the criterion decide
    // on every further peak.
    if (choose && !temps.empty() && (candidate.shoulder || candidate.height < 0.1 * top)) continue;
    if (static_cast<int>(temps.size()) == setup.peakCount) break;
    temps.push_back(candidate.tmK);
  }
  const bool whole = static_cast<int>(temps.size()) == setup.peakCount;
  Fitted best = Attempt(solves, startFrom(temps), HUGE_VAL, whole ? home : nullptr,
                        !choose && !whole);
  if (best.params.peaks.empty()) {
    best = Attempt(solves,
                   AddPeakAtResidual(setup, best.params, best.params, description.boltzmannEvPerK));
  }
  return choose ? ChooseCount(setup, solves, std::move(best), startFrom, trials, false, refused)
                : GrowToCount(setup, solves, std::move(best), home);
}

// An escape from a local minimum, tried only while the residual still
// shows structure beyond the noise: the weakest peaks in turn move to
// where the fit falls shortest. Overlapping LiF peaks otherwise settle
// sharing a shoulder where a broad peak beneath them fits better.
void Escape(const Setup& setup, Solves& solves, Fitted& best) {
  const double boltzmannEvPerK = solves.boltzmannEvPerK();
  const int pointCount = static_cast<int>(setup.data.size());
  const double noise = NoiseVariance(setup);
  // Beyond the noise: the residual variance is well above the data's own.
  const auto structured = [&](const Fitted& fitted) {
    const int dof = pointCount - ParametersOf(setup, fitted.params);
    return dof > 0 && 2.0 * fitted.outcome.cost / dof > 1.2 * noise;
  };
  const int moves = std::min<int>(2, static_cast<int>(best.params.peaks.size()) - 1);
  for (int move = 0; move < moves && best.outcome.usable && structured(best) && !solves.Stopped();
       ++move) {
    const std::vector<double> shares = AreaShares(setup, best.params, boltzmannEvPerK);
    std::vector<std::size_t> byShare(shares.size());
    std::iota(byShare.begin(), byShare.end(), 0);
    std::stable_sort(byShare.begin(), byShare.end(),
                     [&](std::size_t a, std::size_t b) { return shares[a] < shares[b]; });
    Parameters without = best.params;
    const std::size_t weakest = byShare[static_cast<std::size_t>(move)];
    without.peaks.erase(without.peaks.begin() + static_cast<std::ptrdiff_t>(weakest));
    const Fitted moved =
        Attempt(solves, AddPeakAtResidual(setup, without, best.params, boltzmannEvPerK),
                best.outcome.cost, &best.params);
    if (moved.outcome.usable && !moved.outcome.returned && moved.outcome.cost < best.outcome.cost)
      best = moved;
    // A move that comes back shows a minimum that holds; the next would
    // most likely come back too (Refglow003, 004 with --peaks auto).
    if (moved.outcome.returned) break;
  }
}

// More starts around the best, seeded, so that they too repeat exactly.
// With several threads they run side by side, each on its own Solves from
// the work done so far and against the best before them, and are then taken
// in order as one after another would be: a start that would have been
// judged hopeless against a better fit found before it, or in which the
// work would have run out, is done again here in turn. The same result for
// any number of threads.
void MoreStarts(const FitDescription& description, const Setup& setup, Solves& solves,
                Fitted& best, int& startsTried) {
  std::mt19937 random(20261216u);
  const Parameters base = best.params;
  const int extra = description.starts - 1;
  if (extra < 1) return;
  // One after another or side by side, the same evaluations.
  const bool remembers = solves.remembers();
  solves.Remember(false);
  struct Restore {
    Solves& solves;
    bool on;
    ~Restore() { solves.Remember(on); }
  } restore{solves, remembers};
  if (description.jobs <= 1 || extra == 1) {
    for (int attempt = 1; attempt < description.starts && !solves.Stopped(); ++attempt) {
      const Fitted other = Attempt(solves, PerturbedStart(setup, base, random), best.outcome.cost);
      if (solves.Cancelled()) break;
      ++startsTried;
      if (other.outcome.usable && other.outcome.cost < best.outcome.cost) best = other;
    }
    return;
  }
  if (solves.Stopped()) return;
  std::vector<Parameters> starts;
  for (int k = 0; k < extra; ++k) starts.push_back(PerturbedStart(setup, base, random));
  const double rival = best.outcome.cost;
  std::vector<std::optional<Solves>> own(static_cast<std::size_t>(extra));
  std::vector<Fitted> tried(static_cast<std::size_t>(extra));
  ParallelFor(static_cast<std::size_t>(extra), description.jobs, [&](std::size_t k) {
    own[k].emplace(setup, description);
    own[k]->SetPointJobs(1);
    own[k]->Remember(false);
    own[k]->ContinueFrom(solves);
    tried[k] = Attempt(*own[k], starts[k], rival);
  });
  constexpr double kHopeless = Solves::kHopeless;
  for (std::size_t k = 0; k < tried.size() && !solves.Stopped(); ++k) {
    Fitted other = std::move(tried[k]);
    const double workThen = solves.modelValues() + (own[k]->modelValues() - own[k]->startedAt());
    const bool judgedAlike = (other.outcome.firstCost > kHopeless * best.outcome.cost) ==
                             (other.outcome.firstCost > kHopeless * rival);
    if (judgedAlike && workThen < description.maxModelValues) {
      solves.Absorb(*own[k]);
    } else {
      other = Attempt(solves, std::move(starts[k]), best.outcome.cost);
    }
    if (solves.Cancelled()) break;
    ++startsTried;
    if (other.outcome.usable && other.outcome.cost < best.outcome.cost) best = other;
  }
}

// The straight line closest (least squares) to the terms `broad` add up to,
// as a start of the linear background that replaces them.
std::vector<double> LineThrough(const Setup& setup, const Parameters& broad) {
  const std::vector<double> values = ModelScaled(setup, broad);
  const double t0 = setup.temperaturesK.front();
  double n = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double x = setup.temperaturesK[i] - t0;
    n += 1.0;
    sx += x;
    sy += values[i];
    sxx += x * x;
    sxy += x * values[i];
  }
  const double det = n * sxx - sx * sx;
  const double slope = det > 0.0 ? (n * sxy - sx * sy) / det : 0.0;
  std::vector<double> line = {(sy - slope * sx) / n, slope};
  ClampInside(BackgroundBounds(setup), line);
  return line;
}

// The setup's background set to `model` (its term made afresh).
void SetBackgroundModel(Setup& setup, const BackgroundModel* model, double boltzmannEvPerK) {
  setup.backgroundModel = model;
  setup.backgroundTerm = model->makeTerm(setup.temperaturesK.front(), setup.temperaturesK.back(),
                                         boltzmannEvPerK);
}

// How much lower the BIC of a fit with terms too broad for traps may be
// than that of the background in their place before they are kept: "very
// strong" evidence (Kass and Raftery) that they stand for peaks.
constexpr double kBroadKeptBic = 10.0;

// Takes the terms of `best` too broad to be traps out and fits again with a
// background in their place: the one asked for, else a linear one the fit
// adds itself (Refglow007, 008: the flat peak at 0.05 eV under the curve; the
// LiF curves' 0.28 eV first-order peak beneath four sharp ones). With
// `--peaks N` or `--tm` the peaks grow back to their number. Returns the
// energies taken out.
std::vector<double> TakeBroadTermsAsBackground(const FitDescription& description, Setup& setup,
                                               Solves& solves, Fitted& best, bool& automatic,
                                               std::vector<PeakCountTrial>& trials, bool choose,
                                               std::vector<double>& kept) {
  const double k = solves.boltzmannEvPerK();
  automatic = false;
  kept.clear();
  // A replica's refit keeps its terms; held parameters name peaks by rank.
  if (!description.exactStartPeaks.empty() || !description.fixedParameters.empty()) return {};
  if (!best.outcome.usable || solves.Stopped() || !AnyTooBroad(setup, best.params, k)) return {};
  const double keptBic = Bic(setup, best.outcome.cost, FreeParametersOf(setup, best.params));
  // Only a term beyond the data under a rising background is always taken:
  // it shares the rise, whatever the BIC.
  bool onlyLow = true;
  for (const auto& block : best.params.peaks) {
    if (TooBroadForTrap(setup, block, k) && block[kTm] > setup.temperaturesK.back() &&
        setup.backgroundModel->kind != BackgroundKind::kNone &&
        setup.backgroundModel->kind != BackgroundKind::kLinear) {
      onlyLow = false;
    }
  }
  Parameters start, broad;
  std::vector<double> energies;
  for (const auto& block : best.params.peaks) {
    if (TooBroadForTrap(setup, block, k)) {
      broad.peaks.push_back(block);
      energies.push_back(block[kEnergy]);
    } else {
      start.peaks.push_back(block);
    }
  }
  const BackgroundModel* askedModel = setup.backgroundModel;
  if (!setup.backgroundTerm) {
    setup.backgroundModel = &BackgroundModelFor(BackgroundKind::kLinear);
    setup.backgroundTerm = setup.backgroundModel->makeTerm(setup.temperaturesK.front(),
                                                           setup.temperaturesK.back(), k);
    start.background = LineThrough(setup, broad);
  } else if (setup.backgroundModel->kind == BackgroundKind::kLinear) {
    start.background = best.params.background;
  } else {
    // A rising background shared the rise with the peak beyond the data:
    // it starts afresh, on the rise.
    start.background = FirstStart(setup, {}).background;
  }
  const int pointCount = static_cast<int>(setup.data.size());
  if (start.peaks.empty()) start = AddPeakAtResidual(setup, start, start, k);
  Fitted moved;
  if (ParametersOf(setup, start) < pointCount) moved = Attempt(solves, std::move(start));
  if (!moved.outcome.usable) {
    // Nothing better to offer: the fit stays as it was.
    SetBackgroundModel(setup, askedModel, k);
    return {};
  }
  // A peak that the broad terms held in shape may flatten once they are
  // gone (the plateau of the quartz curves between their peaks): out as well.
  for (int pass = 0; pass < 2 && AnyTooBroad(setup, moved.params, k) && !solves.Stopped();
       ++pass) {
    Parameters again = moved.params;
    again.peaks.clear();
    for (const auto& block : moved.params.peaks) {
      if (TooBroadForTrap(setup, block, k)) {
        energies.push_back(block[kEnergy]);
      } else {
        again.peaks.push_back(block);
      }
    }
    if (again.peaks.empty()) break;  // nothing but broad terms: the fit keeps one
    Fitted next = Attempt(solves, std::move(again));
    if (!next.outcome.usable) break;
    moved = std::move(next);
  }
  // Peaks grow back to the count there was (with `--peaks N`, N); the
  // automatic count keeps them only where the BIC says so.
  const int most = setup.peakCount;
  const int target = choose ? static_cast<int>(best.params.peaks.size()) : setup.peakCount;
  if (static_cast<int>(moved.params.peaks.size()) < target) {
    Parameters more = AddPeakAtResidual(setup, moved.params, moved.params, k);
    if (ParametersOf(setup, more) < pointCount) {
      setup.peakCount = target;
      Fitted grown = GrowToCount(setup, solves, moved);
      setup.peakCount = most;
      const auto bicOf = [&](const Fitted& fitted) {
        return Bic(setup, fitted.outcome.cost, FreeParametersOf(setup, fitted.params));
      };
      if (grown.outcome.usable && !AnyTooBroad(setup, grown.params, k) &&
          ParametersOf(setup, grown.params) < pointCount &&
          (!choose || (bicOf(grown) < bicOf(moved) - 2.0 && AllResolved(setup, grown.params, k, true)))) {
        moved = std::move(grown);
      }
    }
  }
  if (choose) {
    // The count goes on with the background, listed with it from its first
    // trial, `moved` itself.
    std::vector<PeakCountTrial> more;
    moved = ChooseCount(setup, solves, std::move(moved), StartFrom(setup, k), more, true);
    for (PeakCountTrial& trial : more) {
      trial.backgroundAutomatic = askedModel->kind == BackgroundKind::kNone;
    }
    trials.insert(trials.end(), more.begin(), more.end());
  }
  // With too few peaks for the curve a term spreads over several
  // (a seven-peak curve fitted with four or five: terms of 0.27–0.30 eV,
  // E/kTm 7–8, beneath the others); in its place a background fitted far
  // worse and the peaks did not grow back (FOM 11.5 → 16.7 %, one peak of
  // the four asked). Such terms stand for peaks the count lacks, not for a
  // floor: the fit keeps them, named in a warning.
  if (onlyLow && !(Bic(setup, moved.outcome.cost, FreeParametersOf(setup, moved.params)) <=
                   keptBic + kBroadKeptBic)) {
    SetBackgroundModel(setup, askedModel, k);
    for (const auto& block : best.params.peaks) {
      if (TooBroadForTrap(setup, block, k)) kept.push_back(block[kEnergy]);
    }
    return {};
  }
  // No escape moves here: they doubled the time of Refglow003's five peaks
  // for 0.02 points of FOM.
  best = std::move(moved);
  automatic = askedModel->kind == BackgroundKind::kNone;
  return energies;
}


}  // namespace

CountSearch SearchCountAndEscapes(const FitDescription& description, Setup& setup, Solves& solves,
                   std::vector<PeakCountTrial>& trials) {
  const bool choose = description.choosePeakCount && description.startPeakTemperaturesK.empty() &&
                      description.exactStartPeaks.empty();
  // The first count the criterion refused: one more peak may have gone to
  // a rise of the curve the count cannot follow without a background.
  std::optional<Fitted> refused;
  Fitted best = FirstFit(description, setup, solves, trials, choose, nullptr, &refused);
  std::optional<Fitted> asked;  // the chosen count as `--peaks K` fits it
  // For a fixed order always; with b (or R, α, σE) fitted the two agreed on
  // every shipped curve and the second search cost a third more, so only
  // on the sign of a poorer minimum (MergedPairSign): seven general-order
  // peaks grown to 7 ended with b = 1 and E/kTm = 20 at 556 K, energies
  // 20–40 % low, FOM 0.363 %, where `--peaks 7` and SciPy reach 0.341 %.
  if (choose &&
      (setup.peakModel->fixedOrder ||
       MergedPairSign(setup, best.params, solves.boltzmannEvPerK())) &&
      best.outcome.usable &&
      best.params.peaks.size() > 1 && !solves.Stopped()) {
    // The count the criterion chose, fitted as `--peaks K` fits it (from the
    // K highest maxima and shoulders): growing one peak at a time can settle
    // in a poorer minimum (Refglow005 first order, five peaks: 1.912 %
    // against 1.198 %). The better of the two is kept below, once each has
    // had its broad terms made background.
    const int most = setup.peakCount;
    setup.peakCount = static_cast<int>(best.params.peaks.size());
    std::vector<PeakCountTrial> none;
    // Ended where it comes back to the chosen fit: the same minimum
    // costs only its approach.
    Fitted fitted = FirstFit(description, setup, solves, none, false, &best.params);
    setup.peakCount = most;
    if (fitted.outcome.usable && !fitted.outcome.returned &&
        fitted.params.peaks.size() == best.params.peaks.size()) {
      asked = std::move(fitted);
    }
  }
  if (choose) DropPeakOnBound(setup, solves, best, trials);
  if (description.exactStartPeaks.empty()) Escape(setup, solves, best);
  int startsTried = solves.Cancelled() ? 0 : 1;

  MoreStarts(description, setup, solves, best, startsTried);

  const double k = solves.boltzmannEvPerK();
  const BackgroundModel* askedModel = setup.backgroundModel;
  bool automatic = false;
  std::vector<double> keptBroad;
  std::vector<double> broadEnergies = TakeBroadTermsAsBackground(
      description, setup, solves, best, automatic, trials, choose, keptBroad);
  // A count that chose no broad term but refused one more peak that was
  // one: the rise it took may be a background the peaks cannot follow (three
  // first-order peaks on a line rising to 2000 counts: the fourth went to
  // 0.10 eV beyond the peaks and was refused, FOM 7.5 % without a
  // background against 0.72 % with the line). That trial with its broad
  // terms made background goes on counting, and is kept where its BIC is
  // lower by the 2 that count and its FOM no higher (Refglow007 second order:
  // BIC 860 → 772 but FOM 4.66 → 4.94 %, kept as it was).
  if (choose && broadEnergies.empty() && keptBroad.empty() && refused &&
      AnyTooBroad(setup, refused->params, k) && !solves.Stopped()) {
    const double bic = Bic(setup, best.outcome.cost, FreeParametersOf(setup, best.params));
    const double bestFom = FomOf(setup, best.params);
    Fitted risen = std::move(*refused);
    bool risenAutomatic = false;
    std::vector<double> risenKept;
    std::vector<double> risenEnergies = TakeBroadTermsAsBackground(
        description, setup, solves, risen, risenAutomatic, trials, true, risenKept);
    if (!risenEnergies.empty() && risen.outcome.usable &&
        Bic(setup, risen.outcome.cost, FreeParametersOf(setup, risen.params)) < bic - 2.0 &&
        FomOf(setup, risen.params) <= bestFom) {
      best = std::move(risen);
      automatic = risenAutomatic;
      broadEnergies = std::move(risenEnergies);
    } else {
      SetBackgroundModel(setup, askedModel, k);
    }
  }
  if (asked && !solves.Stopped()) {
    // Each with its broad terms made background as `--peaks K` would; the
    // lower BIC wins (the two may differ in their background).
    const BackgroundModel* chosenModel = setup.backgroundModel;
    SetBackgroundModel(setup, askedModel, k);
    const int most = setup.peakCount;
    setup.peakCount = static_cast<int>(asked->params.peaks.size());
    bool askedAutomatic = false;
    std::vector<PeakCountTrial> none;
    std::vector<double> askedKept;
    std::vector<double> askedEnergies =
        TakeBroadTermsAsBackground(description, setup, solves, *asked, askedAutomatic, none, false,
                                   askedKept);
    setup.peakCount = most;
    const BackgroundModel* fittedModel = setup.backgroundModel;
    const auto bicOf = [&](const Fitted& fitted) {
      return Bic(setup, fitted.outcome.cost, FreeParametersOf(setup, fitted.params));
    };
    const double askedBic = bicOf(*asked);
    SetBackgroundModel(setup, chosenModel, k);
    if (asked->outcome.usable && askedBic < bicOf(best)) {
      SetBackgroundModel(setup, fittedModel, k);
      best = std::move(*asked);
      automatic = askedAutomatic;
      broadEnergies = std::move(askedEnergies);
      keptBroad = std::move(askedKept);
    }
  }

  // The winning escape move converged loosely: finish it.
  if (best.outcome.usable && best.outcome.loose && !solves.Stopped()) {
    Parameters polished = best.params;
    const Solves::Outcome polishedOutcome = solves.Run(polished);
    if (polishedOutcome.usable && polishedOutcome.cost <= best.outcome.cost) {
      best.params = std::move(polished);
      best.outcome.cost = polishedOutcome.cost;
      best.outcome.converged = polishedOutcome.converged;
      best.outcome.iterations += polishedOutcome.iterations;
    }
  }

  // A fit that ended with a parameter on a bound may have been held there by
  // the staged holds: one more solve from it, free, may leave the bound
  // (Refglow008 --peaks 5: three orders at 2.5, SciPy from the same start
  // 0.670 % against 0.691 %). Also where the slope pushes every such
  // parameter outward: a converged fit of OTOR peaks (Refglow001) still
  // fell by 2e-5 of its cost.
  if (best.outcome.usable && !solves.Stopped() && AnyHeld(OnBounds(setup, best.params))) {
    Fitted freed = Attempt(solves, best.params);
    if (freed.outcome.usable && freed.outcome.cost < best.outcome.cost * (1.0 - 1e-6)) {
      freed.start = best.start;
      best = std::move(freed);
    }
  }

  // The absolute loss from the least-squares fit: Σ|y − ŷ| falls from there,
  // and with it the FOM.
  if (description.loss == LossKind::kAbsolute && best.outcome.usable && !solves.Stopped()) {
    setup.shape.loss = LossKind::kAbsolute;
    Fitted refit = Attempt(solves, best.params);
    if (refit.outcome.usable) {
      refit.start = best.start;
      best = std::move(refit);
    }
  }

  // Weights from the data favour the points whose noise fell low (Neyman's
  // χ², biased); weights from the fitted curve do not. Two refits from the
  // solution with those.
  for (int pass = 0; pass < 2 && description.weighting == Weighting::kPoisson &&
                     best.outcome.usable && !solves.Stopped();
       ++pass) {
    setup.shape.weights = PoissonWeights(ModelScaled(setup, best.params), 1.0);
    solves.Forget();
    Fitted refit = Attempt(solves, best.params);
    if (!refit.outcome.usable) break;
    refit.start = best.start;
    best = refit;
  }
  return {std::move(best), startsTried, std::move(broadEnergies), automatic, std::move(keptBroad)};
}

}  // namespace tsc::analysis::fit::detail
