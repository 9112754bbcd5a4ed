// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/files/instruments/xsyg_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/files/curve_file.h"
#include "analysis/files/instruments/xml_common.h"
#include "text/instrument_texts.h"

namespace tsc::analysis::files {
namespace {

// Parallel vectors: PairsOf adds to both or refuses, so they have equal length and an index names
// one point. Code that shortens one must shorten the other.
struct Series {
  std::vector<double> times;
  std::vector<double> values;
};

[[noreturn]] void Refuse(const std::string& message) { throw InstrumentFileError(message); }

std::string CurveElement(std::size_t ordinal) {
  return fmt::format(text::kXmlElementOrdinal, ordinal, "Curve");
}

// "t,v;t,v;...": a trailing ";" and blanks around the numbers are allowed.
Series PairsOf(std::string_view data, std::size_t record, const std::string& element) {
  Series series;
  const auto trimmed = [](std::string_view s) {
    while (!s.empty() && std::strchr(" \t\r\n", s.front())) s.remove_prefix(1);
    while (!s.empty() && std::strchr(" \t\r\n", s.back())) s.remove_suffix(1);
    return s;
  };
  std::size_t start = 0;
  // After the last pair start becomes data.size() + 1, which ends the loop. For "0,5;1,7;" the
  // pairs end at 3 and 7, then start is 8, equal to the size, and an empty pair leads to the
  // break.
  while (start <= data.size()) {
    std::size_t end = data.find(';', start);
    if (end == std::string_view::npos) end = data.size();
    const std::string_view pair = trimmed(data.substr(start, end - start));
    start = end + 1;
    // Empty pairs are skipped in the middle as well, so "1,2;;3,4" gives two points.
    if (pair.empty()) {
      if (end == data.size()) break;
      continue;
    }
    const std::size_t comma = pair.find(',');
    // Exactly one comma is allowed. A decimal comma, as in "1,5,3", would leave it open where the
    // time ends, so it is refused.
    if (comma == std::string_view::npos || pair.find(',', comma + 1) != std::string_view::npos) {
      Refuse(fmt::format(text::kXsygBadPair, record, element, xml::Quoted(pair)));
    }
    const std::string_view timeText = trimmed(pair.substr(0, comma));
    const std::string_view valueText = trimmed(pair.substr(comma + 1));
    const auto time = xml::Number(timeText);
    if (!time) Refuse(fmt::format(text::kXmlBadNumber, record, element, xml::Quoted(timeText)));
    const auto value = xml::Number(valueText);
    if (!value) Refuse(fmt::format(text::kXmlBadNumber, record, element, xml::Quoted(valueText)));
    series.times.push_back(*time);
    series.values.push_back(*value);
  }
  return series;
}

// A missing attribute and an empty one both count as no text.
bool HasText(const pugi::xml_node& node, const char* attribute) {
  return node.attribute(attribute) && *node.attribute(attribute).value() != '\0';
}

// The comparison is exact, case included, unlike the detector's name in IsCounts.
bool IsHeater(const pugi::xml_node& curve) {
  return std::string_view(curve.attribute("stimulator").value()) == "heating element";
}

// A detector's counts against time: a measured curve that names a
// detector; a spectrometer's or camera's frames are not one.
bool IsCounts(const pugi::xml_node& curve) {
  if (std::string_view(curve.attribute("curveType").value()) != "measured") return false;
  // Without this a measured curve with no detector, such as a heater's temperature, would pass the
  // name tests below, since empty text contains neither word.
  if (!HasText(curve, "detector")) return false;
  std::string detector = curve.attribute("detector").value();
  std::transform(detector.begin(), detector.end(), detector.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return detector.find("spectrometer") == std::string::npos &&
         detector.find("camera") == std::string::npos;
}

// The first rising part of the programme, in K/s.
std::optional<double> ProgrammeRate(const Series& programme) {
  // Starting at the second point means that a programme with fewer than two points has no rate.
  for (std::size_t i = 1; i < programme.times.size(); ++i) {
    const double dt = programme.times[i] - programme.times[i - 1];
    const double dT = programme.values[i] - programme.values[i - 1];
    // Holds, cooling and steps without a lapse of time are passed over. The points "0,25;95,500"
    // give 475 / 95 = 5 K/s.
    if (dt > 0 && dT > 0) {
      const double rate = dT / dt;
      if (std::isfinite(rate)) return rate;
    }
  }
  return std::nullopt;
}

void SplitDate(InstrumentRecord& record, std::string_view startDate) {
  // "yyyymmddhhmmss"
  if (startDate.size() == 14 &&
      std::all_of(startDate.begin(), startDate.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Only the length and the digits are tested, so the first eight and the last six characters
    // are stored as written. Any other text goes whole into the date and the time stays unset.
    record.date = std::string(startDate.substr(0, 8));
    record.time = std::string(startDate.substr(8));
  } else {
    record.date = xml::Quoted(startDate);
  }
}

}  // namespace

// Walks the sequences and records of the one sample. For each record it first picks the curves by
// their attributes and only then parses the text of those it needs. A TL record's heater curve is
// cut to the counts' time, checked for rising times and interpolated at the times of the counts,
// in that order.
InstrumentFile ParseXsyg(std::string_view bytes, const InstrumentReadOptions& options) {
  pugi::xml_document document;
  const pugi::xml_node sample = xml::LoadRoot(document, bytes, options.cancel, "Sample");

  InstrumentFile file;
  file.format = InstrumentFormat::kXsyg;
  file.formatName = "XSYG";
  const std::string sampleName = xml::Quoted(sample.attribute("name").value());
  for (const pugi::xml_node sequence : sample.children()) {
    // Other elements are passed over, and a sample without sequences or records gives an empty
    // list instead of a refusal.
    if (xml::LocalName(sequence) != "Sequence") continue;
    const std::optional<double> position = xml::Number(sequence.attribute("position").value());
    for (const pugi::xml_node recordNode : sequence.children()) {
      if (xml::LocalName(recordNode) != "Record") continue;
      InstrumentRecord record;
      xml::StopIfCancelled(options.cancel);
      // Counts over all sequences from 1; records without counts are pushed too, which keeps the
      // numbers in step with the file.
      record.number = file.records.size() + 1;
      record.type = xml::Quoted(recordNode.attribute("recordType").value());
      // Only a whole number well within the range of int is cast; for other values the position
      // stays unset.
      if (position && *position == std::floor(*position) && std::abs(*position) < 1e9) {
        record.position = static_cast<int>(*position);
      }
      record.sample = sampleName;
      record.comment = xml::Quoted(recordNode.attribute("comment").value());
      record.dataType = xml::Quoted(recordNode.attribute("sampleCondition").value());
      record.irradiationTimeS = xml::Number(recordNode.attribute("metaIrrDuration").value());
      SplitDate(record, recordNode.attribute("startDate").value());

      // The nodes start null, which is how the loop knows that a kind has not been found yet; the
      // first curve of each kind is kept.
      pugi::xml_node counts, heater, programme;
      std::size_t countsAt = 0, heaterAt = 0, programmeAt = 0, ordinal = 0;
      for (const pugi::xml_node curve : recordNode.children()) {
        if (xml::LocalName(curve) != "Curve") continue;
        // Curves that match no kind are counted as well, so the ordinal in a message is the
        // curve's place in its record.
        ++ordinal;
        const std::string_view type = curve.attribute("curveType").value();
        // The counts are looked for first, so a measured curve that names a detector is taken as
        // the counts even if its stimulator is the heating element.
        if (!counts && IsCounts(curve)) {
          counts = curve;
          countsAt = ordinal;
        } else if (!heater && type == "measured" && IsHeater(curve)) {
          heater = curve;
          heaterAt = ordinal;
        } else if (!programme && type == "predefined" && IsHeater(curve)) {
          programme = curve;
          programmeAt = ordinal;
        }
      }
      const bool tl = record.type == "TL";
      if (!counts) {
        if (tl) {
          Refuse(fmt::format(text::kXmlMissingCurve, record.number, "<Record>",
                             text::kXsygCountsCurve));
        }
        // Only a TL record must have counts; another type is kept as a record without a curve.
        record.isCurve = false;
        file.records.push_back(std::move(record));
        continue;
      }
      // Only the chosen curves are parsed, so a malformed pair in another curve of the record does
      // not refuse the file.
      Series signal = PairsOf(counts.text().get(), record.number, CurveElement(countsAt));
      record.points = signal.values.size();
      if (tl) {
        if (!heater) {
          Refuse(fmt::format(text::kXmlMissingCurve, record.number, "<Record>",
                             text::kXsygHeaterCurve));
        }
        Series temperature = PairsOf(heater.text().get(), record.number, CurveElement(heaterAt));
        // The heater goes on being measured after the counts end; as in
        // Luminescence, those later points are left out, so the last counts
        // get the last temperature measured within the counts' time.
        if (!signal.times.empty()) {
          // The largest time is used, not the last, because the times of the counts are not
          // checked for order.
          const double lastCount = *std::max_element(signal.times.begin(), signal.times.end());
          // With counts up to 10 and heater times 0, 5, 10, 15 this reaches 3, and the point at 15
          // is dropped.
          std::size_t keep = 0;
          while (keep < temperature.times.size() && temperature.times[keep] <= lastCount) ++keep;
          // When the heater's first time lies after the last count, keep is 0 and the curve is
          // left whole. InterpolateAt then gives each count the first heater temperature.
          if (keep > 0) {
            temperature.times.resize(keep);
            temperature.values.resize(keep);
          }
        }
        if (temperature.times.empty()) {
          Refuse(fmt::format(text::kXmlMissingCurve, record.number, CurveElement(heaterAt),
                             text::kXsygHeaterCurve));
        }
        // The check follows the cut, so times out of order in the dropped tail do not refuse the
        // file. It must come before InterpolateAt, which relies on rising times.
        if (const auto i = xml::FirstNotRising(temperature.times)) {
          Refuse(fmt::format(text::kXsygTimesNotRising, record.number, CurveElement(heaterAt),
                             temperature.times[*i], temperature.times[*i - 1]));
        }
        // The planned heating is optional; without it the rate stays unset and the temperatures
        // are not affected.
        if (programme) {
          record.heatingRateKPerS =
              ProgrammeRate(PairsOf(programme.text().get(), record.number,
                                    CurveElement(programmeAt)));
        }
        record.temperaturesC =
            xml::InterpolateAt(temperature.times, temperature.values, signal.times);
        // A curve of no counts has no temperatures, and then there is no lowest or highest to
        // read.
        if (!record.temperaturesC.empty()) {
          const auto [low, high] =
              std::minmax_element(record.temperaturesC.begin(), record.temperaturesC.end());
          record.lowC = *low;
          record.highC = *high;
        }
      }
      // The move empties signal, so the number of points and the interpolation, which need it,
      // have to come earlier.
      record.counts = std::move(signal.values);
      // The record is complete when the callback sees it. If it declines, the channels are cleared
      // but the record itself is still listed with its points and temperature range.
      if (options.keepChannels && !options.keepChannels(record)) {
        record.counts = {};
        record.temperaturesC = {};
      }
      file.records.push_back(std::move(record));
    }
  }
  return file;
}

}  // namespace tsc::analysis::files
