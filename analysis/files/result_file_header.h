// SPDX-License-Identifier: GPL-3.0-or-later
// The header lines of the calculator's own result file that a measured
// curve takes over: the file's title, the heating rate and the current
// unit. Each line may come in code page 932 (a saved result file) or UTF-8
// (tsc-cli's standard output kept in a file), trailing blanks removed.
#pragma once

#include <optional>
#include <string_view>

#include "core/units.h"

namespace tsc::analysis {

// "%入力したパラメータ": the first line of a result file.
bool IsResultFileTitle(std::string_view line);

// "%　・昇温率 β = 2 [ K/min ]" -> 2 (K/min). The number may use "." or ","
// as the calculator's locale wrote it. Nothing for other lines or a rate
// that is not a positive finite number, or one so small that it is 0 in K/s.
std::optional<double> ResultFileHeatingRateKPerMin(std::string_view line);

// The rate's text of a heating-rate line as it stands, usable or not ("0"
// from "%　・昇温率 β = 0 [ K/min ]"); nothing for other lines.
std::optional<std::string_view> ResultFileHeatingRateText(std::string_view line);

// "%温度 [K]   放出電流Itsc[ μA ]" -> the μA row of the unit table.
// Nothing for other lines or an unknown unit.
std::optional<UnitRow> ResultFileCurrentUnit(std::string_view line);

}  // namespace tsc::analysis
