// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/listed_temperatures.h"

#include "core/errors.h"
#include "core/run_limits.h"
#include "core/tsc_math.h"
#include "text/core_texts.h"

namespace tsc {

// Builds the list by repeated addition and returns it only when complete; a start above the end
// gives an empty list.
std::vector<double> ListedTemperatures(double from, double to, double step) {
  std::vector<double> temperatures;
  for (double t = from; t <= to;) {
    if (static_cast<long double>(temperatures.size()) == kMaxListedTemperatures) {
      throw Exception(text::kTooManyTemperatures);
    }
    temperatures.push_back(t);
    const double next = Accumulate(t, step);
    // A zero step, or one lost in rounding, would otherwise repeat t until the count limit.
    if (next == t) throw Exception(text::kTempStepAbsorbed);
    t = next;
  }
  return temperatures;
}

}  // namespace tsc
