// Text written as code page 932 and read back, from any bytes taken as
// UTF-8: what is read is well-formed, writing it again gives the same
// bytes, and each character of well-formed input comes back as one
// character (itself, its CP932 counterpart or "?").
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/utf8_check.h"
#include "text/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string written = tsc::text::Utf8ToCp932(input);
  const std::string read = tsc::text::Cp932ToUtf8(written);
  const auto readCharacters = tsc::fuzz::Utf8Characters(read);
  if (!readCharacters) std::abort();
  if (tsc::text::Utf8ToCp932(read) != written) std::abort();
  const auto inputCharacters = tsc::fuzz::Utf8Characters(input);
  if (inputCharacters && *inputCharacters != *readCharacters) std::abort();
  return 0;
}
