// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/record_selection.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "analysis/common/message_fill.h"
#include "core/errors.h"
#include "text/many_curves_texts.h"
#include "tools/cli/result_report.h"
#include "tools/cli/usage_errors.h"

namespace tsc::cli {
namespace {

using analysis::files::InstrumentRecord;

// Digits only, no sign or blank: a record number is at least 1.
bool ReadNumber(std::string_view text, std::size_t& number) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // Digits alone do not make a number valid: one too large for std::size_t comes back as an error,
  // and "0" parses but fails the last test. Leading zeros are accepted, so "007" is 7.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && number >= 1;
}

// The type must match exactly, capitals included, and the record must be a curve. The count, the
// default choice and "tl" items all use this one test, so they agree on what a TL record is.
bool IsTl(const InstrumentRecord& record) { return record.isCurve && record.type == "TL"; }

std::string Field(const std::optional<int>& value) {
  return value ? std::to_string(*value) : std::string("-");
}

// The TL records, one line each; a long list is cut after 40 lines.
std::string TlList(const std::vector<InstrumentRecord>& records) {
  constexpr std::size_t kShown = 40;
  std::string list;
  std::size_t shown = 0, total = 0;
  for (const InstrumentRecord& record : records) {
    if (!IsTl(record)) continue;
    ++total;
    // Counting goes on after the list is full, so that the closing line can tell how many were
    // left out: 45 TL records give 40 lines and a remainder of 5.
    if (shown == kShown) continue;
    ++shown;
    list += "\n" + fmt::format(text::kRecordListLine, record.number, Field(record.position),
                               Field(record.run), Field(record.set), record.points,
                               record.irradiationTimeS ? TableNumber(*record.irradiationTimeS)
                                                       : std::string("-"));
  }
  if (total > shown) list += "\n" + fmt::format(text::kRecordListMore, total - shown);
  return list;
}

// "TL 28, OSL 30": the types in the order they first appear.
std::string TypeCounts(const std::vector<InstrumentRecord>& records) {
  std::vector<std::pair<std::string, std::size_t>> counts;
  for (const InstrumentRecord& record : records) {
    // A linear search over a vector, not a map, keeps the order of first appearance.
    auto it = std::find_if(counts.begin(), counts.end(),
                           [&](const auto& entry) { return entry.first == record.type; });
    if (it == counts.end()) {
      counts.emplace_back(record.type, 1);
    } else {
      ++it->second;
    }
  }
  std::string text;
  for (const auto& [type, count] : counts) {
    if (!text.empty()) text += ", ";
    text += Utf8Text(type) + " " + std::to_string(count);
  }
  return text.empty() ? "-" : text;
}

}  // namespace

// Cuts the text at commas by hand and stops at the first item it cannot accept. An empty item is
// refused, so "3,", ",3" and "3,,5" all fail. Whether the numbers exist in the file is left to
// SelectedRecords, as no file is known here.
RecordSelection ParseRecordSelection(std::string_view text) {
  RecordSelection selection;
  if (text.empty()) return selection;
  const auto refuse = [&] {
    return WordedUsageError(fmt::format(text::kRecordBadSelection, analysis::QuotableText(text)));
  };
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // Tested before the item is read, so item 1001 is refused for the count even if it is
    // malformed as well.
    if (selection.items.size() == kMaxRecordItems) {
      throw WordedUsageError(fmt::format(text::kRecordTooManyItems, kMaxRecordItems));
    }
    RecordItem read;
    if (item == "tl" || item == "TL") {
      read.allTl = true;
    } else if (const std::size_t dash = item.find('-'); dash != std::string_view::npos) {
      // The split is at the first dash. "3-5-7" leaves "5-7" as the upper end and "-5" leaves an
      // empty lower end, and ReadNumber refuses both.
      if (!ReadNumber(item.substr(0, dash), read.first) ||
          !ReadNumber(item.substr(dash + 1), read.last)) {
        throw refuse();
      }
      if (read.first > read.last) {
        throw WordedUsageError(
            fmt::format(text::kRecordReversedRange, analysis::QuotableText(item)));
      }
    } else {
      if (!ReadNumber(item, read.first)) throw refuse();
      // A single number is stored as a range of one, so later code needs no separate case; "5" and
      // "5-5" give the same item.
      read.last = read.first;
    }
    selection.items.push_back(read);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return selection;
}

// Answers from one record alone, without knowing how many the file holds. Items for "tl" can be
// skipped in the search because a TL record has already been accepted, and their bounds are both
// 0. With no items, only TL records pass.
bool MaySelect(const RecordSelection& selection, const InstrumentRecord& record) {
  if (IsTl(record)) return true;
  return std::any_of(selection.items.begin(), selection.items.end(), [&](const RecordItem& item) {
    return !item.allTl && item.first <= record.number && record.number <= item.last;
  });
}

std::vector<std::size_t> SelectedRecords(const RecordSelection& selection,
                                         const std::vector<InstrumentRecord>& records,
                                         const std::string& file) {
  const std::string name = Utf8Text(file);
  const std::size_t tlCount = static_cast<std::size_t>(std::count_if(records.begin(), records.end(), IsTl));
  const auto noTl = [&] {
    return Exception(fmt::format(text::kRecordNoTl, name, records.size(), TypeCounts(records)));
  };
  std::vector<std::size_t> numbers;
  if (!selection.Given()) {
    // Without items the choice must be unambiguous: no TL record and several TL records both
    // throw, so the loop below adds exactly one number.
    if (tlCount == 0) throw noTl();
    if (tlCount > 1) {
      throw Exception(fmt::format(text::kRecordChooseTl, name, tlCount) + TlList(records));
    }
    for (const InstrumentRecord& record : records) {
      if (IsTl(record)) numbers.push_back(record.number);
    }
    return numbers;
  }
  // Indexed by record number, which starts at 1, so slot 0 stays unused and the size is one more
  // than the count.
  std::vector<bool> taken(records.size() + 1, false);
  for (const RecordItem& item : selection.items) {
    if (item.allTl) {
      if (tlCount == 0) throw noTl();
      for (const InstrumentRecord& record : records) {
        // The bound is tested before `taken` is read, as the order of && guarantees, so a number
        // beyond the record count cannot index past the vector.
        if (IsTl(record) && record.number < taken.size() && !taken[record.number]) {
          taken[record.number] = true;
          numbers.push_back(record.number);
        }
      }
      continue;
    }
    // Must come before the loop: it keeps `taken[n]` in range and stops a huge typed upper end
    // from being walked.
    if (item.last > records.size()) {
      // Names the end that is at fault. With 10 records, "12-15" reports 12, as the whole range
      // lies outside, and "8-15" reports 15.
      throw Exception(fmt::format(text::kRecordPastEnd, name,
                                  item.first > records.size() ? item.first : item.last,
                                  records.size()));
    }
    // Numbers taken earlier are skipped, not moved: "3,1-4" gives 3, 1, 2, 4.
    for (std::size_t n = item.first; n <= item.last; ++n) {
      if (!taken[n]) {
        taken[n] = true;
        numbers.push_back(n);
      }
    }
  }
  return numbers;
}

}  // namespace tsc::cli
