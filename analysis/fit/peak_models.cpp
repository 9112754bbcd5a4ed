// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/peak_models.h"

#include "text/fit_texts.h"

#include <tuple>

namespace tsc::analysis::fit {

namespace {

template <typename Functor>
std::unique_ptr<CurveTerm> Make(double boltzmannEvPerK) {
  return std::make_unique<TermOf<Functor>>(Functor{boltzmannEvPerK});
}

template <typename Functor>
double AreaOf(const double* block, double boltzmannEvPerK) {
  return Functor{boltzmannEvPerK}.LogArea(block);
}

template <typename Functor>
PeakJet FrequencyOf(const PeakJet* block, double heatingRateKPerS, double boltzmannEvPerK) {
  return Functor{boltzmannEvPerK}.LogFrequencyFactor(block, heatingRateKPerS);
}

template <typename Functor>
PeakModel Row(PeakOrder order, const char* name, const char* fourthName,
              std::optional<double> fixedOrder, double startOrder) {
  PeakModel row{order,
                name,
                {text::kFitParamPeakTemperature, text::kFitParamPeakHeight, text::kFitParamEnergy},
                fixedOrder,
                startOrder,
                &Make<Functor>,
                &AreaOf<Functor>,
                &FrequencyOf<Functor>};
  if (fourthName) row.parameterNames.push_back(fourthName);
  return row;
}

const std::vector<PeakModel>& Table() {
  static const std::vector<PeakModel> table = [] {
    std::vector<PeakModel> rows;
    rows.push_back(Row<FirstOrderPeak>(PeakOrder::kFirst, text::kFitFirstOrder, nullptr, 1.0, 1.0));
    rows.push_back(
        Row<SecondOrderPeak>(PeakOrder::kSecond, text::kFitSecondOrder, nullptr, 2.0, 2.0));
    PeakModel general = Row<GeneralOrderPeak>(PeakOrder::kGeneral, text::kFitGeneralOrder,
                                              text::kFitParamOrder, std::nullopt, 1.2);
    general.fourthIsOrder = true;
    general.fourthLow = kMinOrder;
    general.fourthHigh = kMaxOrder;
    general.fourthStart = 1.2;
    general.perturbLow = kMinOrder;
    general.perturbHigh = 2.2;
    rows.push_back(general);
    // R and α start halfway between the orders they join; the start
    // values of Tm, Im and E are read as for b = 1.5.
    for (auto [model, name, parameter, make] :
         {std::tuple{PeakOrder::kOtor, text::kFitOtor, text::kFitParamRetrappingRatio,
                     &Row<OtorPeak>},
          std::tuple{PeakOrder::kMixedOrder, text::kFitMixedOrder, text::kFitParamMixedAlpha,
                     &Row<MixedOrderPeak>}}) {
      PeakModel row = make(model, name, parameter, std::nullopt, 1.5);
      row.fourthKey = model == PeakOrder::kOtor ? "R" : "alpha";
      row.fourthLow = kModelParameterMargin;
      row.fourthHigh = 1.0 - kModelParameterMargin;
      row.fourthStart = 0.5;
      row.perturbLow = 0.05;
      row.perturbHigh = 0.95;
      rows.push_back(row);
    }
    // σE starts small, a peak close to first order; its lower bound keeps
    // the depths' quadrature away from a zero width.
    for (auto [model, name, make] :
         {std::tuple{PeakOrder::kGaussianDepths, text::kFitGaussianDepths, &Row<GaussianDepthsPeak>},
          std::tuple{PeakOrder::kExponentialDepths, text::kFitExponentialDepths,
                     &Row<ExponentialDepthsPeak>}}) {
      PeakModel row = make(model, name, text::kFitParamEnergyWidth, std::nullopt, 1.0);
      row.fourthKey = "E_width";
      row.fourthLow = kMinEnergyWidthEv;
      row.fourthHigh = kMaxEnergyWidthEv;
      row.fourthStart = 0.02;
      row.perturbLow = 0.005;
      row.perturbHigh = 0.1;
      rows.push_back(row);
    }
    return rows;
  }();
  return table;
}

}  // namespace

const PeakModel& PeakModelFor(PeakOrder order) {
  for (const PeakModel& row : Table()) {
    if (row.order == order) return row;
  }
  return Table().front();
}

}  // namespace tsc::analysis::fit
