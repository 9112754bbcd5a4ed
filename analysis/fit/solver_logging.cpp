// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/solver_logging.h"

#include <glog/logging.h>

#include <mutex>

namespace tsc::analysis::fit {

void SilenceSolverLogging() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Set before initialising, so that the GLOG_* variables of the
    // environment cannot bring the lines back.
    FLAGS_minloglevel = google::GLOG_FATAL;
    FLAGS_stderrthreshold = google::GLOG_FATAL;
    FLAGS_logtostderr = false;
    FLAGS_alsologtostderr = false;
    FLAGS_v = 0;
    if (!google::IsGoogleLoggingInitialized()) google::InitGoogleLogging("tsc");
    // An empty name: no log file for any severity (glog would otherwise
    // write them into the temporary folder).
    for (int severity = google::GLOG_INFO; severity < google::NUM_SEVERITIES; ++severity)
      google::SetLogDestination(severity, "");
  });
}

}  // namespace tsc::analysis::fit
