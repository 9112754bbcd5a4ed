// SPDX-License-Identifier: GPL-3.0-or-later
// --record's value: which records of an instrument file to analyse.
// Items separated by commas, each a number (1-based, in file order), a range
// "A-B" (both ends included) or "tl" (every TL record): "3,5,9-12", "tl".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/files/instruments/instrument_file.h"

namespace tsc::cli {

// Items beyond this are refused: each one is walked over the file's records.
inline constexpr std::size_t kMaxRecordItems = 1000;

struct RecordItem {
  bool allTl = false;  // "tl"; else the numbers first..last
  std::size_t first = 0, last = 0;
};

struct RecordSelection {
  std::vector<RecordItem> items;  // as typed; empty: none given

  bool Given() const { return !items.empty(); }
  // Exactly one number: what a one-curve command takes.
  bool IsOneNumber() const {
    return items.size() == 1 && !items[0].allTl && items[0].first == items[0].last;
  }
};

// Reads the value; a value that is not such a list is a usage error
// (WordedUsageError, exit code 2). "" gives no items.
RecordSelection ParseRecordSelection(std::string_view text);

// Whether a record may be among those SelectedRecords gives: a TL record,
// or one an item names. Others need not keep their channels.
bool MaySelect(const RecordSelection& selection, const analysis::files::InstrumentRecord& record);

// The numbers of the records `selection` names in `records`, in the order
// typed, each once (a record named twice keeps its first place). Without
// items: the file's only TL record. Throws tsc::Exception, naming `file`,
// for a number past the last record, a file without TL records, and, without
// items, a file of several TL records (the message lists them).
std::vector<std::size_t> SelectedRecords(const RecordSelection& selection,
                                         const std::vector<analysis::files::InstrumentRecord>& records,
                                         const std::string& file);

}  // namespace tsc::cli
