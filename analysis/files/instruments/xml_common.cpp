// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/files/instruments/xml_common.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "analysis/common/message_fill.h"
#include "analysis/files/curve_file.h"
#include "analysis/files/instruments/instrument_file.h"
#include "text/instrument_texts.h"

namespace tsc::analysis::files::xml {

namespace {

// Several pugixml statuses share one message, and a status not listed falls to the general one.
// Load asks here only after ruling out a document that simply ends too early.
const char* Reason(pugi::xml_parse_status status) {
  switch (status) {
    case pugi::status_file_not_found:
    case pugi::status_io_error:
    case pugi::status_out_of_memory:
    case pugi::status_internal_error: return text::kXmlErrorFileOrMemory;
    case pugi::status_unrecognized_tag:
    case pugi::status_bad_start_element:
    case pugi::status_bad_pi:
    case pugi::status_bad_comment:
    case pugi::status_bad_cdata:
    case pugi::status_bad_doctype:
    case pugi::status_bad_pcdata: return text::kXmlErrorTag;
    case pugi::status_bad_attribute: return text::kXmlErrorAttribute;
    case pugi::status_bad_end_element:
    case pugi::status_end_element_mismatch: return text::kXmlErrorEndTag;
    case pugi::status_no_document_element: return text::kXmlErrorNoElement;
    default: return text::kXmlErrorOther;
  }
}

}  // namespace

void Load(pugi::xml_document& document, std::string_view bytes) {
  const pugi::xml_parse_result result =
      document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
  if (!result) {
    // At the end of the file the offset is the file's size.
    const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0));
    // pugixml reports a document that ends inside an element as a
    // mismatched end tag near its last bytes.
    const bool atEnd = bytes.find('>', std::min(offset, bytes.size())) == std::string_view::npos ||
                       offset >= bytes.size();
    // Only the two end tag statuses are reworded as an early end of file, and only when no ">"
    // follows the offset. Other errors keep their own reason even at the very end.
    throw InstrumentFileError(fmt::format(
        text::kXmlBroken, offset,
        atEnd && (result.status == pugi::status_end_element_mismatch ||
                  result.status == pugi::status_bad_end_element)
                                      ? text::kXmlErrorEndOfFile
                                      : Reason(result.status)));
  }
}

// A null pointer means the read cannot be cancelled. Relaxed order is enough because the flag is
// the only thing read and no other data depends on it.
void StopIfCancelled(const std::atomic<bool>* cancel) {
  if (cancel && cancel->load(std::memory_order_relaxed)) throw CurveReadCancelled();
}

pugi::xml_node LoadRoot(pugi::xml_document& document, std::string_view bytes,
                        const std::atomic<bool>* cancel, std::string_view rootName) {
  // The parse itself cannot be interrupted, so a request made during it takes effect only at the
  // second look.
  StopIfCancelled(cancel);
  Load(document, bytes);
  StopIfCancelled(cancel);
  const pugi::xml_node root = document.document_element();
  if (LocalName(root) != rootName)
    throw InstrumentFileError(fmt::format(text::kXmlNoRoot, rootName));
  // The node is a handle into document, which the caller must keep alive while using it or its
  // children.
  return root;
}

// The view points at the name held by the document and is valid only as long as that is. A name
// without a colon comes back whole.
std::string_view LocalName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
  return name;
}

std::optional<double> Number(std::string_view text) {
  // std::from_chars does not accept a leading plus sign, so it is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || !(text.front() == '-' || text.front() == '.' ||
                        (text.front() >= '0' && text.front() <= '9'))) {
    return std::nullopt;  // no "nan", "inf", hexadecimal
  }
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Each test catches a different input: "1e999" is out of range, "12abc" and "0x10" stop before
  // the end of the text, and "-inf" passes the first-character test but is not finite.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> DecodeBase64(std::string_view text, std::size_t* badAt) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  // The lowest held bits of bits are those not yet written out. Older bits above them are left to
  // shift out, since the mask at the output drops them.
  std::uint32_t bits = 0;
  int held = 0;
  std::size_t padding = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    int value = -1;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '+') value = 62;
    else if (c == '/') value = 63;
    else if (c == '=' && padding < 2 && held >= 2) {
      // After two characters held is 4 and after three it is 2, so padding may begin. At a group's
      // border it is 0 and "=" is refused below. After one character it is 6, which passes here
      // and is caught by the final count.
      ++padding;
      continue;
    }
    // A character after padding, or one outside the alphabet.
    if (value < 0 || padding > 0) {
      if (badAt) *badAt = i;
      return std::nullopt;
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    held += 6;
    // For "TW" the values 19 and 22 make 12 bits; the upper 8 are 0x4D, "M", and 4 stay held for
    // the next character.
    if (held >= 8) {
      held -= 8;
      out += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  // A group of four must be complete (one lone character holds no byte).
  const std::size_t significant = [&] {
    std::size_t n = 0;
    for (char c : text) n += !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '=');
    return n;
  }();
  // Padding may be left out, but once begun it must fill the group: "QQ" and "QQ==" both give "A",
  // while "QQ=" counts 3 and is refused. The fault lies in no single character, so its place is
  // the end of the text.
  if (significant % 4 == 1 || (padding > 0 && (significant + padding) % 4 != 0)) {
    if (badAt) *badAt = text.size();
    return std::nullopt;
  }
  return out;
}

// Gives one value for each entry of at, in the same order. It does not test that times rise; the
// callers do so with FirstNotRising, without which the binary search would have no meaning.
std::vector<double> InterpolateAt(std::span<const double> times, std::span<const double> values,
                                  std::span<const double> at) {
  std::vector<double> result;
  result.reserve(at.size());
  const std::size_t n = std::min(times.size(), values.size());
  for (double t : at) {
    if (n == 0) {
      result.push_back(0);
      continue;
    }
    // The tests at both ends also leave n at 2 or more for the search below, so k - 1 and k are
    // valid there.
    if (!(t > times[0])) {
      result.push_back(values[0]);
      continue;
    }
    if (!(t < times[n - 1])) {
      result.push_back(values[n - 1]);
      continue;
    }
    // The first time not below t; times[0] < t, so k >= 1.
    const std::size_t k = static_cast<std::size_t>(
        std::lower_bound(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(n), t) -
        times.begin());
    if (times[k] == t) {
      result.push_back(values[k]);
      continue;
    }
    const double t0 = times[k - 1], t1 = times[k];
    // With times 0 and 10, values 20 and 70 and t = 4, this is 20 + 50 · 0.4 = 40. Strictly rising
    // times keep the divisor above 0.
    result.push_back(values[k - 1] + (values[k] - values[k - 1]) * ((t - t0) / (t1 - t0)));
  }
  return result;
}

std::optional<std::size_t> FirstNotRising(std::span<const double> times) {
  for (std::size_t i = 1; i < times.size(); ++i) {
    // Equal times count as not rising: 0, 1, 1, 2 gives 2. The index is at least 1, so callers may
    // read the entry before it for their message.
    if (!(times[i] > times[i - 1])) return i;
  }
  return std::nullopt;
}

std::string Quoted(std::string_view text) { return QuotableText(text); }

}  // namespace tsc::analysis::files::xml
