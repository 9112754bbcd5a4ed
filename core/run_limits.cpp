#include "core/run_limits.h"

#include <cmath>
#include <limits>

#include "text/core_texts.h"

namespace tsc {
namespace {

// Adding `step` moves every double in [0, endTemp] upward only if it is
// more than half an ulp of the largest of them; at exactly half, ties to
// even would hold an even value in place.
bool AdvancesUpTo(double endTemp, double step) {
  const double ulp = std::nextafter(endTemp, std::numeric_limits<double>::infinity()) - endTemp;
  return static_cast<long double>(step) * 2 > static_cast<long double>(ulp);
}

}  // namespace

std::optional<std::string> CheckRunLimits(const RunState& s) {
  if (!(s.IntegStep > 0)) return std::string(text::kIntegStepNotPositive);
  if (!(s.TempStep > 0)) return std::string(text::kTempStepNotPositive);
  if (!(s.EndTemp < kMaxEndTemp + 1.0)) return std::string(text::kEndTempTooLarge);
  if (!AdvancesUpTo(s.EndTemp, s.IntegStep)) return std::string(text::kIntegStepAbsorbed);
  if (!AdvancesUpTo(s.EndTemp, s.TempStep)) return std::string(text::kTempStepAbsorbed);
  const long double range =
      static_cast<long double>(s.EndTemp) - static_cast<long double>(s.StartTemp);
  if (range / s.IntegStep > kMaxIntegrationSamples) return std::string(text::kTooManySamples);
  if (range / s.TempStep > kMaxListedTemperatures) {
    return std::string(text::kTooManyTemperatures);
  }
  if (std::trunc(static_cast<long double>(s.EndTemp)) / s.TempStep > kMaxSweepSteps) {
    return std::string(text::kTooManySweepSteps);
  }
  return std::nullopt;
}

}  // namespace tsc
