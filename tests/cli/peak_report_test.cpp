// SPDX-License-Identifier: GPL-3.0-or-later
// The rows tsc-cli peak and fit --chen share: a trap's TSC current gives its
// energy, and with the area and rate its own trap density back; a curve
// without a peak gives the reason and no rows at all.
#include "tools/cli/peak_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/kinetics/kinetics_model.h"

namespace tsc::cli {
namespace {

TEST(PeakRows, TscCurrentOfOneTrap) {
  const analysis::TrapLevel trap{analysis::PeakOrder::kFirst, 1.0, 1e12, 1, 1e10};
  std::vector<double> t;
  for (double k = 300; k <= 480; k += 0.5) t.push_back(k);
  const std::vector<double> current =
      analysis::TscCurrentCurveA({&trap, 1}, {300, 1.0}, 1.0, t, analysis::kCodata2018);

  analysis::PeakOptions options;
  options.heatingRateKPerS = 1.0;
  ResultReport bare;
  ASSERT_FALSE(AddPeakRows(t, current, options, "A", bare));
  std::vector<std::string> keys;
  for (const auto& item : bare.json().items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"Tm", "Im", "T1", "T2", "tau", "delta", "omega",
                                            "mu_g", "order", "E_tau", "E_delta", "E_omega", "E",
                                            "s", "area", "range_K", "points"}));
  EXPECT_NEAR(bare.json()["E"].get<double>(), 1.0, 0.01);
  EXPECT_EQ(bare.json()["order"], "first");

  options.electrodeAreaMm2 = 1.0;
  ResultReport withArea;
  ASSERT_FALSE(AddPeakRows(t, current, options, "A", withArea));
  EXPECT_NEAR(withArea.json()["Nt"].get<double>() / 1e10, 1.0, 0.01);
  const std::string table = withArea.Text(false);
  EXPECT_NE(table.find("\nNt "), std::string::npos) << table;
  EXPECT_NE(table.find("\npoints "), std::string::npos) << table;
}

TEST(PeakRows, NoPeakGivesTheReasonAndNoRows) {
  const std::vector<double> t = {300, 301, 302, 303, 304, 305};
  const std::vector<double> flat(t.size(), 0.0);
  ResultReport report;
  const auto refusal = AddPeakRows(t, flat, {}, "", report);
  ASSERT_TRUE(refusal);
  EXPECT_FALSE(refusal->empty());
  EXPECT_EQ(report.Text(false), "");
  EXPECT_EQ(report.Text(true), "{}\n");
}

}  // namespace
}  // namespace tsc::cli
