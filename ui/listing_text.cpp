// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/listing_text.h"

#include <QPlainTextEdit>
#include <string>

namespace tsc::ui {

// Builds a memo's text in one buffer, sized before filling.
QString ListingText(const tsc::Listing& lines) {
  std::size_t size = 0;
  // Counts a newline per line, one more than needed: "ab" and "c" reserve 5 and fill 4.
  for (const auto& line : lines) size += line.size() + 1;
  std::string joined;
  joined.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += lines[i];
  }
  return QString::fromStdString(joined);
}

void ShowListing(QPlainTextEdit* memo, const tsc::Listing& lines) {
  memo->setPlainText(ListingText(lines));
}

}  // namespace tsc::ui
