// SPDX-License-Identifier: GPL-3.0-or-later
// The reasons a converged fit is not to be trusted, and the status line
// that carries them.
#include "analysis/fit/fit_doubts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tsc::analysis::fit {
namespace {

// Starting point for the table below: each error is far under its value (E 1.0 ± 0.01, b 1.5 ±
// 0.05) and the fit has converged, so a case's expected doubts come from its own change alone. The
// two peaks are identical, so the number in a doubt can only come from the peak's position,
// counted from 1.
FitResult GoodFit() {
  FitResult result;
  result.status = FitStatus::kConverged;
  result.message = "収束しました";
  result.order = PeakOrder::kGeneral;
  result.fomPercent = 1.5;
  PeakFit peak;
  peak.tmK = 400;
  peak.tmSigmaK = 0.1;
  peak.im = 1;
  peak.imSigma = 0.01;
  peak.energyEv = 1.0;
  peak.energySigmaEv = 0.01;
  peak.order = 1.5;
  peak.orderFree = true;
  peak.orderSigma = 0.05;
  result.peaks = {peak, peak};
  return result;
}

TEST(FitDoubtsTest, EachFaultIsNamed) {
  const struct {
    const char* name;
    std::function<void(FitResult&)> change;
    std::vector<std::string> doubts;
  } cases[] = {
      {"good fit", [](FitResult&) {}, {}},
      {"poor FOM", [](FitResult& r) { r.fomPercent = 37.2; }, {"一致が悪い（FOM 37.2 %）"}},
      {"FOM just at the limit", [](FitResult& r) { r.fomPercent = kPoorFomPercent; }, {}},
      {"order on its bound", [](FitResult& r) { r.peaks[1].atBound = {"次数 b"}; },
       {"上下限に達したパラメータがある"}},
      {"vanished peak", [](FitResult& r) { r.peaks[0].vanished = true; }, {"消えたピークがある"}},
      {"E lost in its error", [](FitResult& r) { r.peaks[1].energySigmaEv = 99.0; },
       {"ピーク 2 の E が決まらない（誤差が値以上）"}},
      {"free b lost in its error", [](FitResult& r) { r.peaks[0].orderSigma = 2.0; },
       {"ピーク 1 の b が決まらない（誤差が値以上）"}},
      {"fixed b has no error to judge", [](FitResult& r) {
         // The error of 2.0 exceeds b = 1.5 exactly as in the case above; only the cleared flag
         // keeps the doubt away.
         r.peaks[0].orderFree = false;
         r.peaks[0].orderSigma = 2.0;
       }, {}},
      {"width of a distribution", [](FitResult& r) {
         // The model decides which name the doubt gives the parameter, here σE. Only the first
         // peak gets a width, 0.068 with an error of 18, and only peak 1 may be named.
         r.order = PeakOrder::kGaussianDepths;
         r.peaks[0].modelParameter = 0.068;
         r.peaks[0].modelParameterSigma = 18.0;
       }, {"ピーク 1 の σE が決まらない（誤差が値以上）"}},
      {"unresolved count chosen", [](FitResult& r) {
         r.peakCountTrials = {{1, 0, 0, true, false, {}}, {2, 0, 0, false, true, {}}};
       }, {"ピークが分離できていない"}},
      {"failed fit: its status says enough", [](FitResult& r) {
         // A FOM of 80 % would count as poor in a converged fit, since 37.2 % already does; the
         // failed status must silence it.
         r.status = FitStatus::kFailed;
         r.fomPercent = 80;
       }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, because the change edits it in place and would otherwise leak into
    // the next one.
    FitResult result = GoodFit();
    c.change(result);
    // Whole lists are compared, so an extra doubt or another order fails too.
    EXPECT_EQ(FitDoubts(result), c.doubts);
  }
}

TEST(FitDoubtsTest, GlobalFitWorstCurveAndSharedBounds) {
  GlobalFitResult result;
  result.status = FitStatus::kConverged;
  result.message = "収束しました";
  GlobalPeak peak;
  peak.energyEv = 0.758;
  peak.energySigmaEv = 0.01;
  peak.log10Frequency = 8;
  peak.log10FrequencySigma = 0.1;
  peak.orderFree = true;
  peak.order = 2.5;
  peak.orderSigma = 0.01;
  peak.atBound = {"次数 b"};
  result.peaks = {peak};
  result.curves.resize(2);
  result.curves[0].fomPercent = 3;
  // The doubt must quote this curve's 59 %, not the first curve's 3 % or their mean of 31 %.
  result.curves[1].fomPercent = 59;
  EXPECT_EQ(GlobalFitDoubts(result),
            (std::vector<std::string>{"一致が悪い（FOM 59 %）", "上下限に達したパラメータがある"}));
  // With the bound cleared and the worst FOM down to 4 %, both causes are gone and nothing else
  // may remain.
  result.peaks[0].atBound.clear();
  result.curves[1].fomPercent = 4;
  EXPECT_TRUE(GlobalFitDoubts(result).empty());
}

TEST(FitDoubtsTest, StatusCarriesTheReasons) {
  EXPECT_EQ(StatusWithDoubts("収束しました", {}), "収束しました");
  EXPECT_EQ(StatusWithDoubts("収束しました", {"a", "b"}), "収束しました（要注意：a、b）");
  EXPECT_EQ(ShortStatusWithDoubts("収束しました", {"a"}), "収束しました（要注意：a）");
  // The short form spells out the first reason and counts the others, 3 − 1 = 2; with a single
  // reason it adds no count.
  EXPECT_EQ(ShortStatusWithDoubts("収束しました", {"a", "b", "c"}),
            "収束しました（要注意：a ほか 2 件）");
}

}  // namespace
}  // namespace tsc::analysis::fit
