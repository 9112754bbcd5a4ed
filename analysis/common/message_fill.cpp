// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/common/message_fill.h"

#include "text/cp932.h"
#include "text/utf8.h"

namespace tsc::analysis {
std::string FillMessage(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Once the arguments run out, later marks are copied as plain text. The length test keeps a
    // final "%" from reading past the end.
    if (arg != args.end() && format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      out += *arg++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::string QuotableText(std::string_view bytes) {
  constexpr std::size_t kMaxCharacters = 40;
  // Only a bounded prefix is converted, so a huge cell stays cheap.
  const std::string_view head = bytes.substr(0, 4 * kMaxCharacters + 4);
  // The encoding is judged on all the bytes: the prefix may end inside a character, and valid
  // UTF-8 would then be taken for code page 932.
  const std::string utf8 = text::IsUtf8(bytes) ? std::string(head) : text::Cp932ToUtf8(head);
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    // Tested before the next character is taken, so a text of exactly 40 characters gets no "…".
    if (characters == kMaxCharacters) {
      out += "…";
      return out;
    }
    std::size_t length = text::Utf8SequenceLength(utf8, i);
    // Left at 0, i would stay put and the same byte would be marked again up to the limit.
    if (length == 0) length = 1;  // a sequence cut at the prefix's end
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x20 || byte == 0x7F) {
      out += '?';
    } else if (text::Utf8SequenceLength(utf8, i) == 0) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(utf8, i, length);
    }
    i += length;
    ++characters;
  }
  if (head.size() < bytes.size() && characters == kMaxCharacters) out += "…";
  return out;
}

}  // namespace tsc::analysis
