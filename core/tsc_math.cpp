// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tsc_math.h"

#include <cmath>

#include "core/errors.h"
#include "core/number_from_text.h"

namespace tsc {
namespace {

// The extended value nearest to 1/60: the heating rate is multiplied by it.
constexpr long double kOneSixtieth = 1.0L / 60.0L;
// 1 cm-2 is 10000 m-2 and 1 mm2 is 1e-6 m2, so density times area is a plain count: 1e12 cm-2 on
// 100 mm2 gives 1e16 * 1e-4 = 1e12.
constexpr long double kPerSquareCentimetre = 10000.0L;
constexpr double kPerSquareMillimetre = 1e-6;  // the double nearest to 1e-6
constexpr double kExpLowerLimit = -708.39599609375;
constexpr double kExpUpperLimit = 709.7822265625;

}  // namespace

// A NaN divisor, or a NaN dividend over a nonzero divisor, passes through as NaN without a throw.
long double Div(long double a, long double b) {
  if (b == 0) {
    if (a == 0 || std::isnan(a)) throw InvalidOpError();
    throw ZeroDivideError();
  }
  if (std::isinf(a) && std::isinf(b)) throw InvalidOpError();
  return a / b;
}

long double Mul(long double a, long double b) {
  if ((a == 0 && std::isinf(b)) || (std::isinf(a) && b == 0)) throw InvalidOpError();
  return a * b;
}

long double Add(long double a, long double b) {
  if (std::isinf(a) && std::isinf(b) && std::signbit(a) != std::signbit(b)) {
    throw InvalidOpError();
  }
  return a + b;
}

long double Sub(long double a, long double b) {
  if (std::isinf(a) && std::isinf(b) && std::signbit(a) == std::signbit(b)) {
    throw InvalidOpError();
  }
  return a - b;
}

// A NaN argument fails both comparisons and comes back as NaN. If the reporter returns, the caller
// goes on with +infinity.
long double ExpWithLimits(double a, ExpOverflowReporter& reporter) {
  if (a <= kExpLowerLimit) return 0.0L;
  if (a >= kExpUpperLimit) {
    reporter.ReportExpOverflow();
    return HUGE_VALL;
  }
  return std::exp(static_cast<long double>(a));
}

double Accumulate(double value, double step) { return StoreDouble(Add(step, value)); }

// A zero product of Boltzmann and x makes Div throw. With 1.6e-19 J, 1.38e-23 J/K and 200 K the
// quotient is about -58 and the factor about 7e-26.
long double BoltzmannFactor(const RunState& state, double x, ExpOverflowReporter& reporter) {
  const long double product = Mul(state.Boltzmann, x);
  const long double quotient = Div(-static_cast<long double>(state.ActivationEnergyJ), product);
  return ExpWithLimits(StoreDouble(quotient), reporter);
}

void IntegrationStep(RunState& state, ExpOverflowReporter& reporter) {
  const long double f = BoltzmannFactor(state, state.IntegTemp, reporter);
  // The factor belongs to the temperature before the step, so the sum must be updated before
  // IntegTemp moves on.
  state.IntegSum = StoreDouble(Add(Mul(f, state.IntegStep), state.IntegSum));
  state.IntegTemp = Accumulate(state.IntegTemp, state.IntegStep);
}

// IntegSum is only read here, so integration can continue from it after Integral is set.
void EndTerm(RunState& state, ExpOverflowReporter& reporter) {
  const double fStart = StoreDouble(BoltzmannFactor(state, state.StartTemp, reporter));
  const long double fEnd = BoltzmannFactor(state, state.Temperature, reporter);
  const long double sum = Add(fEnd, fStart);
  const long double halfStep = Mul(state.IntegStep, 0.5L);
  state.Integral = StoreDouble(Add(Mul(sum, halfStep), state.IntegSum));
}

void CurrentAndPeak(RunState& state, double unitFactor, ExpOverflowReporter& reporter) {
  const long double t1 = Div(-static_cast<long double>(state.ActivationEnergyJ),
                             Mul(state.Boltzmann, state.Temperature));
  // K/min becomes K/s: a rate of 6 gives 0.1. A zero rate makes the next division throw.
  const long double b = Mul(kOneSixtieth, state.HeatingRate);
  const long double r = Div(state.EscapeFrequency, b);
  const double a = StoreDouble(Sub(t1, Mul(r, state.Integral)));
  const long double e = ExpWithLimits(a, reporter);
  // The charge is negated, so with the other factors positive a negative ElectronCharge yields a
  // positive current.
  const long double prefactor = Mul(Mul(Mul(Mul(state.TrapDensity, kPerSquareCentimetre),
                                            -static_cast<long double>(state.ElectronCharge)),
                                        state.EscapeFrequency),
                                    Mul(state.ElectrodeArea, kPerSquareMillimetre));
  state.Current = StoreDouble(Mul(e, prefactor));
  // Scaling starts from the amperes already rounded to double; merging the two products could
  // change the last bit.
  state.Current = StoreDouble(Mul(state.Current, unitFactor));
  // Strict: the first of equal largest currents keeps the peak.
  if (state.PeakCurrent < state.Current) {
    // The peak is kept in the scaled unit, so unitFactor must not change between calls that share
    // a state. A NaN current never gets here.
    state.PeakCurrent = state.Current;
    state.PeakTemp = state.Temperature;
  }
}

}  // namespace tsc
