// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/instrument_records.h"

#include <exception>

#include "text/record_choice_texts.h"
#include "ui/analysis/window_text.h"
#include "ui/command_guard.h"
#include "ui/utf8_text.h"

namespace tsc::ui::analysis {

namespace {

using tsc::analysis::files::InstrumentFile;
using tsc::analysis::files::InstrumentRecord;

// Lists an instrument file's records in a table, settles which TL records the user takes, and
// turns those into curves. ChooseRecordCurves drives it: RecordTableOf gives the rows and marks
// which may be taken, a lone TL record is picked without asking, and RecordCurveOf reads each
// chosen record. Row i of the table always describes file.records[i], and this is what lets a
// chosen row lead back to its record.
QString Optional(const std::optional<int>& value) {
  return value ? QString::number(*value) : QString();
}

// The one test behind the heating rate cell, the selectable flag and the TL count, so the three
// agree.
bool IsTlCurve(const InstrumentRecord& record) { return record.isCurve && record.type == "TL"; }

}  // namespace

RecordTable RecordTableOf(const InstrumentFile& file) {
  RecordTable table;
  for (const char* column :
       {text::kRecordColumnNumber, text::kRecordColumnType, text::kRecordColumnPosition,
        text::kRecordColumnRun, text::kRecordColumnSet, text::kRecordColumnSample,
        text::kRecordColumnPoints, text::kRecordColumnRate, text::kRecordColumnDose})
    table.columns << FromUtf8(column);
  for (const InstrumentRecord& record : file.records) {
    table.rows.push_back(
        {QString::number(record.number), QString::fromStdString(record.type),
         Optional(record.position), Optional(record.run), Optional(record.set),
         QString::fromStdString(record.sample), QString::number(record.points),
         // A heating rate only for a TL record: an OSL record's RATE is none.
         IsTlCurve(record) && record.heatingRateKPerS
             ? QString::number(*record.heatingRateKPerS, 'g', 6)
             : QString(),
         record.irradiationTimeS ? QString::number(*record.irradiationTimeS, 'g', 6) : QString()});
    // Pushed once per record, in step with rows. tlRecords counts exactly the true flags, and the
    // shortcut for a single TL record relies on that.
    table.selectable.push_back(IsTlCurve(record));
    if (IsTlCurve(record)) ++table.tlRecords;
  }
  return table;
}

RecordCurveChoice RecordCurveOf(const InstrumentFile& file, std::size_t record,
                                const QString& fileName) {
  const tsc::analysis::files::RecordCurve read = tsc::analysis::files::CurveOfRecord(file, record);
  RecordCurveChoice choice;
  choice.curve = read.curve;
  choice.record = record;
  choice.name = Fill(text::kRecordCurveName, {fileName, QString::number(record)});
  if (read.mergedPoints > 0 || read.droppedPoints > 0)
    choice.note = Fill(text::kRecordMergedNote,
                       {QString::number(read.mergedPoints), QString::number(read.droppedPoints)});
  return choice;
}

std::vector<RecordCurveChoice> ChooseRecordCurves(Dialogs& dialogs, QWidget* owner,
                                                  const QString& caption,
                                                  const InstrumentFile& file,
                                                  const QString& fileName, bool several) {
  const RecordTable table = RecordTableOf(file);
  std::vector<int> rows;
  if (table.tlRecords == 0) {
    dialogs.MessageBox(owner, caption,
                       Fill(text::kRecordHasNoTl,
                            {fileName, QString::number(file.records.size())}),
                       BoxIcon::kWarning);
    return {};
  }
  // Finds the row of the only selectable record: for OSL, TL, OSL the flags are {false, true,
  // false} and rows becomes {1}.
  if (table.tlRecords == 1) {
    for (std::size_t r = 0; r < table.selectable.size(); ++r)
      if (table.selectable[r]) rows.push_back(static_cast<int>(r));
  } else {
    rows = dialogs.ChooseRows(
        owner, FromUtf8(text::kRecordChoiceCaption),
        Fill(several ? text::kRecordChoicePromptSeveral : text::kRecordChoicePrompt,
             {fileName, QString::number(file.records.size()), QString::number(table.tlRecords)}),
        table.columns, table.rows, table.selectable, several);
  }
  std::vector<RecordCurveChoice> choices;
  for (int row : rows) {
    // The dialog's answer is checked before it is used as an index, the range first and then the
    // flag; a row that fails is passed over.
    if (row < 0 || static_cast<std::size_t>(row) >= file.records.size() ||
        !table.selectable[static_cast<std::size_t>(row)])
      continue;
    // Caught for each record, so one unreadable record does not lose the curves already taken or
    // those still to come.
    try {
      // A row counts from 0, while RecordCurveOf wants the record's own number, so the number is
      // looked up here.
      choices.push_back(RecordCurveOf(file, file.records[static_cast<std::size_t>(row)].number,
                                      fileName));
    } catch (...) {
      dialogs.MessageBox(owner, caption,
                         QString::fromStdString(ExceptionMessage(std::current_exception())),
                         BoxIcon::kError);
    }
    // A single choice ends after the first valid row even if reading it failed; the result is then
    // empty.
    if (!several) break;
  }
  return choices;
}

}  // namespace tsc::ui::analysis
