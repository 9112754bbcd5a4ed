// SPDX-License-Identifier: GPL-3.0-or-later
// The display and data listings: line texts and the "%" rule.
#pragma once

#include <string>
#include <vector>

#include "core/run_state.h"

namespace tsc {

using Listing = std::vector<std::string>;

struct Listings {
  Listing display;  // shown to the user
  Listing data;     // saved; header and footer lines carry a leading "%"

  void Clear();
  // A header or footer line: "%" before it in the data listing unless empty.
  void AddCommentLine(const std::string& line);
  // A data line: the same in both.
  void AddDataLine(const std::string& line);
};

// The twelve header lines (display form).
std::vector<std::string> HeaderLines(const RunState& state, const std::string& unitText, char sep);
std::string DataLine(double temperature, double current, char sep);
// The three footer lines (display form).
std::vector<std::string> FooterLines(const RunState& state, const std::string& unitText, char sep);

}  // namespace tsc
