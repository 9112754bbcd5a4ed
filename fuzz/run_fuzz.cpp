// SPDX-License-Identifier: GPL-3.0-or-later
// The whole Calculate from nine field texts, one per line of the input; a
// field left out keeps the default set's text. The run is counted against
// the bounds of the limit check: a run that would take more steps than the
// check allowed, or never end, stops with RunOverrun and is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/calculate.h"
#include "core/default_parameters.h"
#include "core/errors.h"
#include "core/run_limits.h"

namespace {

// Runs larger than this are only checked, not made: the fuzzer should try
// many small runs rather than a few of the largest accepted ones.
constexpr long double kMaxFuzzedPasses = 2e5L;
constexpr long double kMaxFuzzedTemperatures = 2e4L;
constexpr long double kMaxFuzzedSweep = 2e6L;

class QuietHost : public tsc::RunHost {
 public:
  void ShowWarning(const std::string&) override { ++warnings; }
  void ReportExpOverflow() override {}
  int warnings = 0;
};

tsc::FieldTexts FieldsFrom(std::string_view input) {
  tsc::FieldTexts fields;
  for (std::size_t i = 0; i < tsc::kDefaultParameterTexts.size(); ++i) {
    fields[i] = tsc::kDefaultParameterTexts[i];
  }
  fields[7] = tsc::kDefaultIntegStepText;
  fields[8] = tsc::kDefaultTempStepText;
  for (std::size_t i = 0; i < fields.size() && !input.empty(); ++i) {
    const std::size_t end = input.find('\n');
    fields[i] = std::string(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  return fields;
}

// Whether the run these fields ask for is small enough to make here.
bool SmallRun(const tsc::FieldTexts& fields) {
  tsc::RunState state;
  try {
    tsc::ReadParameters(state, fields, '.');
  } catch (const tsc::Exception&) {
    return true;  // refused while reading
  }
  if (tsc::CheckTemperatures(state) || tsc::CheckRunLimits(state)) return true;
  // An accepted run is finite and within the limits by its own count.
  const tsc::RunSteps steps = tsc::CountRunSteps(state);
  if (!(steps.integrationPasses <= tsc::kMaxIntegrationSamples &&
        steps.listedTemperatures <= tsc::kMaxListedTemperatures &&
        steps.sweepPositions <= tsc::kMaxSweepSteps)) {
    std::abort();
  }
  return steps.integrationPasses <= kMaxFuzzedPasses &&
         steps.listedTemperatures <= kMaxFuzzedTemperatures &&
         steps.sweepPositions <= kMaxFuzzedSweep;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tsc::FieldTexts fields =
      FieldsFrom(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!SmallRun(fields)) return 0;

  tsc::RunState state;
  tsc::RunOutput out;
  tsc::RunCounts counts;
  QuietHost host;
  try {
    tsc::CalculateCounted(state, tsc::CurrentUnit{}, fields, '.', host, out, counts);
  } catch (const tsc::Exception&) {
    // A conversion or floating-point error: the lines so far stay.
    if (out.listings.display.size() != out.listings.data.size()) std::abort();
    return 0;
  }
  if (!out.completed) {
    // Refused after the header: nothing was run.
    if (host.warnings != 1 || !out.points.empty() || out.listings.data.size() != 12) std::abort();
    return 0;
  }
  // Header, one line per listed temperature, footer.
  if (out.listings.data.size() != 12 + out.points.size() + 3) std::abort();
  if (static_cast<std::int64_t>(out.points.size()) != counts.listedTemperatures) std::abort();
  double previous = -INFINITY;
  for (const auto& [temperature, current] : out.points) {
    if (!(temperature > previous) || temperature > state.EndTemp) std::abort();
    previous = temperature;
  }
  if (out.sweep.position > out.sweep.maximum || out.sweep.position < 0) std::abort();
  return 0;
}
