// SPDX-License-Identifier: GPL-3.0-or-later
// Parameters a fit holds at given values: their names and checking them
// against a model. (tsc-cli reads them from --fix b=1,E@2=1.25:
// tools/cli/option_values.h.)
#pragma once

#include "analysis/fit/fit_description.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsc::analysis::fit {

// The index in a peak's parameter block of `name` ("Tm", "Im", "E", "b",
// ...) for peaks of `order`; nothing when that model has no such parameter.
std::optional<int> FixableIndex(std::string_view name, PeakOrder order);
// The names `order` accepts, for a message: "Tm, Im, E, b".
std::string FixableNames(PeakOrder order);
// The name of a block index for `order` (the inverse of FixableIndex).
std::string FixableName(int index, PeakOrder order);

// A Japanese message when a fixed parameter names no parameter of the
// model, a peak beyond the peaks to fit, a value outside the bounds the fit
// keeps for it, or one parameter twice. Needs the curve (Tm and Im bounds
// follow from it); the fit itself refuses with the same message.
std::optional<std::string> CheckFixedParameters(const FitDescription& description);

}  // namespace tsc::analysis::fit
