// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/saved_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <nlohmann/json.hpp>

#include "analysis/curve_file.h"

namespace tsc::analysis {

namespace {

using nlohmann::json;

// Written by SavedAnalysisJson and demanded by ReadSavedAnalysis; a change here makes files saved
// before it unreadable.
constexpr const char* kFormat = "tsc-analysis";
// In the order of fit::PeakOrder and fit::BackgroundKind.
constexpr std::array<const char*, 7> kOrderNames = {"first", "second", "general", "otor",
                                                    "mixed", "gauss",  "expdist"};
constexpr std::array<const char*, 3> kBackgroundNames = {"none", "linear", "exponential"};

// A missing key, or a parent that is no object, gives a shared null, so lookups can be chained
// without checks. The result refers into object, which must outlive it.
const json& Member(const json& object, const char* key) {
  static const json kNull;
  if (!object.is_object()) return kNull;
  const auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

std::string Text(const json& value) {
  return value.is_string() ? value.get<std::string>() : std::string();
}

// Anything but a number counts as 0; use OptionalNumber where absent and zero must stay apart.
double Number(const json& value) { return value.is_number() ? value.get<double>() : 0.0; }

std::optional<double> OptionalNumber(const json& value) {
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

// An integral number within int; anything else is absent.
std::optional<int> Integer(const json& value) {
  // Unsigned values take their own branch because a large one would wrap when read as int64: 2^64
  // - 1 would become -1 and pass the int range check.
  if (value.is_number_integer() || value.is_number_unsigned()) {
    if (value.is_number_unsigned()) {
      const auto n = value.get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
      return static_cast<int>(n);
    }
    const auto n = value.get<std::int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
      return std::nullopt;
    return static_cast<int>(n);
  }
  if (!value.is_number_float()) return std::nullopt;
  const double d = value.get<double>();
  // The range is tested before the cast, as casting a double outside int is undefined; the negated
  // form also turns NaN away. 3.0 gives 3, 3.5 gives nothing.
  if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) ||
      std::trunc(d) != d)
    return std::nullopt;
  return static_cast<int>(d);
}

// Only a JSON true counts; 1 or "true" reads as false.
bool Flag(const json& value) { return value.is_boolean() && value.get<bool>(); }

std::vector<double> Numbers(const json& value) {
  std::vector<double> numbers;
  if (!value.is_array()) return numbers;
  numbers.reserve(value.size());
  // An element that is no number becomes 0 rather than being skipped, so the later ones keep their
  // index and the length stays that of the file.
  for (const json& v : value) numbers.push_back(Number(v));
  return numbers;
}

template <std::size_t N>
int IndexOf(const std::array<const char*, N>& names, const std::string& name, int otherwise) {
  // The position in the array is the enumerator's value, so reordering names changes what existing
  // files mean.
  for (std::size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<int>(i);
  return otherwise;
}

// An enumerator out of range (a cast from elsewhere) is written as the nearest.
template <std::size_t N>
const char* NameOf(const std::array<const char*, N>& names, int index) {
  // With the seven order names, index 9 gives "expdist" and -1 gives "first".
  return names[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(N) - 1))];
}

// A fitted peak's keys in the file, each with the value it holds.
constexpr std::array<std::pair<const char*, std::optional<double> SavedPeak::*>, 14> kPeakKeys{{
    {"tmK", &SavedPeak::tmK},
    {"tmSigmaK", &SavedPeak::tmSigmaK},
    {"im", &SavedPeak::im},
    {"imSigma", &SavedPeak::imSigma},
    {"energyEv", &SavedPeak::energyEv},
    {"energySigmaEv", &SavedPeak::energySigmaEv},
    {"frequencyPerS", &SavedPeak::frequencyPerS},
    {"frequencySigmaPerS", &SavedPeak::frequencySigmaPerS},
    {"order", &SavedPeak::order},
    {"orderSigma", &SavedPeak::orderSigma},
    {"modelParameter", &SavedPeak::modelParameter},
    {"modelParameterSigma", &SavedPeak::modelParameterSigma},
    {"area", &SavedPeak::area},
    {"share", &SavedPeak::share},
}};

// The last fit's figures in the file.
constexpr std::array<std::pair<const char*, std::optional<double> SavedResults::*>, 3> kResultKeys{{
    {"fomPercent", &SavedResults::fomPercent},
    {"r2", &SavedResults::r2},
    {"reducedChi2", &SavedResults::reducedChi2},
}};

SavedPeak ReadPeak(const json& p) {
  SavedPeak peak;
  // kPeakKeys pairs each key with a pointer to its member, and the writer walks the same table, so
  // a figure added there is both read and saved.
  for (const auto& [key, value] : kPeakKeys) peak.*value = OptionalNumber(Member(p, key));
  return peak;
}

SavedResults ReadResults(const json& r) {
  SavedResults results;
  results.status = Text(Member(r, "status"));
  for (const auto& [key, value] : kResultKeys) results.*value = OptionalNumber(Member(r, key));
  const json& peaks = Member(r, "peaks");
  // An element that is no object still adds a peak, with all its figures absent, so the number of
  // peaks matches the file.
  if (peaks.is_array())
    for (const json& p : peaks) results.peaks.push_back(ReadPeak(p));
  return results;
}

// Null where there is no finite value, as JSON has no other way to say so.
json Optional(const std::optional<double>& value) {
  return value && std::isfinite(*value) ? json(*value) : json(nullptr);
}

json NumberArray(const std::vector<double>& values) {
  json array = json::array();
  // The null keeps the place of a value that is not finite; Numbers reads it back as 0.
  for (double v : values) array.push_back(std::isfinite(v) ? json(v) : json(nullptr));
  return array;
}

}  // namespace

SavedAnalysisRead ReadSavedAnalysis(std::string_view text) {
  // With exceptions off, malformed text gives a discarded value instead of a throw, so it has to
  // be tested before use.
  const json o = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (o.is_discarded()) return SavedAnalysisRefusal::kNotJson;
  if (!o.is_object() || Text(Member(o, "format")) != kFormat)
    return SavedAnalysisRefusal::kNotAnAnalysis;

  SavedAnalysis a;
  const json& c = Member(o, "curve");
  a.curveName = Text(Member(c, "name"));
  a.curvePath = Text(Member(c, "path"));
  // The path decides which form the curve has. When there is one, points in the file are ignored,
  // and the hash is passed on without being compared here.
  if (!a.curvePath.empty()) {
    a.curveSha256 = Text(Member(c, "sha256"));
  } else {
    a.temperaturesK = Numbers(Member(c, "temperaturesK"));
    a.signal = Numbers(Member(c, "signal"));
    // Presence of the key decides, not its type: a null there gives a rate of 0, while a missing
    // key leaves the rate absent.
    if (c.is_object() && c.contains("heatingRateKPerMin"))
      a.heatingRateKPerMin = Number(Member(c, "heatingRateKPerMin"));
    const auto& t = a.temperaturesK;
    if (t.size() < kMinCurvePoints) return SavedAnalysisRefusal::kCurveTooShort;
    if (a.signal.size() != t.size()) return SavedAnalysisRefusal::kCurveUneven;
    // Finds the first neighbours where the left is not below the right, so equal temperatures are
    // refused as well. A null inside the array also ends here: 100, null, 102 is read as 100, 0,
    // 102.
    if (std::adjacent_find(t.begin(), t.end(), std::greater_equal<>()) != t.end())
      return SavedAnalysisRefusal::kCurveNotAscending;
  }

  // These settings stay strings and are not parsed here. Text does not convert, so a JSON number
  // in their place is dropped.
  a.heatingRate = Text(Member(o, "heatingRate"));
  // A missing or unknown unit reads as K/min.
  a.rateInKPerS = Text(Member(o, "rateUnit")) == "K/s";
  a.rangeLowK = Text(Member(o, "rangeLowK"));
  a.rangeHighK = Text(Member(o, "rangeHighK"));
  a.riseLowK = Text(Member(o, "riseLowK"));
  a.riseHighK = Text(Member(o, "riseHighK"));
  // An unknown order name falls back to kGeneral, and an unknown background below to index 0,
  // "none", so neither makes the file unreadable.
  a.order = static_cast<fit::PeakOrder>(IndexOf(kOrderNames, Text(Member(o, "order")),
                                                static_cast<int>(fit::PeakOrder::kGeneral)));
  a.background = static_cast<fit::BackgroundKind>(
      IndexOf(kBackgroundNames, Text(Member(o, "background")), 0));
  a.invertSign = Flag(Member(o, "invertSign"));
  a.logIntensity = Flag(Member(o, "logIntensity"));
  a.peakCount = Integer(Member(o, "peakCount"));
  a.automaticPeaks = Flag(Member(o, "automaticPeaks"));
  a.startPeaksK = Numbers(Member(o, "startPeaksK"));
  const json& colours = Member(o, "peakColours");
  // An unusable colour becomes 0 instead of being left out, which would move the later colours
  // forward.
  if (colours.is_array())
    for (const json& v : colours) a.peakColours.push_back(Integer(v).value_or(0));
  // A results key holding null still gives a results object, an empty one; without the key there
  // is none.
  if (o.contains("results")) a.results = ReadResults(Member(o, "results"));
  return a;
}

std::string SavedAnalysisJson(const SavedAnalysis& a) {
  // Nested braces become a JSON object when each element is a pair led by a string; an entry of
  // another shape would turn the whole into an array.
  json curve{{"name", a.curveName}};
  // Same split as in ReadSavedAnalysis: a path with its hash, or the points themselves, never
  // both.
  if (!a.curvePath.empty()) {
    curve["path"] = a.curvePath;
    curve["sha256"] = a.curveSha256;
  } else {
    // A run's curve has no file: its points go along.
    curve["temperaturesK"] = NumberArray(a.temperaturesK);
    curve["signal"] = NumberArray(a.signal);
    if (a.heatingRateKPerMin) curve["heatingRateKPerMin"] = Optional(a.heatingRateKPerMin);
  }
  json o{{"format", kFormat},
         {"version", 1},
         {"curve", curve},
         {"heatingRate", a.heatingRate},
         {"rateUnit", a.rateInKPerS ? "K/s" : "K/min"},
         {"rangeLowK", a.rangeLowK},
         {"rangeHighK", a.rangeHighK},
         {"riseLowK", a.riseLowK},
         {"riseHighK", a.riseHighK},
         {"order", NameOf(kOrderNames, static_cast<int>(a.order))},
         {"background", NameOf(kBackgroundNames, static_cast<int>(a.background))},
         {"invertSign", a.invertSign},
         {"logIntensity", a.logIntensity},
         {"automaticPeaks", a.automaticPeaks},
         {"startPeaksK", NumberArray(a.startPeaksK)},
         {"peakColours", a.peakColours}};
  // Written only when set, so that an absent count is absent again after reading.
  if (a.peakCount) o["peakCount"] = *a.peakCount;
  if (a.results) {
    json peaks = json::array();
    for (const SavedPeak& p : a.results->peaks) {
      json peak = json::object();
      // All the keys are written, with null for a missing figure, which OptionalNumber turns back
      // into an absent one.
      for (const auto& [key, value] : kPeakKeys) peak[key] = Optional(p.*value);
      peaks.push_back(peak);
    }
    json results{{"status", a.results->status}, {"peaks", peaks}};
    for (const auto& [key, value] : kResultKeys) results[key] = Optional((*a.results).*value);
    o["results"] = results;
  }
  // Indented by four, with non-ASCII text left as UTF-8. Invalid UTF-8, possible in a name or
  // path, is replaced; the default handler would throw and nothing would be saved.
  return o.dump(4, ' ', false, json::error_handler_t::replace) + '\n';
}

SavedStartPeaks StartPeaksWithin(const SavedAnalysis& a,
                                 const std::vector<double>& curveTemperaturesK) {
  SavedStartPeaks kept;
  if (curveTemperaturesK.empty()) return kept;
  // The ends are the lowest and highest temperatures only if the curve ascends, which the caller
  // must ensure.
  const double low = curveTemperaturesK.front();
  const double high = curveTemperaturesK.back();
  for (double t : a.startPeaksK) {
    // NaN would pass both range comparisons, hence the separate test. Peaks past kMaxPeaks are
    // dropped in list order, not by size.
    if (!std::isfinite(t) || t < low || t > high ||
        kept.temperaturesK.size() >= static_cast<std::size_t>(fit::kMaxPeaks))
      continue;
    const std::size_t i = kept.temperaturesK.size();
    kept.temperaturesK.push_back(t);
    // A peak beyond the end of the colour list gets its own position: with two colours, the third
    // kept peak gets 2.
    kept.colours.push_back(i < a.peakColours.size() ? a.peakColours[i] : static_cast<int>(i));
  }
  return kept;
}

}  // namespace tsc::analysis
