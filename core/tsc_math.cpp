// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tsc_math.h"

#include <cmath>

#include "core/errors.h"
#include "core/number_from_text.h"

namespace tsc {
namespace {

// The extended value nearest to 1/60: the heating rate is multiplied by it.
constexpr long double kOneSixtieth = 1.0L / 60.0L;
// Trap density goes from per cm2 to per m2 (1e12 becomes 1e16) and area from mm2 to m2 (100
// becomes 1e-4).
constexpr long double kPerSquareCentimetre = 10000.0L;
constexpr double kPerSquareMillimetre = 1e-6;  // the double nearest to 1e-6
constexpr double kExpLowerLimit = -708.39599609375;
constexpr double kExpUpperLimit = 709.7822265625;

}  // namespace

long double Div(long double a, long double b) {
  if (b == 0) {
    // NaN over zero counts as invalid, not as a division by zero; a NaN divisor passes both checks
    // and comes back as NaN.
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

long double ExpWithLimits(double a, ExpOverflowReporter& reporter) {
  if (a <= kExpLowerLimit) return 0.0L;
  if (a >= kExpUpperLimit) {
    reporter.ReportExpOverflow();
    return HUGE_VALL;
  }
  return std::exp(static_cast<long double>(a));
}

// A step below half the gap between doubles is lost: at 300 the gap is about 5.7e-14, so adding
// 1e-14 stores 300 again.
double Accumulate(double value, double step) { return StoreDouble(Add(step, value)); }

long double BoltzmannFactor(const RunState& s, double x, ExpOverflowReporter& reporter) {
  const long double product = Mul(s.Boltzmann, x);
  // At x = 0 the product is zero: a nonzero energy throws EZeroDivide, a zero energy EInvalidOp.
  const long double quotient = Div(-static_cast<long double>(s.ActivationEnergyJ), product);
  return ExpWithLimits(StoreDouble(quotient), reporter);
}

void IntegrationStep(RunState& s, ExpOverflowReporter& reporter) {
  // Taken before the temperature advances: from 300 with step 1, the pass adds f(300) and leaves
  // IntegTemp at 301.
  const long double f = BoltzmannFactor(s, s.IntegTemp, reporter);
  s.IntegSum = StoreDouble(Add(Mul(f, s.IntegStep), s.IntegSum));
  s.IntegTemp = Accumulate(s.IntegTemp, s.IntegStep);
}

void EndTerm(RunState& s, ExpOverflowReporter& reporter) {
  const double fStart = StoreDouble(BoltzmannFactor(s, s.StartTemp, reporter));
  const long double fEnd = BoltzmannFactor(s, s.Temperature, reporter);
  const long double sum = Add(fEnd, fStart);
  const long double halfStep = Mul(s.IntegStep, 0.5L);
  // IntegSum itself stays unchanged, so further integration passes can continue from it.
  s.Integral = StoreDouble(Add(Mul(sum, halfStep), s.IntegSum));
}

// Reads Integral, so EndTerm must have run for this Temperature first.
void CurrentAndPeak(RunState& s, double unitFactor, ExpOverflowReporter& reporter) {
  const long double t1 =
      Div(-static_cast<long double>(s.ActivationEnergyJ), Mul(s.Boltzmann, s.Temperature));
  // 6 K/min gives 0.1 K/s; a zero rate makes the next division throw.
  const long double b = Mul(kOneSixtieth, s.HeatingRate);
  const long double r = Div(s.EscapeFrequency, b);
  const double a = StoreDouble(Sub(t1, Mul(r, s.Integral)));
  const long double e = ExpWithLimits(a, reporter);
  const long double prefactor =
      Mul(Mul(Mul(Mul(s.TrapDensity, kPerSquareCentimetre), -static_cast<long double>(s.ElectronCharge)),
              s.EscapeFrequency),
          Mul(s.ElectrodeArea, kPerSquareMillimetre));
  // After a reported overflow e is infinite, and a zero prefactor then throws EInvalidOp.
  s.Current = StoreDouble(Mul(e, prefactor));
  // Peaks are compared after scaling, so unitFactor must stay the same throughout a run.
  s.Current = StoreDouble(Mul(s.Current, unitFactor));
  // Strict: the first of equal largest currents keeps the peak.
  if (s.PeakCurrent < s.Current) {
    s.PeakCurrent = s.Current;
    s.PeakTemp = s.Temperature;
  }
}

}  // namespace tsc
