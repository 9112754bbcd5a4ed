// SPDX-License-Identifier: GPL-3.0-or-later
// tsc-cli's unit names: each finds its own row, as typed and only so.
#include "core/units.h"

#include <gtest/gtest.h>

namespace tsc {
namespace {

TEST(UnitNamedTest, FindsEachRowByItsNameOnly) {
  for (const UnitRow& row : UnitTable()) {
    const auto found = UnitNamed(row.cliName);
    ASSERT_TRUE(found) << row.cliName;
    EXPECT_EQ(found->factor, row.factor);
    EXPECT_STREQ(found->caption, row.caption);
  }
  EXPECT_EQ(UnitNamed("uA")->factor, 1e6);
  for (const char* other : {"", "ua", "UA", "μA", "kA", " A", "A ", "mA\n"}) {
    EXPECT_FALSE(UnitNamed(other)) << other;
  }
}

}  // namespace
}  // namespace tsc
