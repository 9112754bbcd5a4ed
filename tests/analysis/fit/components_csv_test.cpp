// SPDX-License-Identifier: GPL-3.0-or-later
// The fit's curves as CSV: the columns, the background only when fitted,
// and numbers that read back as the same doubles.
#include "analysis/fit/components_csv.h"

#include <gtest/gtest.h>

#include <string>

namespace tsc::analysis::fit {
namespace {

FitResult TwoPoints(BackgroundKind background) {
  FitResult result;
  result.background = background;
  result.curves.temperaturesK = {300.1, 1.0 / 3.0};
  result.curves.data = {1e-13, 2.0};
  result.curves.fit = {0.1, 2.5};
  result.curves.peaks = {{0.25, 1.5}, {-0.0, 1e300}};
  result.curves.background = {0.0, 7.0};
  result.curves.residual = {-0.2, 5e-324};
  return result;
}

TEST(ComponentsCsvTest, ColumnsAndShortestExactDigits) {
  struct Case {
    const char* name;
    BackgroundKind background;
    const char* expected;
  };
  const Case cases[] = {
      {"no background", BackgroundKind::kNone,
       "T_K,data,fit,peak1,peak2,residual\n"
       "300.1,1e-13,0.1,0.25,-0,-0.2\n"
       "0.3333333333333333,2,2.5,1.5,1e+300,5e-324\n"},
      {"linear background", BackgroundKind::kLinear,
       "T_K,data,fit,peak1,peak2,background,residual\n"
       "300.1,1e-13,0.1,0.25,-0,0,-0.2\n"
       "0.3333333333333333,2,2.5,1.5,1e+300,7,5e-324\n"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(ComponentsCsv(TwoPoints(testCase.background)), testCase.expected);
  }
}

// A fit stopped before its curves were filled leaves empty cells, not a
// read past the end.
TEST(ComponentsCsvTest, ShortColumnLeavesEmptyCells) {
  FitResult result = TwoPoints(BackgroundKind::kNone);
  result.curves.fit.resize(1);
  result.curves.residual.clear();
  EXPECT_EQ(ComponentsCsv(result),
            "T_K,data,fit,peak1,peak2,residual\n"
            "300.1,1e-13,0.1,0.25,-0,\n"
            "0.3333333333333333,2,,1.5,1e+300,\n");
}

}  // namespace
}  // namespace tsc::analysis::fit
