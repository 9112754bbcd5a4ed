// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/files/saved_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <nlohmann/json.hpp>

#include "analysis/files/curve_file.h"
#include "analysis/fit/background_models.h"
#include "analysis/fit/fit_settings.h"
#include "analysis/fit/peak_models.h"

namespace tsc::analysis {

namespace {

using nlohmann::json;

constexpr const char* kFormat = "tsc-analysis";
// The names of the models, backgrounds and losses are in their tables
// (fit/peak_models.h, fit/background_models.h, fit/fit_settings.h).

const json& Member(const json& object, const char* key) {
  static const json kNull;
  if (!object.is_object()) return kNull;
  const auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

std::string Text(const json& value) {
  return value.is_string() ? value.get<std::string>() : std::string();
}

double Number(const json& value) { return value.is_number() ? value.get<double>() : 0.0; }

std::optional<double> OptionalNumber(const json& value) {
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

// An integral number within int; anything else is absent.
std::optional<int> Integer(const json& value) {
  if (value.is_number_integer() || value.is_number_unsigned()) {
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
      return static_cast<int>(number);
    }
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
      return std::nullopt;
    return static_cast<int>(number);
  }
  if (!value.is_number_float()) return std::nullopt;
  const double d = value.get<double>();
  if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) ||
      std::trunc(d) != d)
    return std::nullopt;
  return static_cast<int>(d);
}

bool Flag(const json& value) { return value.is_boolean() && value.get<bool>(); }

std::vector<double> Numbers(const json& value) {
  std::vector<double> numbers;
  if (!value.is_array()) return numbers;
  numbers.reserve(value.size());
  for (const json& v : value) numbers.push_back(Number(v));
  return numbers;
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

SavedPeak ReadPeak(const json& object) {
  SavedPeak peak;
  for (const auto& [key, value] : kPeakKeys) peak.*value = OptionalNumber(Member(object, key));
  return peak;
}

SavedResults ReadResults(const json& object) {
  SavedResults results;
  results.status = Text(Member(object, "status"));
  for (const auto& [key, value] : kResultKeys) results.*value = OptionalNumber(Member(object, key));
  const json& peaks = Member(object, "peaks");
  if (peaks.is_array())
    for (const json& peak : peaks) results.peaks.push_back(ReadPeak(peak));
  return results;
}

// Null where there is no finite value, as JSON has no other way to say so.
json Optional(const std::optional<double>& value) {
  return value && std::isfinite(*value) ? json(*value) : json(nullptr);
}

json NumberArray(const std::vector<double>& values) {
  json array = json::array();
  for (double v : values) array.push_back(std::isfinite(v) ? json(v) : json(nullptr));
  return array;
}

// What no saved analysis holds, checked while parsing so that the document
// is never built: a file of 64 MiB of "[" took 14.5 s and 5 GB to be
// refused as not JSON, 3 million result peaks 1.5 GB to be accepted. The
// deepest value the window writes is a result peak's number (depth 4).
constexpr int kMaxDepth = 8;
// A curve's point lists: as many as a curve file of the largest size can
// hold ("0\t0\n" a point).
constexpr std::size_t kMaxCurveValues = kMaxCurveFileBytes / 4;
// Any other list or object: the peaks, their colours, the keys.
constexpr std::size_t kMaxOtherValues = 1000;

struct BeyondBounds {};

// Counts each container's values as the parser meets them and throws
// BeyondBounds at the first past its bound.
class BoundsCheck {
 public:
  bool operator()(int depth, json::parse_event_t event, json& parsed) {
    using Event = json::parse_event_t;
    switch (event) {
      case Event::object_start:
      case Event::array_start:
        if (depth >= kMaxDepth) throw BeyondBounds{};
        Count();
        open_.push_back({0, event == Event::array_start && IsCurvePoints(depth)});
        return true;
      case Event::object_end:
      case Event::array_end:
        if (!open_.empty()) open_.pop_back();
        return true;
      case Event::key:
        // Only the two levels that name a curve's points are kept.
        if (depth <= 2) {
          keys_.resize(3);
          keys_[static_cast<std::size_t>(depth)] =
              parsed.is_string() ? parsed.get<std::string>() : "";
        }
        return true;
      case Event::value:
        // A member of an object counts once, by its value, not its key.
        Count();
        return true;
    }
    return true;
  }

 private:
  struct Open {
    std::size_t values;
    bool curvePoints;  // "curve": {"temperaturesK": [...], "signal": [...]}
  };

  void Count() {
    if (open_.empty()) return;
    Open& top = open_.back();
    if (++top.values > (top.curvePoints ? kMaxCurveValues : kMaxOtherValues)) throw BeyondBounds{};
  }

  // An array that opens at `depth` as the value of a key at depth 2 under
  // "curve" at depth 1.
  bool IsCurvePoints(int depth) const {
    if (depth != 2 || keys_.size() < 3) return false;
    return keys_[1] == "curve" && (keys_[2] == "temperaturesK" || keys_[2] == "signal");
  }

  std::vector<Open> open_;
  std::vector<std::string> keys_;  // the key last met at each depth
};

}  // namespace

SavedAnalysisRead ReadSavedAnalysis(std::string_view text) {
  json document;
  try {
    document = json::parse(text.begin(), text.end(), BoundsCheck(), /*allow_exceptions=*/false);
  } catch (const BeyondBounds&) {
    return SavedAnalysisRefusal::kBeyondBounds;
  }
  if (document.is_discarded()) return SavedAnalysisRefusal::kNotJson;
  if (!document.is_object() || Text(Member(document, "format")) != kFormat)
    return SavedAnalysisRefusal::kNotAnAnalysis;

  SavedAnalysis saved;
  const json& curve = Member(document, "curve");
  saved.curveName = Text(Member(curve, "name"));
  saved.curvePath = Text(Member(curve, "path"));
  if (!saved.curvePath.empty()) {
    saved.curveSha256 = Text(Member(curve, "sha256"));
    saved.curveRecord = Integer(Member(curve, "record"));
    if (saved.curveRecord && *saved.curveRecord < 1) saved.curveRecord.reset();
  } else {
    saved.temperaturesK = Numbers(Member(curve, "temperaturesK"));
    saved.signal = Numbers(Member(curve, "signal"));
    if (curve.is_object() && curve.contains("heatingRateKPerMin"))
      saved.heatingRateKPerMin = Number(Member(curve, "heatingRateKPerMin"));
    const auto& temperatures = saved.temperaturesK;
    if (temperatures.size() < kMinCurvePoints) return SavedAnalysisRefusal::kCurveTooShort;
    if (saved.signal.size() != temperatures.size()) return SavedAnalysisRefusal::kCurveUneven;
    if (std::adjacent_find(temperatures.begin(), temperatures.end(), std::greater_equal<>()) !=
        temperatures.end())
      return SavedAnalysisRefusal::kCurveNotAscending;
  }

  saved.heatingRate = Text(Member(document, "heatingRate"));
  saved.rateInKPerS = Text(Member(document, "rateUnit")) == "K/s";
  saved.rangeLowK = Text(Member(document, "rangeLowK"));
  saved.rangeHighK = Text(Member(document, "rangeHighK"));
  saved.riseLowK = Text(Member(document, "riseLowK"));
  saved.riseHighK = Text(Member(document, "riseHighK"));
  saved.order =
      fit::PeakOrderOfSavedName(Text(Member(document, "order"))).value_or(fit::PeakOrder::kGeneral);
  saved.background = fit::BackgroundKindOfSavedName(Text(Member(document, "background")))
                         .value_or(fit::BackgroundKind::kNone);
  saved.invertSign = Flag(Member(document, "invertSign"));
  saved.logIntensity = Flag(Member(document, "logIntensity"));
  saved.constants = Text(Member(document, "constants"));
  saved.weighting = Text(Member(document, "weights")) == "poisson" ? fit::Weighting::kPoisson
                                                                   : fit::Weighting::kNone;
  saved.loss = fit::LossOfSavedName(Text(Member(document, "loss"))).value_or(fit::LossKind::kLinear);
  // A count beyond what a window offers is taken as the most it offers.
  saved.starts = std::clamp(Integer(Member(document, "starts")).value_or(1), 1, 50);
  saved.monteCarloReplicas =
      std::clamp(Integer(Member(document, "monteCarloReplicas")).value_or(0), 0, 10000);
  saved.areaMm2 = Text(Member(document, "areaMm2"));
  // Held parameters: each with a name, a peak from 1 and a finite value;
  // others are left out (the fit checks the rest against its model).
  const json& fixed = Member(document, "fixed");
  if (fixed.is_array()) {
    for (const json& item : fixed) {
      if (!item.is_object()) continue;
      const std::string name = Text(Member(item, "name"));
      const std::optional<int> peak = Integer(Member(item, "peak"));
      const json& value = Member(item, "value");
      if (name.empty() || !peak || *peak < 0 || !value.is_number()) continue;
      const double v = value.get<double>();
      if (!std::isfinite(v)) continue;
      saved.fixedParameters.push_back({name, *peak, v});
    }
  }
  saved.peakCount = Integer(Member(document, "peakCount"));
  saved.automaticPeaks = Flag(Member(document, "automaticPeaks"));
  saved.startPeaksK = Numbers(Member(document, "startPeaksK"));
  const json& colours = Member(document, "peakColours");
  if (colours.is_array())
    for (const json& v : colours) saved.peakColours.push_back(Integer(v).value_or(0));
  if (document.contains("results")) saved.results = ReadResults(Member(document, "results"));
  return saved;
}

std::string SavedAnalysisJson(const SavedAnalysis& saved) {
  json curve{{"name", saved.curveName}};
  if (!saved.curvePath.empty()) {
    curve["path"] = saved.curvePath;
    curve["sha256"] = saved.curveSha256;
    if (saved.curveRecord) curve["record"] = *saved.curveRecord;
  } else {
    // A run's curve has no file: its points go along.
    curve["temperaturesK"] = NumberArray(saved.temperaturesK);
    curve["signal"] = NumberArray(saved.signal);
    if (saved.heatingRateKPerMin) curve["heatingRateKPerMin"] = Optional(saved.heatingRateKPerMin);
  }
  json document{{"format", kFormat},
                {"version", 1},
                {"curve", curve},
                {"heatingRate", saved.heatingRate},
                {"rateUnit", saved.rateInKPerS ? "K/s" : "K/min"},
                {"rangeLowK", saved.rangeLowK},
                {"rangeHighK", saved.rangeHighK},
                {"riseLowK", saved.riseLowK},
                {"riseHighK", saved.riseHighK},
                {"order", fit::PeakModelFor(saved.order).savedName},
                {"background", fit::BackgroundModelFor(saved.background).savedName},
                {"invertSign", saved.invertSign},
                {"logIntensity", saved.logIntensity},
                {"automaticPeaks", saved.automaticPeaks},
                {"startPeaksK", NumberArray(saved.startPeaksK)},
                {"peakColours", saved.peakColours}};
  if (saved.peakCount) document["peakCount"] = *saved.peakCount;
  if (!saved.constants.empty()) document["constants"] = saved.constants;
  document["weights"] = saved.weighting == fit::Weighting::kPoisson ? "poisson" : "none";
  document["loss"] = fit::LossFor(saved.loss).savedName;
  document["starts"] = saved.starts;
  if (!saved.areaMm2.empty()) document["areaMm2"] = saved.areaMm2;
  if (saved.monteCarloReplicas > 0) document["monteCarloReplicas"] = saved.monteCarloReplicas;
  if (!saved.fixedParameters.empty()) {
    json fixed = json::array();
    for (const fit::FixedParameter& f : saved.fixedParameters)
      fixed.push_back({{"name", f.name}, {"peak", f.peak}, {"value", f.value}});
    document["fixed"] = fixed;
  }
  if (saved.results) {
    json peaks = json::array();
    for (const SavedPeak& savedPeak : saved.results->peaks) {
      json peak = json::object();
      for (const auto& [key, value] : kPeakKeys) peak[key] = Optional(savedPeak.*value);
      peaks.push_back(peak);
    }
    json results{{"status", saved.results->status}, {"peaks", peaks}};
    for (const auto& [key, value] : kResultKeys) results[key] = Optional((*saved.results).*value);
    document["results"] = results;
  }
  return document.dump(4, ' ', false, json::error_handler_t::replace) + '\n';
}

SavedStartPeaks StartPeaksWithin(const SavedAnalysis& saved,
                                 const std::vector<double>& curveTemperaturesK) {
  SavedStartPeaks kept;
  if (curveTemperaturesK.empty()) return kept;
  const double low = curveTemperaturesK.front();
  const double high = curveTemperaturesK.back();
  for (double t : saved.startPeaksK) {
    if (!std::isfinite(t) || t < low || t > high ||
        kept.temperaturesK.size() >= static_cast<std::size_t>(fit::kMaxPeaks))
      continue;
    const std::size_t i = kept.temperaturesK.size();
    kept.temperaturesK.push_back(t);
    kept.colours.push_back(i < saved.peakColours.size() ? saved.peakColours[i]
                                                        : static_cast<int>(i));
  }
  return kept;
}

}  // namespace tsc::analysis
