// SPDX-License-Identifier: GPL-3.0-or-later
// An instrument's file (Risø BIN/BINX, lexsyg XSYG, XLUM) in the analysis
// window: the reader's thread reads its records, the window's thread lets
// the user take TL records from a list, and each taken record becomes a
// curve as a curve file would.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "analysis/common/measured_curve.h"
#include "analysis/files/instruments/instrument_file.h"
#include "ui/dialogs.h"

class QWidget;

namespace tsc::ui::analysis {

// One taken record as the tabs take a curve.
struct RecordCurveChoice {
  tsc::analysis::MeasuredCurve curve;
  std::size_t record = 0;  // 1-based, in file order
  QString name;            // "file.binx レコード 3"
  QString note;            // what the reading merged or dropped; empty when nothing
};

// The list the user chooses from: every record, TL records selectable.
struct RecordTable {
  QStringList columns;
  std::vector<QStringList> rows;
  std::vector<bool> selectable;
  std::size_t tlRecords = 0;
};
RecordTable RecordTableOf(const tsc::analysis::files::InstrumentFile& file);

// The curve of one record (a TL curve); throws InstrumentFileError.
RecordCurveChoice RecordCurveOf(const tsc::analysis::files::InstrumentFile& file,
                                std::size_t record, const QString& fileName);

// On the window's thread: the records the user takes (one, or with several
// as many as marked). A file with one TL record gives it without asking; a
// file without any says so in a box. Empty when cancelled or refused; a
// record that cannot be a curve is reported in a box and left out.
std::vector<RecordCurveChoice> ChooseRecordCurves(Dialogs& dialogs, QWidget* owner,
                                                  const QString& caption,
                                                  const tsc::analysis::files::InstrumentFile& file,
                                                  const QString& fileName, bool several);

}  // namespace tsc::ui::analysis
