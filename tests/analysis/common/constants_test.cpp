// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/common/constants.h"

#include <gtest/gtest.h>

#include "core/read_parameters.h"

namespace tsc::analysis {
namespace {

// The value is a quotient, 1.380649e-23 / 1.602176634e-19, and the tolerance of 1e-14 is one unit
// in the last digit written here.
TEST(Constants, BoltzmannInElectronvoltsIsTheCodataValue) {
  EXPECT_NEAR(kCodata2018.BoltzmannEvPerK(), 8.617333262e-5, 1e-14);
}

TEST(Constants, ClassicSetIsTheCalculatorsOwn) {
  EXPECT_EQ(kClassicConstants.boltzmannJPerK, tsc::kBoltzmann);
  EXPECT_EQ(kClassicConstants.joulePerElectronVolt, tsc::kJoulePerElectronVolt);
  // The core constant carries the opposite sign to the set's charge, so it is negated before the
  // exact comparison.
  EXPECT_EQ(kClassicConstants.elementaryChargeC, -tsc::kElectronCharge);
}

TEST(Constants, NamedSets) {
  ASSERT_TRUE(ConstantsNamed("classic").has_value());
  EXPECT_EQ(ConstantsNamed("classic")->boltzmannJPerK, 1.3804e-23);
  ASSERT_TRUE(ConstantsNamed("codata2018").has_value());
  EXPECT_EQ(ConstantsNamed("codata2018")->elementaryChargeC, 1.602176634e-19);
  // An unknown or empty name gives no value instead of falling back to one of the sets.
  EXPECT_FALSE(ConstantsNamed("CODATA").has_value());
  EXPECT_FALSE(ConstantsNamed("").has_value());
}

}  // namespace
}  // namespace tsc::analysis
