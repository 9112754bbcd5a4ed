// SPDX-License-Identifier: GPL-3.0-or-later
// The saved analysis on any bytes. Accepted: an embedded curve the window can
// take, and a file that writes and reads back as the very same analysis,
// every number to the last bit, whose start peaks kept for its curve lie
// within it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/files/curve_file.h"
#include "analysis/files/saved_analysis.h"

namespace {

using tsc::analysis::SavedAnalysis;

// == sees -0.0 as 0.0; a sign lost in writing would change a result file.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto read = tsc::analysis::ReadSavedAnalysis(bytes);
  const auto* saved = std::get_if<SavedAnalysis>(&read);
  if (!saved) return 0;
  if (saved->curvePath.empty()) {
    const auto& temperatures = saved->temperaturesK;
    if (temperatures.size() < tsc::analysis::kMinCurvePoints ||
        saved->signal.size() != temperatures.size())
      std::abort();
    for (std::size_t i = 0; i < temperatures.size(); ++i)
      if (!std::isfinite(temperatures[i]) || !std::isfinite(saved->signal[i]) ||
          (i > 0 && !(temperatures[i - 1] < temperatures[i])))
        std::abort();
  }
  const std::string json = tsc::analysis::SavedAnalysisJson(*saved);
  const auto again = tsc::analysis::ReadSavedAnalysis(json);
  const auto* reread = std::get_if<SavedAnalysis>(&again);
  if (!reread || !(*saved == *reread) || !SameBits(saved->temperaturesK, reread->temperaturesK) ||
      !SameBits(saved->signal, reread->signal) ||
      !SameBits(saved->startPeaksK, reread->startPeaksK))
    std::abort();
  const auto kept = tsc::analysis::StartPeaksWithin(*saved, saved->temperaturesK);
  if (kept.colours.size() != kept.temperaturesK.size()) std::abort();
  for (double p : kept.temperaturesK)
    if (!(p >= saved->temperaturesK.front() && p <= saved->temperaturesK.back())) std::abort();
  return 0;
}
