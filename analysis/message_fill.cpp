// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/message_fill.h"

#include "text/cp932.h"

namespace tsc::analysis {
namespace {

// Length of the UTF-8 sequence starting at bytes[i], 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i) {
  // Without the cast, a lead byte such as 0xE3 would be negative where char is signed and pass the
  // ASCII test below.
  const auto lead = static_cast<unsigned char>(bytes[i]);
  std::size_t length = 0;
  unsigned minimum = 0;
  unsigned code = 0;
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of codes below 0x80.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // The minimum refuses overlong forms: E0 80 80 decodes to 0, below the 0x800 a three-byte
  // sequence must reach. Surrogates are not valid in UTF-8 either.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace

// Each %s takes the next argument. Once they run out, further %s stay as written, and spare
// arguments are ignored. Inserted text is not scanned again: "%s: %s" with the one argument "a%s"
// gives "a%s: %s".
std::string FillMessage(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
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
  // The encoding is judged on all the bytes, since the prefix may cut a sequence in half and then
  // fail the test. Forty characters of at most four bytes need 160 bytes, so the 164 kept always
  // reach past the limit in UTF-8.
  const std::string utf8 = IsUtf8(bytes) ? std::string(head) : text::Cp932ToUtf8(head);
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    // Tested before a character is taken, so a text of exactly 40 characters ends without the
    // ellipsis.
    if (characters == kMaxCharacters) {
      out += "…";
      return out;
    }
    std::size_t length = Utf8SequenceLength(utf8, i);
    // Stepping one byte keeps the loop moving; the branch below writes U+FFFD for that byte.
    if (length == 0) length = 1;  // a sequence cut at the prefix's end
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Line breaks and tabs count as control characters here, so the quoted text stays on one line.
    if (c < 0x20 || c == 0x7F) {
      out += '?';
    } else if (Utf8SequenceLength(utf8, i) == 0) {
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
