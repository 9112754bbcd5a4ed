#include "analysis/heating_rate_method.h"

namespace tsc::analysis {

HeatingRateResult HeatingRateMethod(std::span<const PeakAtRate>, const PhysicalConstants&) {
  return {};
}

}  // namespace tsc::analysis
