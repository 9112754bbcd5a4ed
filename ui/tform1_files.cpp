// SPDX-License-Identifier: GPL-3.0-or-later
// Save writes the data listing as the result file; Open loads any text
// file into the display listing.
#include <QFile>
#include <QPlainTextEdit>

#include "core/result_file.h"
#include "ui/listing_text.h"
#include "ui/tform1.h"

namespace tsc::ui {

namespace {

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

void TForm1::SaveResult() {
  // The dialogs belong to the application, not to this window.
  if (!dialogs_.ExecuteFileDialog(nullptr, FileDialogKind::kSave, SaveDialog1)) return;
  FileName = SaveDialog1.fileName;
  tsc::WriteResultFile(LocalPath(FileName), Listings.data);
}

void TForm1::OpenText() {
  if (!dialogs_.ExecuteFileDialog(nullptr, FileDialogKind::kOpen, OpenDialog1)) return;
  FileName = OpenDialog1.fileName;
  // A file that cannot be read leaves the display listing as it was.
  Listings.display = tsc::ReadTextFile(LocalPath(FileName));
  ShowListing(Memo1, Listings.display);
}

}  // namespace tsc::ui
