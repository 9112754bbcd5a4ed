// SPDX-License-Identifier: GPL-3.0-or-later
// Line-break normalisation of a text file's bytes, as Open shows them.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace tsc {

// CR, LF and CR LF become CR LF; a CP932 lead byte keeps its trail byte;
// the first NUL and everything after it are dropped.
std::string NormaliseLineBreaks(std::string_view bytes);

// NormaliseLineBreaks for a text that arrives in pieces: feeding the pieces
// in order gives the same text as normalising them joined.
class LineBreakNormaliser {
 public:
  // Ignored once a NUL has been seen.
  void Feed(std::string_view bytes);
  // A NUL has been seen: nothing further can change the text.
  bool stopped() const { return stopped_; }
  const std::string& text() const { return text_; }
  std::string TakeText() { return std::move(text_); }

 private:
  std::string text_;
  bool afterCr_ = false;     // the last byte was a CR, already written as CR LF
  bool awaitTrail_ = false;  // the last byte was a lead byte
  bool stopped_ = false;
};

}  // namespace tsc
