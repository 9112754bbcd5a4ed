// SPDX-License-Identifier: GPL-3.0-or-later
// The row of a table (models, backgrounds, losses) whose name, in one of its
// name columns, is the one given.
#pragma once

#include <string_view>
#include <vector>

namespace tsc::analysis {

// Null when no row has that name.
template <typename Row>
const Row* RowNamed(const std::vector<Row>& rows, std::string_view name,
                    const char* Row::*column) {
  for (const Row& row : rows) {
    if (name == row.*column) return &row;
  }
  return nullptr;
}

}  // namespace tsc::analysis
