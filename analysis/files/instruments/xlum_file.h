// SPDX-License-Identifier: GPL-3.0-or-later
// XLUM files (Kreutzer et al., Geochronology 5 (2023) 271–284): <xlum>,
// its <sample>s, <sequence>s and <record>s, each record one or more
// <curve>s whose values are blank-separated numbers or base64 of that text,
// with their times in the attribute tValues. A TL record's glow curve is
// its signal (the first curve that is not a temperature, PMT as a rule)
// against the thermocouple's temperature at the signal's times: the same
// times as a rule, interpolated when they differ. The thermocouple's
// measured curve is taken before a predefined one; the heating rate is the
// first rising part of a predefined temperature curve, when the record has
// one.
//
// The reader refuses what breaks the rules it relies on: an <xlum> without
// a <sample>, a sample without a <sequence>, a sequence without a <record>,
// a record without a <curve> or recordType, a curve without tValues or
// with another number of values than times (in a TL record), values that
// are neither numbers nor base64.
#pragma once

#include <string_view>

#include "analysis/files/instruments/instrument_file.h"

namespace tsc::analysis::files {

// Throws InstrumentFileError with the bare message (no file name).
InstrumentFile ParseXlum(std::string_view bytes, const InstrumentReadOptions& options);

}  // namespace tsc::analysis::files
