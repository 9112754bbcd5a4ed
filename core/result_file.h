// SPDX-License-Identifier: GPL-3.0-or-later
// Result file bytes and writing them (Save); Open's reading is declared
// with them so that either command needs this one header.
#pragma once

#include <string>

#include "core/line_breaks.h"
#include "core/listing.h"
#include "core/read_text_file.h"
#include "core/write_all.h"

namespace tsc {

// The listing as code page 932, each line followed by CR LF.
std::string ListingBytes(const Listing& lines);

// Writes `lines` as ListingBytes to `path`, replacing an existing file only
// once the new content is completely written (temporary file in the same
// folder, then rename). Where no temporary file can be made or renamed
// there, the file is rewritten in place (WriteInPlace). Throws
// EFCreateError(path) or EWriteError.
void WriteResultFile(const std::string& path, const Listing& lines);
void WriteResultFile(const std::string& path, const Listing& lines, WriteFunction write);

}  // namespace tsc
