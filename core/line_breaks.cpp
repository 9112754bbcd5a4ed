// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/line_breaks.h"

namespace tsc {
namespace {

// Works byte by byte with its state in flags that outlive each Feed, so a CR LF or double-byte
// character split between two pieces is still recognised.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

std::string NormaliseLineBreaks(std::string_view bytes) {
  LineBreakNormaliser normaliser;
  normaliser.Feed(bytes);
  return normaliser.TakeText();
}

void LineBreakNormaliser::Feed(std::string_view bytes) {
  for (const char ch : bytes) {
    if (stopped_) return;
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == 0) {
      stopped_ = true;
      return;
    }
    // A trail byte is copied unexamined and never taken for a lead byte: after 0x81 0x81, a 0x0A
    // is a line break again.
    if (awaitTrail_) {
      awaitTrail_ = false;
      text_ += ch;
      continue;
    }
    const bool lfOfCrLf = afterCr_ && byte == '\n';
    afterCr_ = false;
    if (lfOfCrLf) continue;  // already written with its CR
    if (byte == '\r') {
      text_ += "\r\n";
      afterCr_ = true;
    } else if (byte == '\n') {
      text_ += "\r\n";
    } else {
      text_ += ch;
      awaitTrail_ = IsLeadByte(byte);
    }
  }
}

}  // namespace tsc
