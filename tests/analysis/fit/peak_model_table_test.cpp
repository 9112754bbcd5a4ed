// SPDX-License-Identifier: GPL-3.0-or-later
// The tables of models, backgrounds and losses every list is made from: their rows
// stand in the order of their enum, the names files and the command line
// know are kept, and each model's own parameter starts and moves inside its
// bounds.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "analysis/fit/background_models.h"
#include "analysis/fit/fit_settings.h"
#include "analysis/fit/peak_models.h"

namespace tsc::analysis::fit {
namespace {

struct Names {
  PeakOrder order;
  const char* cliName;
  const char* savedName;
  const char* fourthKey;  // nullptr: no fourth parameter
};

// What tsc-cli fit --order, saved analyses and --json already use: a
// change here breaks scripts and files written before.
constexpr Names kKnown[] = {
    {PeakOrder::kFirst, "1", "first", nullptr},
    {PeakOrder::kSecond, "2", "second", nullptr},
    {PeakOrder::kGeneral, "g", "general", "b"},
    {PeakOrder::kOtor, "otor", "otor", "R"},
    {PeakOrder::kMixedOrder, "mixed", "mixed", "alpha"},
    {PeakOrder::kGaussianDepths, "gauss", "gauss", "E_width"},
    {PeakOrder::kExponentialDepths, "expdist", "expdist", "E_width"},
};

TEST(PeakModelTable, KeepsTheNamesOfFilesAndOptions) {
  ASSERT_EQ(PeakModels().size(), std::size(kKnown));
  for (const Names& known : kKnown) {
    SCOPED_TRACE(known.cliName);
    const PeakModel& model = PeakModelFor(known.order);
    EXPECT_EQ(model.order, known.order);
    EXPECT_STREQ(model.cliName, known.cliName);
    EXPECT_STREQ(model.savedName, known.savedName);
    EXPECT_EQ(PeakOrderOfCliName(known.cliName), known.order);
    EXPECT_EQ(PeakOrderOfSavedName(known.savedName), known.order);
    EXPECT_EQ(model.fixedOrder.has_value(), known.fourthKey == nullptr);
    if (known.fourthKey) {
      EXPECT_STREQ(model.fourthKey, known.fourthKey);
    }
  }
}

TEST(PeakModelTable, UnknownNamesAreNotModels) {
  for (const char* name : {"", "G", "general ", "first", "3", "gaussian"})
    EXPECT_FALSE(PeakOrderOfCliName(name)) << name;
  for (const char* name : {"", "g", "1", "First", "fifth"})
    EXPECT_FALSE(PeakOrderOfSavedName(name)) << name;
}

TEST(PeakModelTable, RowsStandInTheOrderOfTheirModel) {
  std::set<std::string> cli, saved, choices;
  for (std::size_t i = 0; i < PeakModels().size(); ++i) {
    const PeakModel& model = PeakModels()[i];
    EXPECT_EQ(static_cast<std::size_t>(model.order), i);
    EXPECT_EQ(&PeakModelFor(model.order), &model);
    EXPECT_TRUE(cli.insert(model.cliName).second) << model.cliName;
    EXPECT_TRUE(saved.insert(model.savedName).second) << model.savedName;
    EXPECT_TRUE(choices.insert(model.choice).second) << model.choice;
  }
}

TEST(PeakModelTable, OwnParameterStartsAndMovesInsideItsBounds) {
  for (const PeakModel& model : PeakModels()) {
    SCOPED_TRACE(model.cliName);
    EXPECT_EQ(model.parameterNames.size(), model.fixedOrder ? 3u : 4u);
    if (model.fixedOrder) {
      EXPECT_FALSE(model.fourthIsOrder);
      continue;
    }
    EXPECT_LT(model.fourthLow, model.fourthStart);
    EXPECT_LT(model.fourthStart, model.fourthHigh);
    EXPECT_LE(model.fourthLow, model.perturbLow);
    EXPECT_LT(model.perturbLow, model.perturbHigh);
    EXPECT_LE(model.perturbHigh, model.fourthHigh);
    EXPECT_EQ(model.fourthIsOrder, std::string(model.fourthKey) == "b");
  }
}

struct BackgroundNames {
  BackgroundKind kind;
  const char* cliName;
  const char* savedName;
  std::size_t parameters;
};

constexpr BackgroundNames kKnownBackgrounds[] = {
    {BackgroundKind::kNone, "none", "none", 0},
    {BackgroundKind::kLinear, "linear", "linear", 2},
    {BackgroundKind::kExponential, "exp", "exponential", 3},
    {BackgroundKind::kBlackbody, "blackbody", "blackbody", 3},
};

TEST(BackgroundTable, KeepsTheNamesOfFilesAndOptionsInTheOrderOfTheKinds) {
  ASSERT_EQ(BackgroundModels().size(), std::size(kKnownBackgrounds));
  for (std::size_t i = 0; i < std::size(kKnownBackgrounds); ++i) {
    const BackgroundNames& known = kKnownBackgrounds[i];
    SCOPED_TRACE(known.cliName);
    const BackgroundModel& model = BackgroundModels()[i];
    EXPECT_EQ(model.kind, known.kind);
    EXPECT_EQ(&BackgroundModelFor(known.kind), &model);
    EXPECT_STREQ(model.cliName, known.cliName);
    EXPECT_STREQ(model.savedName, known.savedName);
    EXPECT_EQ(BackgroundKindOfCliName(known.cliName), known.kind);
    EXPECT_EQ(BackgroundKindOfSavedName(known.savedName), known.kind);
    EXPECT_EQ(model.parameterNames.size(), known.parameters);
  }
  // The CLI's short "exp" is not a saved name, nor the file's "exponential" an option.
  EXPECT_FALSE(BackgroundKindOfSavedName("exp"));
  EXPECT_FALSE(BackgroundKindOfCliName("exponential"));
  EXPECT_FALSE(BackgroundKindOfCliName(""));
}

struct LossNames {
  LossKind kind;
  const char* name;  // the same in --loss and in a saved analysis
  double defaultScaleSigmas;
};

constexpr LossNames kKnownLosses[] = {
    {LossKind::kLinear, "linear", 0.0},
    {LossKind::kHuber, "huber", 1.345},
    {LossKind::kCauchy, "cauchy", 2.385},
    {LossKind::kAbsolute, "absolute", 0.1},
};

TEST(LossTable, KeepsTheNamesAndDefaultScalesInTheOrderOfTheKinds) {
  ASSERT_EQ(Losses().size(), std::size(kKnownLosses));
  for (std::size_t i = 0; i < std::size(kKnownLosses); ++i) {
    const LossNames& known = kKnownLosses[i];
    SCOPED_TRACE(known.name);
    const LossRow& row = Losses()[i];
    EXPECT_EQ(row.kind, known.kind);
    EXPECT_EQ(&LossFor(known.kind), &row);
    EXPECT_EQ(LossOfCliName(known.name), known.kind);
    EXPECT_EQ(LossOfSavedName(known.name), known.kind);
    EXPECT_EQ(row.defaultScaleSigmas, known.defaultScaleSigmas);
  }
  for (const char* name : {"", "Huber", "l1", "huber:2"}) {
    EXPECT_FALSE(LossOfCliName(name)) << name;
    EXPECT_FALSE(LossOfSavedName(name)) << name;
  }
}

}  // namespace
}  // namespace tsc::analysis::fit
