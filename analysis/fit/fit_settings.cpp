// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/fit_settings.h"

#include "analysis/common/table_lookup.h"
#include "text/fit_option_texts.h"

namespace tsc::analysis::fit {

// Holds the one table of loss functions and the lookups into it by kind, command-line name and
// saved name. The table is built on the first call and lives until the program ends, so references
// to its rows stay valid.
const std::vector<LossRow>& Losses() {
  static const std::vector<LossRow> table = {
      {LossKind::kLinear, "linear", "linear", text::kFitLossLinear, text::kLossLinearChoice, 0.0},
      {LossKind::kHuber, "huber", "huber", text::kFitLossHuber, text::kLossHuberChoice,
       kHuberScaleSigmas},
      {LossKind::kCauchy, "cauchy", "cauchy", text::kFitLossCauchy, text::kLossCauchyChoice,
       kCauchyScaleSigmas},
      {LossKind::kAbsolute, "absolute", "absolute", text::kFitLossAbsolute,
       text::kLossAbsoluteChoice, kAbsoluteScaleSigmas},
  };
  return table;
}

const LossRow& LossFor(LossKind kind) {
  for (const LossRow& row : Losses()) {
    if (row.kind == kind) return row;
  }
  // A kind without a row falls back to the first one, least squares, so that row must stay at the
  // front.
  return Losses().front();
}

std::optional<LossKind> LossOfCliName(std::string_view name) {
  // The member pointer picks the column to search; the saved names have their own column and
  // lookup.
  const LossRow* row = RowNamed(Losses(), name, &LossRow::cliName);
  return row ? std::optional(row->kind) : std::nullopt;
}

std::optional<LossKind> LossOfSavedName(std::string_view name) {
  const LossRow* row = RowNamed(Losses(), name, &LossRow::savedName);
  return row ? std::optional(row->kind) : std::nullopt;
}

}  // namespace tsc::analysis::fit
