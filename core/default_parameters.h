// SPDX-License-Identifier: GPL-3.0-or-later
// The default parameter set, as the texts set into Edit1..Edit7.
#pragma once

#include <array>

namespace tsc {

inline constexpr std::array<const char*, 7> kDefaultParameterTexts = {
    "0.8", "1e8", "10e12", "200", "400", "2", "1"};
inline constexpr char kDefaultIntegStepText[] = "0.05";
inline constexpr char kDefaultTempStepText[] = "1";

}  // namespace tsc
