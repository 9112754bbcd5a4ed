// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors.h"

#include <cctype>

#include "text/core_texts.h"

namespace tsc {

// The argument is inserted as it stands and not searched again, so a path that itself contains
// "%s" comes through unchanged. A format without "%s" is returned as it is and the argument is
// dropped.
std::string FormatMessage(std::string_view format, std::string_view argument) {
  const auto at = format.find("%s");
  if (at == std::string_view::npos) return std::string(format);
  std::string out;
  out.reserve(format.size() + argument.size());
  out.append(format.substr(0, at)).append(argument).append(format.substr(at + 2));
  return out;
}

EConvertError ConvertError(std::string_view fieldText) {
  return EConvertError(FormatMessage(text::kConvertError, fieldText));
}
EOverflow OverflowError() { return EOverflow(text::kOverflow); }
EZeroDivide ZeroDivideError() { return EZeroDivide(text::kZeroDivide); }
EInvalidOp InvalidOpError() { return EInvalidOp(text::kInvalidOp); }
EFCreateError FCreateError(std::string_view path) {
  return EFCreateError(FormatMessage(text::kFCreateError, path));
}
EWriteError WriteError() { return EWriteError(text::kWriteError); }
EFOpenError FOpenError(std::string_view path) {
  return EFOpenError(FormatMessage(text::kFOpenError, path));
}
EInvalidOperation InvalidOperationError() {
  return EInvalidOperation(text::kInvalidOperation);
}

std::string ExceptionBoxText(std::string_view message) {
  std::string out(message);
  if (out.empty()) return out;
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would compare
  // as below '.'.
  const auto last = static_cast<unsigned char>(out.back());
  // Bytes of a multi-byte UTF-8 character are >= 0x80, so a Japanese
  // character at the end gets its "." as well.
  if (last > '.') out += '.';
  return out;
}

std::string ApplicationTitle(std::string_view executablePath) {
  // Both separators are accepted, whatever the platform. A path that ends in one leaves an empty
  // name, and so an empty title.
  const auto slash = executablePath.find_last_of("/\\");
  std::string_view name =
      slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
  // Cuts at the first dot, not the last: "calc.v2.exe" gives "calc", and a name that begins with a
  // dot gives an empty title.
  const auto dot = name.find('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  std::string title(name);
  // Starting at 1 keeps the first character's case, and an empty title skips the loop.
  for (std::size_t i = 1; i < title.size(); ++i) {
    const auto byte = static_cast<unsigned char>(title[i]);
    // Only ASCII bytes are lowered; changing single bytes of a multi-byte UTF-8 character could
    // break it.
    if (byte < 0x80) title[i] = static_cast<char>(std::tolower(byte));
  }
  return title;
}

}  // namespace tsc
