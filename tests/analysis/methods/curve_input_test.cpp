// SPDX-License-Identifier: GPL-3.0-or-later
// The curve checks name the first faulty point; the points within a range
// are those between its ends, ends included, and none for a NaN end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/methods/curve_input.h"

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
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const std::optional<CurveFault> fault = FindCurveFault(testCase.t, testCase.y);
    ASSERT_EQ(fault.has_value(), testCase.kind.has_value());
    if (fault) {
      EXPECT_EQ(fault->kind, *testCase.kind);
      EXPECT_EQ(fault->index, testCase.index);
    }
  }
}

TEST(CurveInput, PointsWithinTakesTheEndsAndNothingForANaNEnd) {
  const std::vector<double> t = {300, 310, 320, 330, 340};
  const struct {
    const char* name;
    std::optional<TemperatureRange> range;
    std::size_t first, last;
  } cases[] = {
      {"no range", std::nullopt, 0, 5},
      {"ends on points", TemperatureRange{310, 330}, 1, 4},
      {"ends between points", TemperatureRange{305, 335}, 1, 4},
      {"beyond both ends", TemperatureRange{100, 900}, 0, 5},
      {"open below", TemperatureRange{-HUGE_VAL, 320}, 0, 3},
      {"open above", TemperatureRange{320, HUGE_VAL}, 2, 5},
      {"above the curve", TemperatureRange{400, 500}, 5, 5},
      {"between two points", TemperatureRange{311, 319}, 2, 2},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const IndexSpan within = PointsWithin(t, testCase.range);
    EXPECT_EQ(within.first, testCase.first);
    EXPECT_EQ(within.last, testCase.last);
  }
  // Where no point lies the span is empty, wherever it starts.
  const struct {
    const char* name;
    TemperatureRange range;
  } empty[] = {
      {"inverted", {330, 310}},
      {"NaN low end", {kNaN, 330}},
      {"NaN high end", {310, kNaN}},
      {"NaN low end, open above", {kNaN, HUGE_VAL}},
      {"NaN high end, open below", {-HUGE_VAL, kNaN}},
      {"both NaN", {kNaN, kNaN}},
  };
  for (const auto& testCase : empty) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(PointsWithin(t, testCase.range).Size(), 0u);
  }
}

}  // namespace
}  // namespace tsc::analysis
