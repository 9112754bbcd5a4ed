// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/peak_models.h"

#include "analysis/common/table_lookup.h"
#include "text/fit_texts.h"


namespace tsc::analysis::fit {

namespace {

// These three templates turn a functor type into plain function pointers, so that models of
// different types fit in one table. The Boltzmann constant is passed on each call, not stored in
// the row.
template <typename Functor>
std::unique_ptr<CurveTerm> Make(double boltzmannEvPerK) {
  return std::make_unique<TermOf<Functor>>(Functor{boltzmannEvPerK});
}

template <typename Functor>
double AreaOf(const double* block, double boltzmannEvPerK) {
  return Functor{boltzmannEvPerK}.LogArea(block);
}

// The jets carry derivatives with respect to up to four block parameters through ln s.
template <typename Functor>
PeakJet FrequencyOf(const PeakJet* block, double heatingRateKPerS, double boltzmannEvPerK) {
  return Functor{boltzmannEvPerK}.LogFrequencyFactor(block, heatingRateKPerS);
}

// A row as the table writes it: the model's own parameter, if any, as its
// only parameter name; the functor's entries and Tm, Im and E are filled here.
template <typename Functor>
PeakModel Row(PeakModel row) {
  row.parameterNames.insert(row.parameterNames.begin(),
                            {text::kFitParamPeakTemperature, text::kFitParamPeakHeight,
                             text::kFitParamEnergy});
  row.makeTerm = &Make<Functor>;
  row.logArea = &AreaOf<Functor>;
  row.logFrequencyFactor = &FrequencyOf<Functor>;
  return row;
}

// R and α: a fraction that joins first order (0) to second order (1).
PeakModel Fraction(PeakModel row) {
  row.fourthLow = kModelParameterMargin;
  row.fourthHigh = 1.0 - kModelParameterMargin;
  row.fourthStart = 0.5;
  row.perturbLow = 0.05;
  row.perturbHigh = 0.95;
  row.global = true;
  return row;
}

// σE of a distribution of depths.
PeakModel DepthWidth(PeakModel row) {
  row.parameterNames = {text::kFitParamEnergyWidth};
  row.startOrder = 1.0;
  row.fourthKey = "E_width";
  row.column = text::kColumnEnergyWidth;
  row.fourthLow = kMinEnergyWidthEv;
  row.fourthHigh = kMaxEnergyWidthEv;
  row.fourthStart = 0.02;
  row.perturbLow = 0.005;
  row.perturbHigh = 0.1;
  return row;
}

// One row a model, in the order of PeakOrder. R and α start halfway between
// the orders they join (Tm, Im and E are read as for b = 1.5); σE starts
// small, a peak close to first order, and its lower bound keeps the depths'
// quadrature away from a zero width. The distributions of depths cost a
// quadrature per value, so the global fit, whose start fits alone would take
// long, does not take them.
const std::vector<PeakModel>& Table() {
  static const std::vector<PeakModel> table = {
      Row<FirstOrderPeak>({.order = PeakOrder::kFirst,
                           .cliName = "1",
                           .savedName = "first",
                           .name = text::kFitFirstOrder,
                           .choice = text::kOrderFirstChoice,
                           .fixedOrder = 1.0,
                           .startOrder = 1.0,
                           .global = true}),
      Row<SecondOrderPeak>({.order = PeakOrder::kSecond,
                            .cliName = "2",
                            .savedName = "second",
                            .name = text::kFitSecondOrder,
                            .choice = text::kOrderSecondChoice,
                            .fixedOrder = 2.0,
                            .startOrder = 2.0,
                            .global = true}),
      Row<GeneralOrderPeak>({.order = PeakOrder::kGeneral,
                             .cliName = "g",
                             .savedName = "general",
                             .name = text::kFitGeneralOrder,
                             .choice = text::kOrderGeneralChoice,
                             .parameterNames = {text::kFitParamOrder},
                             .startOrder = 1.2,
                             .fourthKey = "b",
                             .column = text::kColumnOrder,
                             .fourthIsOrder = true,
                             .fourthLow = kMinOrder,
                             .fourthHigh = kMaxOrder,
                             .fourthStart = 1.2,
                             .perturbLow = kMinOrder,
                             .perturbHigh = 2.2,
                             .global = true}),
      Row<OtorPeak>(Fraction({.order = PeakOrder::kOtor,
                              .cliName = "otor",
                              .savedName = "otor",
                              .name = text::kFitOtor,
                              .choice = text::kOrderOtorChoice,
                              .parameterNames = {text::kFitParamRetrappingRatio},
                              .startOrder = 1.5,
                              .fourthKey = "R",
                              .column = text::kColumnRatio})),
      Row<MixedOrderPeak>(Fraction({.order = PeakOrder::kMixedOrder,
                                    .cliName = "mixed",
                                    .savedName = "mixed",
                                    .name = text::kFitMixedOrder,
                                    .choice = text::kOrderMixedChoice,
                                    .parameterNames = {text::kFitParamMixedAlpha},
                                    .startOrder = 1.5,
                                    .fourthKey = "alpha",
                                    .column = text::kColumnAlpha})),
      Row<GaussianDepthsPeak>(DepthWidth({.order = PeakOrder::kGaussianDepths,
                                          .cliName = "gauss",
                                          .savedName = "gauss",
                                          .name = text::kFitGaussianDepths,
                                          .choice = text::kOrderGaussChoice})),
      Row<ExponentialDepthsPeak>(DepthWidth({.order = PeakOrder::kExponentialDepths,
                                             .cliName = "expdist",
                                             .savedName = "expdist",
                                             .name = text::kFitExponentialDepths,
                                             .choice = text::kOrderExpDistChoice})),
  };
  return table;
}

std::optional<PeakOrder> Named(std::string_view name, const char* PeakModel::*column) {
  const PeakModel* row = RowNamed(Table(), name, column);
  return row ? std::optional(row->order) : std::nullopt;
}

}  // namespace

const PeakModel& PeakModelFor(PeakOrder order) {
  for (const PeakModel& row : Table()) {
    if (row.order == order) return row;
  }
  // An order without a row falls back to first order instead of failing, so a new PeakOrder needs
  // its row in the table.
  return Table().front();
}

const std::vector<PeakModel>& PeakModels() { return Table(); }

std::optional<PeakOrder> PeakOrderOfCliName(std::string_view name) {
  return Named(name, &PeakModel::cliName);
}

std::optional<PeakOrder> PeakOrderOfSavedName(std::string_view name) {
  return Named(name, &PeakModel::savedName);
}

}  // namespace tsc::analysis::fit
