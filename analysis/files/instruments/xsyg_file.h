// SPDX-License-Identifier: GPL-3.0-or-later
// lexsyg XSYG files (Freiberg Instruments' lexStudio): <Sample>, its
// <Sequence>s, their <Record>s, each with <Curve>s of "t,v;t,v;..." pairs.
// A TL record's glow curve is its photomultiplier's counts against the
// heater's measured temperature interpolated at the counts' times (held at
// the first and last measured value outside them; the heater's points after
// the last count are left out), as R Luminescence's
// read_XSYG2R(recalculate.TL.curves = TRUE) gives it; the heating rate is
// the first rising part of the predefined heating programme.
#pragma once

#include <string_view>

#include "analysis/files/instruments/instrument_file.h"

namespace tsc::analysis::files {

// Throws InstrumentFileError with the bare message (no file name).
InstrumentFile ParseXsyg(std::string_view bytes, const InstrumentReadOptions& options);

}  // namespace tsc::analysis::files
