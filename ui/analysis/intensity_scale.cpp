// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/intensity_scale.h"

#include <algorithm>
#include <cmath>

namespace tsc::ui::analysis {

namespace {

// Prefixes of 10^(3k), k from -8 (yocto) to 2 (mega).
constexpr const char* kPrefixes[] = {"y", "z", "a", "f", "p", "n", "μ", "m", "", "k", "M"};
constexpr int kLowestThousands = -8;

std::string Superscript(int exponent) {
  static const char* const digits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string text = exponent < 0 ? "⁻" : "";
  for (char c : std::to_string(std::abs(exponent))) text += digits[c - '0'];
  return text;
}

int Thousands(double magnitude) {
  // The 1e-12 keeps exact powers in their group when rounding leaves the quotient just below a
  // whole number. 3.2e-13 gives -12.49 / 3 = -4.16, so -5.
  return static_cast<int>(std::floor(std::log10(magnitude) / 3.0 + 1e-12));
}

}  // namespace

IntensityScale ScaleFor(double largestMagnitude, std::optional<double> amperesPerUnit) {
  const bool usable = std::isfinite(largestMagnitude) && largestMagnitude > 0;
  if (amperesPerUnit) {
    const double amperes = largestMagnitude * *amperesPerUnit;
    int k = usable && std::isfinite(amperes) && amperes > 0 ? Thousands(amperes) : 0;
    // The prefix table has 11 entries, so k must stay within -8 to 2 for the index to stay within
    // 0 to 10.
    k = std::clamp(k, kLowestThousands, kLowestThousands + 10);
    // For a curve in pA with a largest value of 0.32, k is -5 and the factor 1e-12 * 1e15 = 1000,
    // which shows 320 fA.
    return {*amperesPerUnit * std::pow(10.0, -3 * k),
            std::string(kPrefixes[k - kLowestThousands]) + "A"};
  }
  if (!usable) return {1.0, ""};
  // The limit keeps 10^(3k) within what a double holds.
  const int k = std::clamp(Thousands(largestMagnitude), -100, 100);
  if (k == 0) return {1.0, ""};
  return {std::pow(10.0, -3 * k), "×10" + Superscript(3 * k)};
}

}  // namespace tsc::ui::analysis
