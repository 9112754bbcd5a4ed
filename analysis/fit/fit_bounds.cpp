// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_bounds.h"

#include <fmt/format.h>

#include <cmath>

#include "analysis/fit/fit_setup.h"
#include "text/fit_texts.h"

namespace tsc::analysis::fit {

std::optional<std::string> HeatingRateRefusal(double kPerS) {
  if (std::isfinite(kPerS) && kPerS >= kMinHeatingRateKPerS && kPerS <= kMaxHeatingRateKPerS)
    return std::nullopt;
  return fmt::format(text::kFitBadHeatingRate, detail::Num(kPerS));
}

}  // namespace tsc::analysis::fit
