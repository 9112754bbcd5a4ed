// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/background_models.h"

#include "analysis/common/table_lookup.h"
#include "text/fit_texts.h"

namespace tsc::analysis::fit {

namespace {

// Keeps the supported backgrounds in a single table and looks rows up by kind, command-line name
// or saved name. Each row holds a maker with one shared signature, so a plain function pointer can
// build any background's term; a maker ignores the arguments its formula does not need. Having no
// background gives a null term rather than a zero-valued one, so callers must test the pointer
// before using it.
std::unique_ptr<CurveTerm> MakeNone(double, double, double) { return nullptr; }
std::unique_ptr<CurveTerm> MakeLinear(double firstK, double, double) {
  return std::make_unique<TermOf<LinearBackground>>(LinearBackground{firstK});
}
std::unique_ptr<CurveTerm> MakeExponential(double, double lastK, double) {
  return std::make_unique<TermOf<ExponentialBackground>>(ExponentialBackground{lastK});
}
std::unique_ptr<CurveTerm> MakeBlackbody(double, double lastK, double boltzmannEvPerK) {
  return std::make_unique<TermOf<BlackbodyBackground>>(BlackbodyBackground{lastK, boltzmannEvPerK});
}

// Built on the first call and then kept for the program's life, so references and row pointers
// taken from it stay valid. The first row must remain the one for no background, since
// BackgroundModelFor falls back to it.
const std::vector<BackgroundModel>& Table() {
  static const std::vector<BackgroundModel> table = [] {
    std::vector<BackgroundModel> rows;
    rows.push_back({BackgroundKind::kNone, "none", "none", text::kFitBackgroundNone, {}, &MakeNone});
    rows.push_back({BackgroundKind::kLinear, "linear", "linear", text::kFitBackgroundLinear,
                    {text::kFitParamOffset, text::kFitParamSlope}, &MakeLinear});
    // The two names differ here, "exp" and "exponential", so a name must go through the lookup for
    // its own source. Parameter names follow the order of p[0], p[1], p[2] in Prepare.
    rows.push_back({BackgroundKind::kExponential, "exp", "exponential",
                    text::kFitBackgroundExponential,
                    {text::kFitParamOffset, text::kFitParamExpHeight, text::kFitParamExpScale},
                    &MakeExponential});
    rows.push_back({BackgroundKind::kBlackbody, "blackbody", "blackbody",
                    text::kFitBackgroundBlackbody,
                    {text::kFitParamOffset, text::kFitParamExpHeight, text::kFitParamBlackbodyEnergy},
                    &MakeBlackbody});
    return rows;
  }();
  return table;
}

}  // namespace

const BackgroundModel& BackgroundModelFor(BackgroundKind kind) {
  for (const BackgroundModel& row : Table()) {
    if (row.kind == kind) return row;
  }
  return Table().front();
}

const std::vector<BackgroundModel>& BackgroundModels() { return Table(); }

std::optional<BackgroundKind> BackgroundKindOfCliName(std::string_view name) {
  const BackgroundModel* row = RowNamed(Table(), name, &BackgroundModel::cliName);
  return row ? std::optional(row->kind) : std::nullopt;
}

std::optional<BackgroundKind> BackgroundKindOfSavedName(std::string_view name) {
  const BackgroundModel* row = RowNamed(Table(), name, &BackgroundModel::savedName);
  return row ? std::optional(row->kind) : std::nullopt;
}

}  // namespace tsc::analysis::fit
