// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit/peak_models.h"

#include "text/fit_texts.h"

namespace tsc::analysis::fit {

namespace {

template <typename Functor>
std::unique_ptr<CurveTerm> Make(double boltzmannEvPerK) {
  return std::make_unique<TermOf<Functor>>(Functor{boltzmannEvPerK});
}

const std::vector<PeakModel>& Table() {
  static const std::vector<PeakModel> table = [] {
    std::vector<PeakModel> rows;
    rows.push_back({PeakOrder::First, text::kFitFirstOrder,
                    {text::kFitParamPeakTemperature, text::kFitParamPeakHeight,
                     text::kFitParamEnergy},
                    1.0, 1.0, &Make<FirstOrderPeak>});
    rows.push_back({PeakOrder::Second, text::kFitSecondOrder,
                    {text::kFitParamPeakTemperature, text::kFitParamPeakHeight,
                     text::kFitParamEnergy},
                    2.0, 2.0, &Make<SecondOrderPeak>});
    rows.push_back({PeakOrder::General, text::kFitGeneralOrder,
                    {text::kFitParamPeakTemperature, text::kFitParamPeakHeight,
                     text::kFitParamEnergy, text::kFitParamOrder},
                    std::nullopt, 1.2, &Make<GeneralOrderPeak>});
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
