// SPDX-License-Identifier: GPL-3.0-or-later
// The failures a command can raise. Each carries the message the user sees
// (UTF-8); the window shows it in the exception box, the CLI on stderr.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tsc {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

#define TSC_DECLARE_EXCEPTION(Name)                                         \
  class Name : public Exception {                                           \
   public:                                                                  \
    explicit Name(const std::string& message) : Exception(message) {}       \
  }

TSC_DECLARE_EXCEPTION(EConvertError);
TSC_DECLARE_EXCEPTION(EOverflow);
TSC_DECLARE_EXCEPTION(EZeroDivide);
TSC_DECLARE_EXCEPTION(EInvalidOp);
TSC_DECLARE_EXCEPTION(EFCreateError);
TSC_DECLARE_EXCEPTION(EWriteError);
TSC_DECLARE_EXCEPTION(EFOpenError);
TSC_DECLARE_EXCEPTION(EInvalidOperation);

#undef TSC_DECLARE_EXCEPTION

// Replaces the first "%s" of a message format.
std::string FormatMessage(std::string_view format, std::string_view argument);

// Factories with the program's exact messages.
EConvertError ConvertError(std::string_view fieldText);
EOverflow OverflowError();
EZeroDivide ZeroDivideError();
EInvalidOp InvalidOpError();
EFCreateError FCreateError(std::string_view path);
EWriteError WriteError();
EFOpenError FOpenError(std::string_view path);
EInvalidOperation InvalidOperationError();

// Text of the exception box: a "." is appended unless the message is empty
// or ends in "." or an ASCII character below it (controls, space, "!".."-").
std::string ExceptionBoxText(std::string_view message);

// Caption of the exception box: the executable's file name without its
// folder and without everything from the first "."; first character as is,
// the rest in lower case ("CALC.EXE" -> "Calc").
std::string ApplicationTitle(std::string_view executablePath);

}  // namespace tsc
