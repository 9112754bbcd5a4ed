// SPDX-License-Identifier: GPL-3.0-or-later
// --record's value against a file's records: the value either is refused
// (a usage error or a refusal of the data, each with a message) or selects
// records that exist, each once; without a value, the file's only TL
// record. The first byte makes the record list (bit i: record i+1 is TL,
// else OSL; its low 3 bits more records of OSL), the rest is the text typed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors.h"
#include "tools/cli/record_selection.h"
#include "tools/cli/usage_errors.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tsc::analysis::files::InstrumentRecord;
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<InstrumentRecord> records;
  const std::size_t count = 8 + (data[0] & 7u);
  for (std::size_t i = 0; i < count; ++i) {
    InstrumentRecord record;
    record.number = i + 1;
    record.type = i < 8 && (data[0] >> i & 1u) ? "TL" : "OSL";
    records.push_back(record);
  }
  try {
    const tsc::cli::RecordSelection selection = tsc::cli::ParseRecordSelection(text);
    Require(selection.Given() == !text.empty());
    Require(selection.items.size() <= tsc::cli::kMaxRecordItems);
    const std::vector<std::size_t> numbers =
        tsc::cli::SelectedRecords(selection, records, "fuzz.binx");
    Require(!numbers.empty());
    std::vector<bool> seen(records.size() + 1, false);
    for (std::size_t number : numbers) {
      Require(number >= 1 && number <= records.size() && !seen[number]);
      seen[number] = true;
    }
    if (!selection.Given()) Require(numbers.size() == 1 && records[numbers[0] - 1].type == "TL");
    if (text == "tl") {
      for (const InstrumentRecord& record : records) Require(seen[record.number] == (record.type == "TL"));
    }
  } catch (const tsc::cli::WordedUsageError& error) {
    Require(std::string(error.what()).size() > 0);
  } catch (const tsc::Exception& error) {
    Require(error.Message().size() > 0);
  }
  return 0;
}
