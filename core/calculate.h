// SPDX-License-Identifier: GPL-3.0-or-later
// The Calculate command on toolkit-free state: reset, read, header, checks,
// the run, peak, sweep and footer. The window and tsc-cli both drive it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/listing.h"
#include "core/progress_sweep.h"
#include "core/read_parameters.h"
#include "core/run_state.h"
#include "core/tsc_math.h"

namespace tsc {

// What a run asks of whoever shows it.
class RunHost : public ExpOverflowReporter {
 public:
  // A failed temperature check or refused run: the warning box. The header
  // lines are already in the output when it is called.
  virtual void ShowWarning(const std::string& message) = 0;

  // Told now and then how far the run has come (after each listed
  // temperature and every kPassesPerProgress integration passes), so that a
  // window can keep itself painted. `state` is the run's own; the report
  // must not change it. The run itself does nothing here.
  virtual void ReportProgress(const RunState& /*state*/) {}
};

// About 10 ms of the integration loop on a current desktop.
inline constexpr int kPassesPerProgress = 1 << 16;

// Reports the exponential's overflow once per run, however often it happens.
class OncePerRunReporter : public ExpOverflowReporter {
 public:
  explicit OncePerRunReporter(ExpOverflowReporter& target) : target_(target) {}
  void ReportExpOverflow() override;

 private:
  ExpOverflowReporter& target_;
  bool reported_ = false;
};

struct RunOutput {
  Listings listings;
  std::vector<std::pair<double, double>> points;  // (Temperature, Current)
  bool completed = false;                         // peak, sweep and footer done
  ProgressSweep sweep;                            // valid when completed
};

// Performs Calculate. Throws EConvertError, EOverflow, EZeroDivide or
// EInvalidOp at the point where the run meets them; `out` then keeps what was
// written so far. A failed check calls host.ShowWarning and returns normally
// with completed == false.
void Calculate(RunState& state, const CurrentUnit& unit, const FieldTexts& fields,
               char decimalSeparator, RunHost& host, RunOutput& out);

// What a run did, counted.
struct RunCounts {
  std::int64_t integrationPasses = 0;
  std::int64_t listedTemperatures = 0;
  std::int64_t sweepPositions = 0;
};

// A count went past the bound of CountRunSteps (core/run_limits.h): the
// limit check let through a run that would take longer, or never end.
class RunOverrun : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Calculate with the same results, also counting its passes and throwing
// RunOverrun as soon as a count passes its bound, so that a stall is caught
// instead of hanging. For checks of the limits; Calculate itself counts
// nothing.
void CalculateCounted(RunState& state, const CurrentUnit& unit, const FieldTexts& fields,
                      char decimalSeparator, RunHost& host, RunOutput& out, RunCounts& counts);

}  // namespace tsc
