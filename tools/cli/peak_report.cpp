// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/peak_report.h"

#include "analysis/methods/chen_method.h"
#include "text/cli_texts.h"

namespace tsc::cli {

// Turns one peak's analysis into report rows, in the order a reader sees them. AnalysePeak
// measures the peak first, and ChenMethod then derives the energies from that result with the same
// rate and constants. Both outcomes are checked before the first row is added, so a refusal
// returns its message and leaves `report` as it was. Numbers that need extra input are optional
// and get a row only when present.
std::optional<std::string> AddPeakRows(std::span<const double> temperaturesK,
                                       std::span<const double> signal,
                                       const analysis::PeakOptions& options,
                                       const std::string& signalUnit, ResultReport& report) {
  const analysis::PeakCharacteristics peak = analysis::AnalysePeak(temperaturesK, signal, options);
  if (!peak.status.ok) return peak.status.message;
  // Chen's method works on the peak found above, so it must not run on a refused one. The rate is
  // passed on as an optional, because the energies can be had without it and only the frequency
  // factor needs it.
  const analysis::ChenResult chen =
      analysis::ChenMethod(peak, options.heatingRateKPerS, options.constants);
  if (!chen.status.ok) return chen.status.message;

  report.AddNumber("Tm", peak.peakTemperatureK, "K", text::kCliRowPeakTemperature);
  report.AddNumber("Im", peak.peakSignal, signalUnit, text::kCliRowPeakSignal);
  report.AddNumber("T1", peak.lowHalfTemperatureK, "K", text::kCliRowLowHalf);
  report.AddNumber("T2", peak.highHalfTemperatureK, "K", text::kCliRowHighHalf);
  report.AddNumber("tau", peak.tauK, "K", text::kCliRowTau);
  report.AddNumber("delta", peak.deltaK, "K", text::kCliRowDelta);
  report.AddNumber("omega", peak.omegaK, "K", text::kCliRowOmega);
  report.AddNumber("mu_g", peak.geometricFactor, "", text::kCliRowGeometricFactor);
  report.AddWord("order", analysis::OrderSuggestionKey(peak.order),
                 analysis::OrderSuggestionText(peak.order), text::kCliRowOrder);
  report.AddNumber("E_tau", chen.energyTauEv, "eV", text::kCliRowEnergyTau);
  report.AddNumber("E_delta", chen.energyDeltaEv, "eV", text::kCliRowEnergyDelta);
  report.AddNumber("E_omega", chen.energyOmegaEv, "eV", text::kCliRowEnergyOmega);
  report.AddNumber("E", chen.meanEnergyEv, "eV", text::kCliRowEnergyMean);
  // Empty without a heating rate; the row is then left out, not shown as zero.
  if (chen.frequencyFactorPerS) {
    report.AddNumber("s", *chen.frequencyFactorPerS, "1/s", text::kCliRowFrequencyFactor);
  }
  // The area is the signal summed over temperature, so its unit is the signal's times kelvin: "μA"
  // becomes "μA·K".
  report.AddNumber("area", peak.areaSignalK, signalUnit + "·K", text::kCliRowArea);
  // A TSC curve's charge and trap density: only asked for with --area.
  if (options.electrodeAreaMm2 && peak.chargeC && peak.trapDensityPerCm2) {
    // The condition above tests both optionals, so these dereferences always have a value, and the
    // two rows appear together or not at all.
    report.AddNumber("charge", *peak.chargeC, "C", text::kCliRowCharge);
    report.AddNumber("Nt", *peak.trapDensityPerCm2, "cm-2", text::kCliRowTrapDensity);
  }
  report.AddTableRow("range",
                     TableNumber(peak.rangeLowK) + " - " + TableNumber(peak.rangeHighK), "K",
                     text::kCliRowRange);
  report.AddTableRow("points", std::to_string(peak.pointCount), "", text::kCliRowPoints);
  // The table shows the range as one joined text, while the JSON gets two plain numbers, low end
  // first, that a program can use without splitting a string.
  report.json()["range_K"] = {peak.rangeLowK, peak.rangeHighK};
  report.json()["points"] = peak.pointCount;
  // Warnings do not refuse the peak: they are added beside a full set of rows, and the function
  // still returns no message.
  for (const std::string& warning : peak.warnings) report.AddWarning(warning);
  return std::nullopt;
}

}  // namespace tsc::cli
