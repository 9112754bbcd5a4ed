// SPDX-License-Identifier: GPL-3.0-or-later
// Ceres logs through glog: English lines with a time stamp and a process id
// on standard error ("Terminating: Residual and Jacobian evaluation
// failed."), which neither a user nor a byte-compared output can use. Every
// program and fuzz target that reaches a fit calls this once, first; a
// solver's trouble is then said only by the fit's own Japanese status.
#pragma once

namespace tsc::analysis::fit {

// Initialises glog with nothing below FATAL logged, to no file and not to
// standard error. Safe to call again (and from several threads).
void SilenceSolverLogging();

}  // namespace tsc::analysis::fit
