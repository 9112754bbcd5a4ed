/*
 * Each function here ignores its arguments and returns a fixed result: a constant string, kUnclear
 * or a value-initialised PeakCharacteristics.
 */
#include "analysis/peak_characteristics.h"

namespace tsc::analysis {

const char* OrderSuggestionKey(OrderSuggestion) { return "unclear"; }
const char* OrderSuggestionText(OrderSuggestion) { return ""; }
OrderSuggestion SuggestOrder(double) { return OrderSuggestion::kUnclear; }
PeakCharacteristics AnalysePeak(std::span<const double>, std::span<const double>,
                                const PeakOptions&) {
  return {};
}

}  // namespace tsc::analysis
