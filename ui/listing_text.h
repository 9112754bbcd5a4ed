// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a listing's lines into the one text its memo shows.
#pragma once

#include <QString>

#include "core/listing.h"

class QPlainTextEdit;

namespace tsc::ui {

// The lines joined with "\n". An empty listing and a listing of one empty
// line both give "": the listing itself, not the memo, is the truth.
QString ListingText(const tsc::Listing& lines);

// Replaces the memo's whole text in one go; per-line appends cost about
// 50 us a line and would make a long run crawl.
void ShowListing(QPlainTextEdit* memo, const tsc::Listing& lines);

}  // namespace tsc::ui
