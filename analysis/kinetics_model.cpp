/*
 * Gives fixed answers for the kinetic-order functions: the two checks return no message, the
 * integral and the current conversion return 0, and the curves are filled with zeros.
 * ReleaseRatePerS throws std::logic_error instead of returning a number.
 */
#include "analysis/kinetics_model.h"

#include <stdexcept>

namespace tsc::analysis {

std::optional<std::string> CheckTrapLevel(const TrapLevel&) { return std::nullopt; }
std::optional<std::string> CheckHeatingProgramme(const HeatingProgramme&) { return std::nullopt; }
double BoltzmannIntegralK(double, double, double) { return 0; }
double ReleaseRatePerS(const TrapLevel&, const HeatingProgramme&, double,
                       const PhysicalConstants&) {
  throw std::logic_error("not built yet");
}
// The result has one value per temperature, so it can still be paired with t by index; an empty t
// gives an empty curve.
std::vector<double> GlowCurve(std::span<const TrapLevel>, const HeatingProgramme&,
                              std::span<const double> t, const PhysicalConstants&) {
  return std::vector<double>(t.size());
}
std::vector<double> TscCurrentCurveA(std::span<const TrapLevel>, const HeatingProgramme&, double,
                                     std::span<const double> t, const PhysicalConstants&) {
  return std::vector<double>(t.size());
}
double TscCurrentFromReleaseA(double, double, const PhysicalConstants&) { return 0; }
ModelPeak ModelPeakOf(const TrapLevel&, const HeatingProgramme&, const PhysicalConstants&) {
  return {};
}

}  // namespace tsc::analysis
