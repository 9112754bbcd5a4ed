// SPDX-License-Identifier: GPL-3.0-or-later
// The largest curve file the analysis window takes: 16 MiB of two CSV
// columns, about 760 000 points of two overlapping peaks.
#pragma once

#include <cmath>
#include <fmt/format.h>
#include <string>

#include "analysis/files/curve_file.h"

namespace tsc::bench {

inline std::string LargestCurveCsv() {
  std::string bytes = "T,I\n";
  for (std::size_t i = 0;; ++i) {
    const double t = 300.0 + 0.0004 * static_cast<double>(i);
    const double signal = 1e-9 * (std::exp(-0.5 * std::pow((t - 450.0) / 15.0, 2)) +
                                  0.6 * std::exp(-0.5 * std::pow((t - 490.0) / 12.0, 2)));
    const std::string line = fmt::format("{:.4f},{:.6e}\n", t, signal);
    if (bytes.size() + line.size() > tsc::analysis::kMaxCurveFileBytes) break;
    bytes += line;
  }
  return bytes;
}

}  // namespace tsc::bench
