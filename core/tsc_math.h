// SPDX-License-Identifier: GPL-3.0-or-later
// Arithmetic of the run: extended precision with explicit roundings to
// double, and the floating-point errors the run reports.
#pragma once

#include "core/run_state.h"

namespace tsc {

// Told about an overflowing exponential (argument >= 709.7822265625).
class ExpOverflowReporter {
 public:
  virtual ~ExpOverflowReporter() = default;
  virtual void ReportExpOverflow() = 0;
};

// Checked extended-precision operations: 0/0, inf/inf, 0*inf and inf-inf
// throw EInvalidOp; x/0 throws EZeroDivide.
long double Div(long double a, long double b);
long double Mul(long double a, long double b);
long double Add(long double a, long double b);
long double Sub(long double a, long double b);

// One step of the run's accumulations, its listed temperatures and its
// integration points: value + step in extended precision, stored as a double.
double Accumulate(double value, double step);

// exp(a): 0 at or below -708.39599609375; report and +inf at or above
// 709.7822265625; e^a in extended precision between.
long double ExpWithLimits(double a, ExpOverflowReporter& reporter);

// f(x) = exp(-Et / (k x)); the quotient rounded to double as the argument.
long double BoltzmannFactor(const RunState& state, double x, ExpOverflowReporter& reporter);

// One pass of the integration loop: IntegSum and IntegTemp advanced.
void IntegrationStep(RunState& state, ExpOverflowReporter& reporter);

// The end term: Integral from IntegSum and f at StartTemp and Temperature.
void EndTerm(RunState& state, ExpOverflowReporter& reporter);

// Current at Temperature from Integral, in amperes then scaled by unitFactor;
// then the peak update.
void CurrentAndPeak(RunState& state, double unitFactor, ExpOverflowReporter& reporter);

}  // namespace tsc
