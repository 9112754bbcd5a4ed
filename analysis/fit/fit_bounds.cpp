// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_bounds.h"

#include <fmt/format.h>

#include <cmath>

#include "analysis/files/curve_file.h"
#include "analysis/fit/fit_setup.h"
#include "analysis/methods/curve_input.h"
#include "text/fit_texts.h"

namespace tsc::analysis::fit {

// Answers whether a heating rate or a temperature range can go into a fit: an empty optional when
// it can, otherwise a finished message with the offending numbers filled in.
std::optional<std::string> HeatingRateRefusal(double kPerS) {
  if (std::isfinite(kPerS) && kPerS >= kMinHeatingRateKPerS && kPerS <= kMaxHeatingRateKPerS)
    return std::nullopt;
  return fmt::format(text::kFitBadHeatingRate, detail::Num(kPerS));
}

std::optional<std::string> RangeRefusal(std::span<const double> temperaturesK,
                                        std::optional<double> lowK, std::optional<double> highK) {
  if (!lowK && !highK) {
    if (temperaturesK.size() >= kMinCurvePoints) return std::nullopt;
    return fmt::format(text::kFitTooFewPoints, std::to_string(temperaturesK.size()), "-");
  }
  const TemperatureRange range{lowK.value_or(-HUGE_VAL), highK.value_or(HUGE_VAL)};
  if (lowK && highK) {
    if (auto refusal = CheckRange(range)) return refusal;
  }
  if (PointsWithin(temperaturesK, range).Size() >= kMinCurvePoints) return std::nullopt;
  // On an empty curve front() and back() would be undefined, so the message then shows 0 for a
  // missing end.
  const double first = temperaturesK.empty() ? 0.0 : temperaturesK.front();
  const double last = temperaturesK.empty() ? 0.0 : temperaturesK.back();
  return fmt::format(text::kFitBadRange, detail::Num(lowK.value_or(first)),
                     detail::Num(highK.value_or(last)));
}

}  // namespace tsc::analysis::fit
