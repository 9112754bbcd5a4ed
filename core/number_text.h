// SPDX-License-Identifier: GPL-3.0-or-later
// The one number-to-text rule: general format with 15 significant digits.
#pragma once

#include <string>

namespace tsc {

std::string NumberText(double value, char decimalSeparator = '.');

}  // namespace tsc
