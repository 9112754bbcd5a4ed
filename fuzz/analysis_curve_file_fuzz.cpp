// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of measured curves on any bytes. The first byte chooses the
// temperature scale (odd: Celsius) and, with its bit 1, the file order kept
// (an instrument's export), whose merge of repeated temperatures must then
// give rising ones and account for every point; the rest is the file. A curve that is
// read holds what the analysis relies on; a refusal carries a readable
// message and names a line the input has.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analysis/files/curve_file.h"
#include "analysis/files/repeated_temperatures.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  tsc::analysis::CurveReadOptions options;
  if (data[0] & 1) options.scale = tsc::analysis::TemperatureScale::kCelsius;
  options.timeOrder = (data[0] & 2) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    const tsc::analysis::MeasuredCurve read = tsc::analysis::ParseCurve(bytes, options);
    if (read.temperaturesK.size() != read.signal.size() ||
        read.temperaturesK.size() < tsc::analysis::kMinCurvePoints) {
      std::abort();
    }
    std::size_t merged = 0, dropped = 0;
    const tsc::analysis::MeasuredCurve curve =
        options.timeOrder ? tsc::analysis::MergeRepeatedTemperatures(read, &merged, &dropped) : read;
    if (curve.temperaturesK.size() + merged + dropped != read.temperaturesK.size()) std::abort();
    const auto& temperatures = curve.temperaturesK;
    const auto& signal = curve.signal;
    if (temperatures.size() != signal.size() || temperatures.empty()) std::abort();
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
      if (!std::isfinite(temperatures[i]) || !(temperatures[i] > 0) || !std::isfinite(signal[i]))
        std::abort();
      if (i > 0 && !(temperatures[i - 1] < temperatures[i])) std::abort();
    }
    if (curve.heatingRateKPerMin &&
        !(std::isfinite(*curve.heatingRateKPerMin) && *curve.heatingRateKPerMin > 0)) {
      std::abort();
    }
    if (!curve.fromResultFile && (curve.heatingRateKPerMin || curve.currentUnit)) std::abort();
    // The header's unit: recognised for text files only, and its note, when
    // there is one, is readable text.
    if (curve.fromResultFile &&
        curve.headerTemperatureUnit != tsc::analysis::MeasuredCurve::HeaderUnit::kNone)
      std::abort();
    const std::string note = tsc::analysis::TemperatureUnitNote(curve, options);
    if (!note.empty() && !tsc::text::Utf8Characters(note)) std::abort();
  } catch (const tsc::analysis::CurveFileError& error) {
    const std::string message = error.Message();
    if (message.empty() || !tsc::text::Utf8Characters(message)) std::abort();
    // Lines end at LF, CR or CR LF; a named line lies within the input.
    const std::size_t breaks =
        static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(),
                                               [](char c) { return c == '\n' || c == '\r'; }));
    if (error.line() > breaks + 1) std::abort();
  }
  return 0;
}
