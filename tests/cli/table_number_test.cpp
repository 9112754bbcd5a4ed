// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli's table numbers: six significant digits for a value, two for its
// error, and every error the fit gave; the cases are the window's
// (tests/analysis/common/value_error_cases.h), its rule beside this one.
#include <gtest/gtest.h>

#include <string>

#include "tests/analysis/common/value_error_cases.h"
#include "tools/cli/result_report.h"

namespace tsc::cli {
namespace {

TEST(TableNumberTest, ValueWithError) {
  for (const test::ErrorCase &c : test::kErrorCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TableValueErrorText(c.value, c.sigma), c.table);
  }
}

TEST(TableNumberTest, ValueAloneAndOffsets) {
  EXPECT_EQ(TableNumber(490.483), "490.483");
  EXPECT_EQ(TableNumber(8.0123449e10), "8.01234e+10");
  EXPECT_EQ(TableErrorText(0.000254), "0.00025");
  EXPECT_EQ(TableErrorText(3.5e7), "3.5e+07");
}

}  // namespace
}  // namespace tsc::cli
