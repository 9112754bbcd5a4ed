// SPDX-License-Identifier: GPL-3.0-or-later
// The temperatures a run lists, for a listing made without the run itself
// (tsc-cli model): the same values as the run's own loop gives.
#pragma once

#include <vector>

namespace tsc {

// From `from`, each the previous plus `step` as the run accumulates them
// (Accumulate), while not above `to`. Throws tsc::Exception with the run's
// message when there would be more than kMaxListedTemperatures, or when a
// step leaves the temperature where it is.
std::vector<double> ListedTemperatures(double from, double to, double step);

// from + i·step for i = 0, 1, … while not above `to` (within a millionth of a
// step, so 200–400 by 0.1 ends on 400 itself, which is then given exactly):
// tsc-cli model's listing, free of the sum's drift. The same refusals.
std::vector<double> SteppedTemperatures(double from, double to, double step);

}  // namespace tsc
