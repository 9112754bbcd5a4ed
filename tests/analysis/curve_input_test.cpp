// SPDX-License-Identifier: GPL-3.0-or-later
// The curve checks name the first faulty point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/curve_input.h"

namespace tsc::analysis {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
using Kind = CurveFault::Kind;

TEST(CurveInput, FindCurveFaultNamesTheFirstFaultyPoint) {
  const struct {
    const char* name;
    std::vector<double> t, y;
    std::optional<Kind> kind;
    std::size_t index;
  } cases[] = {
      {"good", {300, 301, 302}, {1, 2, 3}, std::nullopt, 0},
      {"empty", {}, {}, std::nullopt, 0},
      {"lengths differ", {300, 301, 302}, {1, 2}, Kind::kLengthsDiffer, 0},
      {"NaN signal", {300, 301, 302}, {1, kNaN, 3}, Kind::kNotFinite, 1},
      {"infinite last temperature", {300, 301, HUGE_VAL}, {1, 2, 3}, Kind::kNotFinite, 2},
      {"0 K first", {0, 301, 302}, {1, 2, 3}, Kind::kTemperatureNotPositive, 0},
      {"negative later", {300, -1, 302}, {1, 2, 3}, Kind::kTemperatureNotPositive, 1},
      {"repeated", {300, 301, 301}, {1, 2, 3}, Kind::kNotIncreasing, 2},
      {"decreasing", {300, 302, 301}, {1, 2, 3}, Kind::kNotIncreasing, 2},
      // Read point by point: the earlier fault wins whatever its kind.
      {"disorder before NaN", {300, 299, kNaN}, {1, 2, 3}, Kind::kNotIncreasing, 1},
      {"NaN before disorder", {300, kNaN, 299}, {1, 2, 3}, Kind::kNotFinite, 1},
      // At one point, a NaN signal comes before its temperature's order.
      {"NaN at a backward step", {300, 299}, {1, kNaN}, Kind::kNotFinite, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<CurveFault> fault = FindCurveFault(c.t, c.y);
    ASSERT_EQ(fault.has_value(), c.kind.has_value());
    if (fault) {
      EXPECT_EQ(fault->kind, *c.kind);
      EXPECT_EQ(fault->index, c.index);
    }
  }
}

}  // namespace
}  // namespace tsc::analysis
