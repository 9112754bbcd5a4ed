// SPDX-License-Identifier: GPL-3.0-or-later
// The peak fit on any curve a file can hold and any choice of its options:
// it refuses or fits, never crashes, hangs or reports a number that is not
// finite. The first two bytes choose the options, the rest is the curve file.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "analysis/files/curve_file.h"
#include "analysis/fit/fit_curve.h"
#include "core/errors.h"

namespace {

void RequireFinite(double v) {
  if (!std::isfinite(v)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tsc::analysis;
  using namespace tsc::analysis::fit;
  if (size < 2) return 0;
  const std::uint8_t a = data[0], b = data[1];
  MeasuredCurve curve;
  try {
    curve = ParseCurve(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
  } catch (const tsc::Exception&) {
    return 0;
  }
  FitDescription description;
  description.temperaturesK = curve.temperaturesK;
  description.intensities = curve.signal;
  description.peakCount = a & 0x0F;  // 0 (refused) to 15
  // Every model: the four bits above the peak count, taken modulo their number.
  description.order = static_cast<PeakOrder>((a >> 4) % 7);
  description.background = static_cast<BackgroundKind>(a >> 6);  // all four
  description.starts = 1 + (b & 0x01);
  if (b & 0x02) description.heatingRateKPerS = 1.0;
  if (b & 0x80) description.loss = tsc::analysis::fit::LossKind::kAbsolute;
  if (b & 0x04) description.tscScale = TscScale{1e-12, 0.5};
  if (b & 0x08 && !curve.temperaturesK.empty()) {
    // Start temperatures spread over the curve instead of found ones.
    const double lo = curve.temperaturesK.front(), hi = curve.temperaturesK.back();
    const int n = 1 + ((b >> 4) & 0x07);
    for (int k = 0; k < n; ++k)
      description.startPeakTemperaturesK.push_back(lo + (hi - lo) * (k + 0.5) / n);
  }
  // Bounded work per input.
  description.maxIterations = 30;
  description.maxModelValues = 2e6;

  const FitResult result = FitCurve(description);
  if (result.message.empty()) std::abort();
  if (!result.Usable()) return 0;
  for (double v : {result.fomPercent, result.r2, result.reducedChi2}) RequireFinite(v);
  for (const PeakFit& peak : result.peaks) {
    for (double v : {peak.tmK, peak.im, peak.energyEv, peak.order, peak.area, peak.share})
      RequireFinite(v);
    for (const auto& value : {peak.tmSigmaK, peak.imSigma, peak.energySigmaEv, peak.orderSigma,
                          peak.frequencyPerS, peak.frequencySigmaPerS, peak.chargeC,
                          peak.trapDensityPerCm2, peak.modelParameter, peak.modelParameterSigma}) {
      if (value) RequireFinite(*value);
    }
  }
  for (double v : result.curves.fit) RequireFinite(v);
  for (double v : result.curves.residual) RequireFinite(v);
  return 0;
}
