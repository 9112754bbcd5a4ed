/*
 * Both functions ignore their arguments and return value-initialized results, whatever peak or
 * constants are passed.
 */
#include "analysis/chen_method.h"

namespace tsc::analysis {

ChenCoefficients ChenCoefficientsFor(PeakWidth, double) { return {}; }
ChenResult ChenMethod(const PeakCharacteristics&, std::optional<double>,
                      const PhysicalConstants&) {
  return {};
}

}  // namespace tsc::analysis
