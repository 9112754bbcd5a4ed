// SPDX-License-Identifier: GPL-3.0-or-later
// What every instrument reader's fuzz target checks: a file read gives
// records numbered in order with as many channels as they say, and every
// TL curve is one the analysis takes; a refusal is UTF-8 and names the
// file first.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analysis/files/curve_file.h"
#include "analysis/files/instruments/instrument_file.h"
#include "text/utf8.h"

namespace tsc::fuzz {

inline void CheckInstrumentBytes(std::string_view bytes,
                                 tsc::analysis::files::InstrumentFormat format) {
  namespace files = tsc::analysis::files;
  try {
    const files::InstrumentFile file = files::ParseInstrumentBytes(bytes, "fuzz", format);
    if (file.name != "fuzz") std::abort();
    for (std::size_t i = 0; i < file.records.size(); ++i) {
      const files::InstrumentRecord& record = file.records[i];
      if (record.number != i + 1) std::abort();
      if (record.isCurve && record.counts.size() != record.points) std::abort();
      // A BIN file holds four bytes a channel; an XML file at least two
      // ("0 " or "t,v;" per value).
      if (record.points > bytes.size()) std::abort();
      if (!record.temperaturesC.empty() && record.temperaturesC.size() != record.counts.size()) {
        std::abort();
      }
      if (!text::IsUtf8(record.type) || !text::IsUtf8(record.sample) ||
          !text::IsUtf8(record.comment) || !text::IsUtf8(record.dataType)) {
        std::abort();
      }
      try {
        const files::RecordCurve curve = files::CurveOfRecord(file, record.number);
        const auto& t = curve.curve.temperaturesK;
        if (t.size() != curve.curve.signal.size() || t.size() < analysis::kMinCurvePoints) {
          std::abort();
        }
        if (t.size() + curve.mergedPoints + curve.droppedPoints != record.counts.size()) {
          std::abort();
        }
        for (std::size_t k = 0; k < t.size(); ++k) {
          if (!std::isfinite(t[k]) || !(t[k] > 0) || !std::isfinite(curve.curve.signal[k])) {
            std::abort();
          }
          if (k > 0 && !(t[k - 1] < t[k])) std::abort();
        }
        if (curve.curve.heatingRateKPerMin &&
            !(std::isfinite(*curve.curve.heatingRateKPerMin) && *curve.curve.heatingRateKPerMin > 0)) {
          std::abort();
        }
      } catch (const files::InstrumentFileError& error) {
        const std::string message = error.Message();
        if (!message.starts_with("fuzz: ") || !text::IsUtf8(message)) std::abort();
      }
    }
  } catch (const files::InstrumentFileError& error) {
    const std::string message = error.Message();
    if (!message.starts_with("fuzz: ") || !text::IsUtf8(message)) std::abort();
  }
}

}  // namespace tsc::fuzz
