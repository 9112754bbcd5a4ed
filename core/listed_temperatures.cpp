// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/listed_temperatures.h"

#include "core/errors.h"
#include "core/run_limits.h"
#include "core/tsc_math.h"
#include "text/core_texts.h"

#include <cmath>

namespace tsc {

// Lists temperatures in two ways: the first function sums step by step and carries each rounding
// forward, the second computes every value from its index.
std::vector<double> ListedTemperatures(double from, double to, double step) {
  std::vector<double> temperatures;
  for (double t = from; t <= to;) {
    // Tested before the push, so exactly the limit is accepted and only one value more throws.
    if (static_cast<long double>(temperatures.size()) == kMaxListedTemperatures) {
      throw Exception(text::kTooManyTemperatures);
    }
    temperatures.push_back(t);
    const double next = Accumulate(t, step);
    if (next == t) throw Exception(text::kTempStepAbsorbed);
    t = next;
  }
  return temperatures;
}

std::vector<double> SteppedTemperatures(double from, double to, double step) {
  if (from + step == from) throw Exception(text::kTempStepAbsorbed);
  const double intervals = (to - from) / step;
  if (!(intervals >= -1e-6)) return {};
  // The margin absorbs division error: a quotient of 1999.9999999 still counts 2000 intervals, so
  // 2001 values.
  const double whole = std::floor(intervals + 1e-6);
  // Must precede the cast, since converting an infinite or oversized double to an integer is
  // undefined.
  if (!(whole + 1.0 <= static_cast<double>(kMaxListedTemperatures))) {
    throw Exception(text::kTooManyTemperatures);
  }
  const auto count = static_cast<std::size_t>(whole) + 1;
  std::vector<double> temperatures;
  temperatures.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    temperatures.push_back(from + static_cast<double>(i) * step);
  }
  if (std::fabs(temperatures.back() - to) <= 1e-6 * step) temperatures.back() = to;
  return temperatures;
}

}  // namespace tsc
