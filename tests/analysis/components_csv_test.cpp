// SPDX-License-Identifier: GPL-3.0-or-later
// The fit's curves as CSV: the columns, the background only when fitted,
// and numbers that read back as the same doubles.
#include "analysis/fit/components_csv.h"

#include <gtest/gtest.h>

#include <string>

namespace tsc::analysis::fit {
namespace {

FitResult TwoPoints(BackgroundKind background) {
  FitResult r;
  r.background = background;
  r.curves.temperaturesK = {300.1, 1.0 / 3.0};
  r.curves.data = {1e-13, 2.0};
  r.curves.fit = {0.1, 2.5};
  r.curves.peaks = {{0.25, 1.5}, {-0.0, 1e300}};
  r.curves.background = {0.0, 7.0};
  r.curves.residual = {-0.2, 5e-324};
  return r;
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComponentsCsv(TwoPoints(c.background)), c.expected);
  }
}

// A fit stopped before its curves were filled leaves empty cells, not a
// read past the end.
TEST(ComponentsCsvTest, ShortColumnLeavesEmptyCells) {
  FitResult r = TwoPoints(BackgroundKind::kNone);
  r.curves.fit.resize(1);
  r.curves.residual.clear();
  EXPECT_EQ(ComponentsCsv(r),
            "T_K,data,fit,peak1,peak2,residual\n"
            "300.1,1e-13,0.1,0.25,-0,\n"
            "0.3333333333333333,2,,1.5,1e+300,\n");
}

}  // namespace
}  // namespace tsc::analysis::fit
