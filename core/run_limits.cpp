// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/run_limits.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "core/tsc_math.h"
#include "text/core_texts.h"

namespace tsc {
namespace {

constexpr long double kNever = std::numeric_limits<long double>::infinity();

// The binade [low, high) holding x, with its gap between doubles; the
// subnormals and zero form one binade with the smallest gap.
struct Binade {
  double low, high, gap;
};

Binade BinadeOf(double x) {
  if (x < DBL_MIN) return {0.0, DBL_MIN, std::numeric_limits<double>::denorm_min()};
  int exponent = 0;
  std::frexp(x, &exponent);  // x = m * 2^exponent, 0.5 <= m < 1
  const double low = std::ldexp(1.0, exponent - 1);
  return {low, 2 * low, std::ldexp(1.0, exponent - 1 - (DBL_MANT_DIG - 1))};
}

// What one addition of `step` moves a value of the binade, as the run adds:
// the extended sum, then the store to double. Within a binade the sum's
// fraction of a gap is the same for every value, so only a tie decides by
// parity, and an even value is the one a tie holds back; the binade's low
// end is a power of two and so even. A step as wide as the binade leaves it
// at once, and then its size is all that counts.
double MoveInBinade(const Binade& binade, double step) {
  if (step >= binade.high - binade.low) return step;
  return Accumulate(binade.low, step) - binade.low;
}

}  // namespace

long double AccumulatedValues(double from, double to, double step) {
  from = std::max(from, 0.0);
  if (from > to) return 0;
  // Every sum is at least `step`, so below it only the start is taken.
  long double values = 0;
  double low = from;
  if (from < step) {
    values = 1;
    low = step;
  }
  while (low <= to) {
    const Binade binade = BinadeOf(low);
    const double move = MoveInBinade(binade, step);
    if (!(move > 0)) return kNever;
    // Values taken in [low, min(high, to)]: after the first, each moves by
    // `move`, except that the step from an odd entry value may fall one gap
    // short on a tie.
    const long double width = static_cast<long double>(std::min(binade.high, to)) - low;
    values += std::floor((width + binade.gap) / move) + 1;
    low = binade.high;
  }
  return values;
}

RunSteps CountRunSteps(const RunState& state) {
  RunSteps steps;
  steps.integrationPasses = AccumulatedValues(state.StartTemp, state.EndTemp, state.IntegStep);
  steps.listedTemperatures = AccumulatedValues(state.StartTemp, state.EndTemp, state.TempStep);
  steps.sweepPositions = AccumulatedValues(0, std::trunc(state.EndTemp), state.TempStep);
  return steps;
}

std::optional<std::string> CheckRunLimits(const RunState& state) {
  if (!(state.IntegStep > 0)) return std::string(text::kIntegStepNotPositive);
  if (!(state.TempStep > 0)) return std::string(text::kTempStepNotPositive);
  if (!(state.EndTemp < kMaxEndTemp + 1.0)) return std::string(text::kEndTempTooLarge);
  const RunSteps steps = CountRunSteps(state);
  if (std::isinf(steps.integrationPasses)) return std::string(text::kIntegStepAbsorbed);
  if (std::isinf(steps.listedTemperatures) || std::isinf(steps.sweepPositions)) {
    return std::string(text::kTempStepAbsorbed);
  }
  if (steps.integrationPasses > kMaxIntegrationSamples) return std::string(text::kTooManySamples);
  if (steps.listedTemperatures > kMaxListedTemperatures) {
    return std::string(text::kTooManyTemperatures);
  }
  if (steps.sweepPositions > kMaxSweepSteps) return std::string(text::kTooManySweepSteps);
  return std::nullopt;
}

}  // namespace tsc
