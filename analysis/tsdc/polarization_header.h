// SPDX-License-Identifier: GPL-3.0-or-later
// The polarization temperature a curve file names in its comment lines:
// the first "%" or "#" line holding "Tp", then "=" or ":", then a number
// (in the file's temperature scale), e.g. "% 分極温度 Tp = 350 [ K ]" as
// tsc-cli model writes it, or "# Tp: 77.5".
#pragma once

#include <optional>
#include <string_view>

namespace tsc::analysis::tsdc {

// Nothing when no comment line names Tp with a finite number after it.
std::optional<double> PolarizationTemperature(std::string_view fileText);

}  // namespace tsc::analysis::tsdc
