// SPDX-License-Identifier: GPL-3.0-or-later
// What the XML readers (XSYG, XLUM) share: loading with pugixml and a
// Japanese reason for a broken document, numbers read strictly, base64,
// and the temperature at the signal's times.
#pragma once

#include <pugixml.hpp>

#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsc::analysis::files::xml {

// Parses bytes (copied: pugixml parses in place); throws
// InstrumentFileError with the byte offset and reason.
void Load(pugi::xml_document& document, std::string_view bytes);

// Throws CurveReadCancelled once cancel (when given) is set.
void StopIfCancelled(const std::atomic<bool>* cancel);

// Load, with a look at cancel before and after the parse, then the root
// element, which must be named rootName (without a namespace prefix);
// throws InstrumentFileError otherwise.
pugi::xml_node LoadRoot(pugi::xml_document& document, std::string_view bytes,
                        const std::atomic<bool>* cancel, std::string_view rootName);

// The element's name without a namespace prefix ("xlum:curve" -> "curve").
std::string_view LocalName(const pugi::xml_node& node);

// A decimal number as C's strtod reads it (an optional sign, digits,
// point, exponent), the whole text and finite; nothing otherwise.
std::optional<double> Number(std::string_view text);

// Standard base64 (RFC 4648, "=" padding, blanks and line breaks ignored).
// On a bad character: nothing, and *badAt is its 0-based place.
std::optional<std::string> DecodeBase64(std::string_view text, std::size_t* badAt);

// Values at the times `at`, linear between the points (times, values) and
// held at the first and last value outside them, as R's approx(rule = 2).
// times strictly increasing, at least one point.
std::vector<double> InterpolateAt(std::span<const double> times, std::span<const double> values,
                                  std::span<const double> at);

// The first place where times do not rise, or nothing.
std::optional<std::size_t> FirstNotRising(std::span<const double> times);

// Text of a value for a message: at most 40 characters, control bytes as "?".
std::string Quoted(std::string_view text);

}  // namespace tsc::analysis::files::xml
