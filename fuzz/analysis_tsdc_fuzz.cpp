// SPDX-License-Identifier: GPL-3.0-or-later
// The depolarization-current analysis on any curve file: the Bucci–Fieschi
// lines with a heating rate, range and tail taken from the input, the
// polarization temperature of the file's comments, and the compensation
// fit over whatever the analyses gave. None may crash, hang or hand back a
// result that is "ok" with values that are not finite.
//
// Input: a first line "RATE LOW HIGH TAIL" (numbers as strtod reads them;
// LOW or HIGH "-" for none; TAIL 0 line, 1 neglected), then the file's bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/files/curve_file.h"
#include "analysis/tsdc/bucci_fieschi.h"
#include "analysis/tsdc/compensation.h"
#include "analysis/tsdc/polarization_header.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

std::optional<double> Bound(const std::string& word) {
  if (word.empty() || word == "-") return std::nullopt;
  return std::strtod(word.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tsc::analysis;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = input.find('\n');
  if (lineEnd == std::string_view::npos) return 0;
  std::istringstream first{std::string(input.substr(0, lineEnd))};
  std::string rate, low, high, tail;
  first >> rate >> low >> high >> tail;
  const std::string_view file = input.substr(lineEnd + 1);

  if (auto tp = tsdc::PolarizationTemperature(file)) Require(std::isfinite(*tp));

  MeasuredCurve curve;
  try {
    curve = ParseCurve(file);
  } catch (const tsc::Exception&) {
    return 0;
  }
  tsdc::BucciOptions options;
  options.heatingRateKPerS = std::strtod(rate.c_str(), nullptr);
  options.rangeLowK = Bound(low);
  options.rangeHighK = Bound(high);
  options.tail = tail == "1" ? tsdc::TailKind::kNeglected : tsdc::TailKind::kFromLine;
  const tsdc::BucciResult r = tsdc::BucciFieschi(curve.temperaturesK, curve.signal, options);
  if (!r.status.ok) {
    Require(!r.status.message.empty());
    return 0;
  }
  Require(r.pointCount >= tsdc::kMinBucciPoints);
  Require(std::isfinite(r.arrhenius.energyEv) && r.arrhenius.energyEv > 0);
  Require(std::isfinite(r.arrhenius.log10Tau0) && std::isfinite(r.eyring.enthalpyEv));
  Require(r.rangeLowK <= r.rangeHighK);
  // Three copies of the line, each moved along the law, make a series.
  std::vector<tsdc::CompensationPoint> series;
  for (int i = 0; i < 3; ++i) {
    series.push_back({r.arrhenius.energyEv * (1 + 0.1 * i), r.arrhenius.log10Tau0 - i});
  }
  const tsdc::CompensationResult c = tsdc::FitCompensation(series, kCodata2018);
  if (c.status.ok) Require(c.follows.size() == series.size());
  return 0;
}
