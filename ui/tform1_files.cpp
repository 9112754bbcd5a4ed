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

// A CR or LF inside a line is the second byte of a broken double-byte
// character, never a line break; the memo would still break the line there,
// so it shows as U+FFFD, like the lead byte before it.
void MaskStrayBreaks(tsc::Listing& lines) {
  for (auto& line : lines) {
    if (line.find_first_of("\r\n") == std::string::npos) continue;
    std::string masked;
    for (const char c : line) {
      if (c == '\r' || c == '\n') masked += "\xEF\xBF\xBD";
      else masked += c;
    }
    line = std::move(masked);
  }
}

}  // namespace

void TForm1::SaveResult() {
  // The dialogs belong to the application, not to this window.
  if (!dialogs_.ExecuteFileDialog(nullptr, FileDialogKind::Save, SaveDialog1)) return;
  FileName = SaveDialog1.fileName;
  tsc::WriteResultFile(LocalPath(FileName), Listings.data);
}

void TForm1::OpenText() {
  if (!dialogs_.ExecuteFileDialog(nullptr, FileDialogKind::Open, OpenDialog1)) return;
  FileName = OpenDialog1.fileName;
  // A file that cannot be read leaves the display listing as it was.
  tsc::Listing lines = tsc::ReadTextFile(LocalPath(FileName));
  MaskStrayBreaks(lines);
  Listings.display = std::move(lines);
  ShowListing(Memo1, Listings.display);
}

}  // namespace tsc::ui
