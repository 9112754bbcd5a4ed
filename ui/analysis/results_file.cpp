// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/results_file.h"

#include <cmath>

#include "analysis/fit/fit_doubts.h"
#include "analysis/fit/peak_models.h"
#include "analysis/common/value_text.h"
#include "text/analysis_ui_texts.h"
#include "text/analysis_window_texts.h"
#include "text/fit_texts.h"
#include "text/cp932.h"

namespace tsc::ui::analysis {

using tsc::analysis::ExactText;

namespace {

// Builds the results files of the deconvolution and of the heating-rate method as one string each.
// Both functions write the "%" lines through Comment, then the column names, then the rows, and
// pass the whole text through Finish. Everything before Finish is UTF-8, and numbers go through
// ExactText. A missing value becomes "-" in the conditions and an empty cell in a row, so the
// columns stay in place.
std::string ExactOrEmpty(std::optional<double> v) { return v ? ExactText(*v) : std::string(); }

std::string Comment(const char* label, const std::string& value) {
  return std::string("% ") + label + ": " + value + "\r\n";
}

// Called once, on the complete text. Text converted earlier and then appended would be converted a
// second time.
std::string Finish(const std::string& utf8) { return tsc::text::Utf8ToCp932(utf8); }

}  // namespace

std::string DeconvolutionResults(const ResultsHeader& header,
                                 const tsc::analysis::fit::FitResult& fit,
                                 const tsc::analysis::fit::MonteCarloResult* monteCarlo) {
  std::string out = Comment(text::kResultsFile, header.fileName.toStdString());
  out += Comment(text::kResultsRate, header.heatingRateKPerS
                                         ? ExactText(*header.heatingRateKPerS) + " K/s"
                                         : std::string("-"));
  out += Comment(text::kOrderLabel, header.order.toStdString());
  out += Comment(text::kBackgroundLabel, header.background.toStdString());
  // The status with its doubts, as the window shows it, and every warning:
  // a file handed on says what the window said.
  out += Comment(text::kResultsStatus,
                 tsc::analysis::fit::StatusWithDoubts(fit.message, tsc::analysis::fit::FitDoubts(fit)));
  for (const std::string& warning : fit.warnings)
    out += std::string("% ") + text::kFitWarningPrefix + warning + "\r\n";
  out += Comment("FOM", ExactText(fit.fomPercent) + " %");
  // Code page 932 has no "²": R2 and chi2, as tsc-cli's CSV names them.
  out += Comment("R2", ExactText(fit.r2));
  out += Comment("chi2_reduced", ExactText(fit.reducedChi2));
  out += Comment("AIC", ExactText(fit.aic));
  out += Comment("BIC", ExactText(fit.bic));
  out += Comment("n / p", std::to_string(fit.pointCount) + " / " + std::to_string(fit.parameterCount));
  // b, or the model's own parameter (R, alpha, E_width in eV) in its place.
  const std::string key = tsc::analysis::fit::PeakModelFor(fit.order).fourthKey;
  // The names must keep the order in which the cells are written below: fifteen values of the fit,
  // then four pairs of interval ends. The key stands in four names: the value, its sigma, and its
  // low and high ends.
  out += "peak,Tm_K,sigma_Tm_K,Im,sigma_Im,E_eV,sigma_E_eV,s_per_s,sigma_s_per_s," + key +
         ",sigma_" + key + ",area,share_percent,charge_C,Nt_per_cm2,Tm_low_K,Tm_high_K,E_low_eV,"
         "E_high_eV," + key + "_low," + key + "_high,s_low_per_s,s_high_per_s\r\n";
  // Intervals belong to peaks by index alone, so they are used only when both lists are equally
  // long. Otherwise every peak gets empty interval cells.
  const bool withIntervals = monteCarlo && monteCarlo->peaks.size() == fit.peaks.size();
  for (std::size_t i = 0; i < fit.peaks.size(); ++i) {
    const auto& peak = fit.peaks[i];
    // Peaks are numbered from 1, and the share is a fraction turned into percent: 0.25 is written
    // as 25. Whether the model has its own parameter decides both the value and its sigma, so the
    // two cells always speak of the same quantity.
    out += std::to_string(i + 1) + "," + ExactOrEmpty(peak.tmK) + "," +
           ExactOrEmpty(peak.tmSigmaK) + "," + ExactOrEmpty(peak.im) + "," +
           ExactOrEmpty(peak.imSigma) + "," + ExactOrEmpty(peak.energyEv) + "," +
           ExactOrEmpty(peak.energySigmaEv) + "," + ExactOrEmpty(peak.frequencyPerS) + "," +
           ExactOrEmpty(peak.frequencySigmaPerS) + "," +
           ExactOrEmpty(peak.modelParameter ? *peak.modelParameter : peak.order) + "," +
           ExactOrEmpty(peak.modelParameter ? peak.modelParameterSigma : peak.orderSigma) + "," +
           ExactOrEmpty(peak.area) + "," + ExactOrEmpty(100.0 * peak.share) + "," +
           ExactOrEmpty(peak.chargeC) + "," + ExactOrEmpty(peak.trapDensityPerCm2);
    // Writes the comma before each end, since the cells before it leave none behind. A missing
    // interval still writes its two commas, which keeps the later columns under their names.
    const auto ends = [&](const std::optional<tsc::analysis::fit::McInterval>& mc) {
      out += ',';
      if (mc) out += ExactText(mc->low);
      out += ',';
      if (mc) out += ExactText(mc->high);
    };
    const tsc::analysis::fit::PeakMonteCarlo none;
    const tsc::analysis::fit::PeakMonteCarlo& mc = withIntervals ? monteCarlo->peaks[i] : none;
    // The order of these four calls is that of the last eight column names.
    ends(mc.tmK);
    ends(mc.energyEv);
    ends(mc.order);
    ends(mc.frequencyPerS);
    out += "\r\n";
  }
  return Finish(out);
}

std::string HeatingRateResults(const std::vector<RateRow>& rows, std::optional<double> energyEv,
                               std::optional<double> energySigmaEv,
                               std::optional<double> frequencyPerS,
                               std::optional<double> frequencySigmaPerS,
                               const tsc::analysis::fit::GlobalFitResult* global) {
  std::string out = Comment(text::kResultsMethod, text::kTabHeatingRate);
  // An uncertainty is written only behind a value; without the value the line shows "-" even if a
  // sigma was given.
  out += Comment("E [eV]", energyEv ? ExactOrEmpty(energyEv) +
                                          (energySigmaEv ? " ± " + ExactOrEmpty(energySigmaEv) : "")
                                    : std::string("-"));
  out += Comment("s [1/s]",
                 frequencyPerS
                     ? ExactOrEmpty(frequencyPerS) +
                           (frequencySigmaPerS ? " ± " + ExactOrEmpty(frequencySigmaPerS) : "")
                     : std::string("-"));
  if (global) {
    namespace fit = tsc::analysis::fit;
    out += Comment(text::kResultsGlobal,
                   fit::StatusWithDoubts(global->message, fit::GlobalFitDoubts(*global)));
    for (const std::string& warning : global->warnings)
      out += std::string("% ") + text::kFitWarningPrefix + warning + "\r\n";
    out += Comment("AIC / BIC", ExactText(global->aic) + " / " + ExactText(global->bic));
    // Adds the uncertainty only where the fit gave one.
    const auto withError = [](double v, std::optional<double> e) {
      return ExactText(v) + (e ? " ± " + ExactText(*e) : std::string());
    };
    for (std::size_t p = 0; p < global->peaks.size(); ++p) {
      const fit::GlobalPeak& peak = global->peaks[p];
      std::string line = "E = " + withError(peak.energyEv, peak.energySigmaEv) +
                         " eV, s = " + withError(peak.frequencyPerS, peak.frequencySigmaPerS) +
                         " 1/s";
      // b is named only when the fit was free to vary it.
      if (peak.orderFree) line += ", b = " + withError(peak.order, peak.orderSigma);
      out += Comment((std::string(text::kResultsGlobalPeak) + " " + std::to_string(p + 1)).c_str(),
                     line);
    }
    for (const fit::GlobalCurveFit& curve : global->curves) {
      // The curve's peak temperatures go on one line with a blank between them, such as "390 455".
      std::string tms;
      for (const fit::GlobalCurvePeak& peak : curve.peaks)
        tms += (tms.empty() ? "" : " ") + ExactText(peak.tmK);
      out += Comment(("beta " + ExactText(curve.heatingRateKPerS) + " K/s").c_str(),
                     "Tm_K = " + tms + ", FOM = " + ExactText(curve.fomPercent) + " %");
    }
  }
  out += "file,beta_K_per_s,Tm_K,x_1000_per_Tm,y_ln_Tm2_per_beta\r\n";
  for (const RateRow& row : rows) {
    std::string x, y;
    // The plotted point needs both values; without either one x and y stay empty but the row is
    // still written. For Tm = 400 K and 2 K/s, x is 1000 / 400 = 2.5 and y is ln(160000 / 2) =
    // 11.29.
    if (row.peakTemperatureK && row.heatingRateKPerS) {
      x = ExactText(1000.0 / *row.peakTemperatureK);
      y = ExactText(
          std::log(*row.peakTemperatureK * *row.peakTemperatureK / *row.heatingRateKPerS));
    }
    out += row.fileName.toStdString() + "," + ExactOrEmpty(row.heatingRateKPerS) + "," +
           ExactOrEmpty(row.peakTemperatureK) + "," + x + "," + y + "\r\n";
  }
  return Finish(out);
}

}  // namespace tsc::ui::analysis
