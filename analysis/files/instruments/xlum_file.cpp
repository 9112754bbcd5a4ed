// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/files/instruments/xlum_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/files/curve_file.h"
#include "analysis/files/instruments/xml_common.h"
#include "core/units.h"
#include "text/instrument_texts.h"

namespace tsc::analysis::files {
namespace {

// As a [[noreturn]] function it ends the path at the call, so the code after a failed check may
// use the optional or iterator just tested without an else branch.
[[noreturn]] void Refuse(const std::string& message) { throw InstrumentFileError(message); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The tokens are views into text, so text must outlive them. Runs of blanks separate them and no
// token is empty: " 1  2 " gives "1" and "2", and blank text gives none.
std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    // Blanks at the end of the text leave start at text.size(), and without this test they would
    // add an empty token, which NumbersOf would refuse as a bad number.
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

// One bad token refuses the whole file, while blank text gives an empty vector without complaint.
// The record and element serve only the message.
std::vector<double> NumbersOf(std::string_view text, std::size_t record,
                              const std::string& element) {
  std::vector<double> numbers;
  for (std::string_view token : Tokens(text)) {
    const auto value = xml::Number(token);
    if (!value) Refuse(fmt::format(text::kXmlBadNumber, record, element, xml::Quoted(token)));
    numbers.push_back(*value);
  }
  return numbers;
}

// A curve's values: numbers as text, or base64 of that text. Text whose
// first token is a number is text; anything else must be base64.
std::vector<double> CurveValues(std::string_view content, std::size_t record,
                                const std::string& element) {
  const std::vector<std::string_view> tokens = Tokens(content);
  // The first token decides alone. "12 x" is taken as text and refused for "x", never tried as
  // base64; "MSAy" is no number, so it is decoded to "1 2" and then split like plain text. Blank
  // content has no first token and yields no values.
  if (tokens.empty() || xml::Number(tokens.front())) return NumbersOf(content, record, element);
  std::size_t badAt = 0;
  const std::optional<std::string> decoded = xml::DecodeBase64(content, &badAt);
  if (!decoded) {
    // DecodeBase64 puts an incomplete last group at content.size(), where there is no character to
    // show, so the message then quotes an empty text. Otherwise badAt is a 0-based place, which
    // the message gives counted from 1.
    const std::string_view shown =
        badAt < content.size() ? content.substr(badAt, 1) : std::string_view();
    Refuse(fmt::format(text::kXlumBadBase64, record, element, badAt + 1, xml::Quoted(shown)));
  }
  return NumbersOf(*decoded, record, element);
}

// The lambda takes unsigned char because std::tolower is undefined for most negative values, which
// a plain char can hold for a byte outside ASCII, such as those of "°C".
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The component need only contain the word, but the label must match as a whole, both whatever
// their case. A missing attribute reads as empty text in pugixml and matches neither test.
bool IsTemperature(const pugi::xml_node& curve) {
  return Lower(curve.attribute("component").value()).find("thermocouple") != std::string::npos ||
         Lower(curve.attribute("vLabel").value()) == "temperature";
}

std::string CurveElement(std::size_t ordinal) {
  return fmt::format(text::kXmlElementOrdinal, ordinal, "curve");
}

// The node is a handle into the pugixml document, so a Curve must not outlive the document in
// ParseXlum. The lengths of times and values may differ here; ParseXlum compares them only for the
// curves a TL record uses.
struct Curve {
  pugi::xml_node node;
  std::size_t ordinal = 0;
  std::vector<double> times, values;
};

// ParseXlum calls this for each curve of a record before choosing among them, so a bad number
// refuses the file even in a curve that is not used afterwards.
Curve ReadCurve(const pugi::xml_node& node, std::size_t ordinal, std::size_t record) {
  Curve curve{node, ordinal, {}, {}};
  const std::string element = CurveElement(ordinal);
  // This asks whether the attribute exists. An empty tValues passes and gives no times.
  if (!node.attribute("tValues")) {
    Refuse(fmt::format(text::kXlumMissingAttribute, record, element, "tValues"));
  }
  curve.times = NumbersOf(node.attribute("tValues").value(), record, element);
  curve.values = CurveValues(node.text().get(), record, element);
  return curve;
}

// Kelvin or Celsius as the unit names it; nothing for another unit.
std::optional<double> CelsiusOffset(std::string_view unit) {
  const std::string u = Lower(unit);
  // The result is to be added to a temperature, hence the minus sign for kelvin.
  if (u == "k" || u == "kelvin") return -kZeroCelsiusK;
  if (u == "°c" || u == "degc" || u == "deg c" || u == "c" || u == "celsius" || u == "℃") return 0.0;
  return std::nullopt;
}

}  // namespace

// Walks samples, sequences and records in file order into one flat list. For each record all
// curves are read first, then the signal, the temperature and the planned heating are picked, and
// for TL the temperatures are brought to the signal's times. The first refusal throws, so no
// partial file is returned.
InstrumentFile ParseXlum(std::string_view bytes, const InstrumentReadOptions& options) {
  pugi::xml_document document;
  const pugi::xml_node root = xml::LoadRoot(document, bytes, options.cancel, "xlum");

  InstrumentFile file;
  file.format = InstrumentFormat::kXlum;
  file.formatName = "XLUM";
  // Takes direct children only and compares names without their prefix; text and comments between
  // the elements are passed over.
  const auto children = [](const pugi::xml_node& parent, std::string_view name) {
    std::vector<pugi::xml_node> nodes;
    for (const pugi::xml_node child : parent.children()) {
      if (child.type() == pugi::node_element && xml::LocalName(child) == name) nodes.push_back(child);
    }
    return nodes;
  };
  const std::vector<pugi::xml_node> samples = children(root, "sample");
  if (samples.empty()) Refuse(fmt::format(text::kXlumNoRecords, "xlum", "sample"));
  for (const pugi::xml_node& sample : samples) {
    const std::vector<pugi::xml_node> sequences = children(sample, "sequence");
    if (sequences.empty()) Refuse(fmt::format(text::kXlumNoRecords, "sample", "sequence"));
    const std::string sampleName = xml::Quoted(sample.attribute("name").value());
    for (const pugi::xml_node& sequence : sequences) {
      const std::vector<pugi::xml_node> records = children(sequence, "record");
      if (records.empty()) Refuse(fmt::format(text::kXlumNoRecords, "sequence", "record"));
      const std::optional<double> position = xml::Number(sequence.attribute("position").value());
      for (const pugi::xml_node& recordNode : records) {
        InstrumentRecord record;
        xml::StopIfCancelled(options.cancel);
        // Each record that is not refused is pushed, with or without a curve, so the number is its
        // place in the file counted from 1 across all samples and sequences.
        record.number = file.records.size() + 1;
        if (!recordNode.attribute("recordType")) {
          Refuse(fmt::format(text::kXlumMissingAttribute, record.number, "<record>", "recordType"));
        }
        record.type = xml::Quoted(recordNode.attribute("recordType").value());
        // The bound is tested before the cast because converting a double outside the range of int
        // is undefined. A position of 3 is kept; 3.5, 2e9 or a missing attribute leaves the field
        // unset.
        if (position && *position == std::floor(*position) && std::abs(*position) < 1e9) {
          record.position = static_cast<int>(*position);
        }
        record.sample = sampleName;
        record.comment = xml::Quoted(recordNode.attribute("comment").value());
        record.dataType = xml::Quoted(recordNode.attribute("sampleCondition").value());
        const std::vector<pugi::xml_node> curveNodes = children(recordNode, "curve");
        if (curveNodes.empty()) Refuse(fmt::format(text::kXlumNoCurves, record.number, "<record>"));
        std::vector<Curve> curves;
        for (std::size_t i = 0; i < curveNodes.size(); ++i) {
          curves.push_back(ReadCurve(curveNodes[i], i + 1, record.number));
        }
        // The date is taken from the first curve, whichever kind it is; the refusal of a record
        // without curves makes front() valid.
        record.date = xml::Quoted(curves.front().node.attribute("startDate").value());

        const bool tl = record.type == "TL";
        // The measured temperature, else a planned one; the signal is the
        // first curve of another kind.
        const auto isPlanned = [](const Curve& c) {
          return std::string_view(c.node.attribute("curveType").value()) == "predefined";
        };
        // The iterators found from here on point into curves, which must not grow or be reordered
        // until the record is finished.
        auto temperature = std::find_if(curves.begin(), curves.end(), [&](const Curve& c) {
          return IsTemperature(c.node) && !isPlanned(c);
        });
        if (temperature == curves.end()) {
          temperature = std::find_if(curves.begin(), curves.end(),
                                     [](const Curve& c) { return IsTemperature(c.node); });
        }
        // This may be the same curve as temperature, when the record has only a planned one.
        const auto programme = std::find_if(curves.begin(), curves.end(), [&](const Curve& c) {
          return IsTemperature(c.node) && isPlanned(c);
        });
        const auto signal = std::find_if(curves.begin(), curves.end(), [](const Curve& c) {
          return !IsTemperature(c.node);
        });
        if (signal == curves.end()) {
          if (tl) {
            Refuse(fmt::format(text::kXmlMissingCurve, record.number, "<record>",
                               text::kXlumSignalCurve));
          }
          // A record of another type without a signal stays in the list, marked as no curve, so
          // that the numbers of later records still match the file.
          record.isCurve = false;
          file.records.push_back(std::move(record));
          continue;
        }
        record.points = signal->values.size();
        if (tl) {
          if (temperature == curves.end()) {
            Refuse(fmt::format(text::kXmlMissingCurve, record.number, "<record>",
                               text::kXlumTemperatureCurve));
          }
          // Counts and temperatures are paired by index later, so values and times must agree in
          // both curves: 5 values against 6 times is refused.
          for (const Curve* c : {&*signal, &*temperature}) {
            if (c->values.size() != c->times.size()) {
              Refuse(fmt::format(text::kXlumCountMismatch, record.number, CurveElement(c->ordinal),
                                 c->values.size(), c->times.size()));
            }
          }
          const std::string_view unit = temperature->node.attribute("vUnit").value();
          const std::optional<double> offset = CelsiusOffset(unit);
          if (!offset) {
            Refuse(fmt::format(text::kXlumUnknownTemperatureUnit, record.number,
                               CurveElement(temperature->ordinal), xml::Quoted(unit)));
          }
          // InterpolateAt needs at least one point. The counts already agree here, so no times
          // also means no values.
          if (temperature->times.empty()) {
            Refuse(fmt::format(text::kXmlMissingCurve, record.number,
                               CurveElement(temperature->ordinal), text::kXlumTemperatureCurve));
          }
          std::vector<double> celsius;
          // With identical times the values pair up by index and need no order. Only interpolation
          // searches the times, so only that branch insists that they rise.
          if (temperature->times == signal->times) {
            celsius = temperature->values;
          } else {
            if (const auto i = xml::FirstNotRising(temperature->times)) {
              Refuse(fmt::format(text::kXsygTimesNotRising, record.number,
                                 CurveElement(temperature->ordinal), temperature->times[*i],
                                 temperature->times[*i - 1]));
            }
            celsius = xml::InterpolateAt(temperature->times, temperature->values, signal->times);
          }
          for (double& t : celsius) t += *offset;
          // The heating rate: the first rising part of the planned heating
          // (a difference of temperatures, the same in K and °C).
          if (programme != curves.end()) {
            // The programme's lengths have not been compared unless it is also the temperature
            // curve, so the loop stops at the shorter one.
            const std::size_t n = std::min(programme->times.size(), programme->values.size());
            for (std::size_t i = 1; i < n; ++i) {
              const double dt = programme->times[i] - programme->times[i - 1];
              const double dT = programme->values[i] - programme->values[i - 1];
              // Holds and cooling are passed over. Times 0, 10, 110 with 20, 20, 520 give a rise
              // of 0 first, then 500 / 100 = 5 K/s. The last test skips a step so short that the
              // division overflows.
              if (dt > 0 && dT > 0 && std::isfinite(dT / dt)) {
                record.heatingRateKPerS = dT / dt;
                break;
              }
            }
          }
          record.temperaturesC = std::move(celsius);
          // A signal without points gives no temperatures, and the iterators of an empty range
          // must not be dereferenced.
          if (!record.temperaturesC.empty()) {
            const auto [low, high] =
                std::minmax_element(record.temperaturesC.begin(), record.temperaturesC.end());
            record.lowC = *low;
            record.highC = *high;
          }
        }
        record.counts = signal->values;
        // The callback sees the finished record, channels included. When it declines, only the
        // channels are emptied; points, the temperature range and the heating rate stay.
        if (options.keepChannels && !options.keepChannels(record)) {
          record.counts = {};
          record.temperaturesC = {};
        }
        file.records.push_back(std::move(record));
      }
    }
  }
  return file;
}

}  // namespace tsc::analysis::files
