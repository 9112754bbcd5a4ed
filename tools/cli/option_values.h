// SPDX-License-Identifier: GPL-3.0-or-later
// Values typed after the analysis subcommands' options, read with "." as the
// decimal separator whatever the locale (a comma separates list items).
// Each refusal throws OptionValueError (a tsc::Exception, exit code 2) with
// a Japanese message quoting the text (but for --fix, below).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/fit/fit_settings.h"
#include "analysis/kinetics/kinetics_model.h"
#include "analysis/methods/peak_characteristics.h"
#include "core/units.h"

namespace tsc::cli {

// The parts of `text` between each `separator`: "a,,b" -> {"a", "", "b"},
// "" -> {""}.
std::vector<std::string_view> SplitAt(std::string_view text, char separator);

// A number that must be positive ("--area", "1.5").
double PositiveNumber(const std::string& option, const std::string& text);
// Any finite number ("--t0", "200").
double FiniteNumber(const std::string& option, const std::string& text);

// A whole number ("3", "+3", "-3"; blanks around allowed). One beyond
// int's range becomes the nearest end of it, for the caller's own bounds
// to refuse.
int WholeNumber(const std::string& option, const std::string& text);

// A heating rate in K/min, as the calculator's field, or with its unit:
// "2" and "2K/min" -> 2/60 K/s, "1K/s" -> 1 K/s. Blanks before the unit are
// allowed. Returned in K/s.
double HeatingRateKPerS(const std::string& text);
// "1K/s,2K/s,4" -> {1, 2, 4/60}.
std::vector<double> HeatingRatesKPerS(const std::string& text);
// One rate per file in order, or none when `text` is empty (the files'
// headers give them); a count other than the files' is refused.
std::vector<double> HeatingRatesPerFile(const std::string& text, std::size_t files);

// "Ta:Tb" with Ta < Tb, in kelvin, or in degrees Celsius when `celsius`
// (then turned into kelvin as the curve is).
analysis::TemperatureRange RangeK(const std::string& text, bool celsius);

// "T1,T2,..." (fit --tm): the temperatures in kelvin, or in degrees Celsius
// when `celsius` (then turned into kelvin as the curve is).
std::vector<double> PeakTemperaturesK(const std::string& list, bool celsius);

// Reads "NAME=VALUE" and "NAME@PEAK=VALUE" items separated by commas into
// `out` (appending). A Japanese message for the first item it cannot read.
// Names are not checked here: that needs the model
// (analysis::fit::CheckFixedParameters).
std::optional<std::string> ReadFixedParameters(std::string_view text,
                                               std::vector<analysis::fit::FixedParameter>& out);

// The values of repeated --fix options, each "NAME=V" or "NAME@PEAK=V" items
// separated by commas, in order. A text that is not such an item is a usage
// error (WordedUsageError, exit code 2); the names are checked against the
// model later, by the fit.
std::vector<analysis::fit::FixedParameter> FixedParameters(const std::vector<std::string>& items);

// "Et,nu,Nt" (first order) or "Et,nu,Nt,b": b = 1 first order, b = 2 second
// order, other b general order. The values themselves are checked by the
// model (positive, b > 1 for general order).
analysis::TrapLevel TrapFromText(const std::string& text);

// A, mA, uA, nA, pA: the names UnitNamed (core/units.h) knows.
std::vector<std::string> UnitNames();
// The unit's symbol without its brackets: "[ μA ]" -> "μA".
std::string UnitSymbol(const UnitRow& unit);

}  // namespace tsc::cli
