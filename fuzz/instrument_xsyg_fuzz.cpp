// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of lexsyg XSYG files on any bytes: a file read holds what the
// analysis relies on, a refusal carries a readable message that names the
// file (fuzz/instrument_check.h).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "instrument_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tsc::fuzz::CheckInstrumentBytes(std::string_view(reinterpret_cast<const char*>(data), size),
                                  tsc::analysis::files::InstrumentFormat::kXsyg);
  return 0;
}
