/*
 * Gives back a value-initialized result for every call; no argument is read.
 */
#include "analysis/initial_rise.h"

namespace tsc::analysis {

InitialRiseResult InitialRise(std::span<const double>, std::span<const double>,
                              const InitialRiseOptions&) {
  return {};
}

}  // namespace tsc::analysis
