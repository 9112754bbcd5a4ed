// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <system_error>

#include "text/utf8.h"

namespace tsc::text {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    // Without the gconv module no text can be read or written at all; that
    // is a broken installation, not bad data.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::system_error(errno, std::generic_category(),
                              std::string("iconv_open ") + from + " -> " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; at a sequence iconv refuses (EILSEQ, or EINVAL for one cut
  // off at the end) appends `replacement`, skips skipLength(rest) bytes and
  // goes on.
  template <typename SkipLength>
  std::string Run(std::string_view in, std::string_view replacement, SkipLength skipLength) {
    std::string out;
    out.reserve(in.size() + in.size() / 2);
    char buffer[16 * 1024];
    // iconv's prototype takes a non-const input pointer but never writes.
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      const int error = errno;
      out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
      out.append(replacement);
      const std::size_t skip = skipLength(std::string_view(inPtr, inLeft));
      inPtr += skip;
      inLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  Converter converter("CP932", "UTF-8");
  // One broken character gives one "?" however many of its bytes are there.
  return converter.Run(utf8, "?", [](std::string_view rest) { return DecodeUtf8(rest, 0).length; });
}

std::string Cp932ToUtf8(std::string_view cp932) {
  Converter converter("UTF-8", "CP932");
  // A bad lead byte may be followed by a good character (or a line break),
  // so only the one byte is replaced.
  return converter.Run(cp932, "\xEF\xBF\xBD", [](std::string_view) { return std::size_t{1}; });
}

}  // namespace tsc::text
