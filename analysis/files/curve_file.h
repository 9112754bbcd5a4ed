// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a measured curve from a file or from bytes already in memory.
//
// Accepted: the calculator's result file (code page 932 or UTF-8, "%"
// comment lines; the heating rate and current unit come from its header);
// CSV with the columns separated by commas, semicolons or tabs; two columns
// separated by blanks. Lines beginning with "%" or "#" are comments, empty
// lines are skipped, and the first other line may be a header when none of
// its cells is a number. Every other line is a point: temperature, then
// signal, decimal point ("," too in a result file, which the calculator may
// have written with a decimal comma). Points out of order are sorted, keeping
// the file order among equals for the message. Anything else is refused with
// a Japanese message that names the line.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "analysis/common/measured_curve.h"
#include "core/errors.h"

namespace tsc::analysis {

// A measured curve rarely exceeds a few megabytes; this bounds memory and
// time for anything handed in by mistake. Equal to what the calculator's
// window shows of an opened file.
inline constexpr std::size_t kMaxCurveFileBytes = 16u * 1024u * 1024u;
// Fewer points give no peak shape worth reading.
inline constexpr std::size_t kMinCurvePoints = 5;

enum class TemperatureScale { kKelvin, kCelsius };

struct CurveReadOptions {
  TemperatureScale scale = TemperatureScale::kKelvin;
  // Points kept in the file's order, repeated and falling temperatures
  // allowed: an instrument's curve exported as CSV, which
  // MergeRepeatedTemperatures (repeated_temperatures.h) then makes rising.
  bool timeOrder = false;
  // Set by another thread to give up a read it no longer wants: looked at
  // every few thousand lines and between blocks of the file, so a 16 MiB
  // file stops within a millisecond or so. Null: never given up.
  const std::atomic<bool>* cancel = nullptr;
};

// Thrown when the cancel flag was seen set; says nothing to the user, who
// asked for it.
class CurveReadCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "curve read cancelled"; }
};

// A refusal. Message() is the Japanese text; line() the 1-based line it
// names, 0 when it names none (too few points, file too large).
class CurveFileError : public Exception {
 public:
  CurveFileError(const std::string& message, std::size_t line) : Exception(message), line_(line) {}
  std::size_t line() const { return line_; }

 private:
  std::size_t line_;
};

// The unit a temperature column's header names: "Temperature (°C)",
// "T [C]", "T/degC", "℃", "Celsius" are °C; "T (K)", "T [K]", "T/K",
// "Kelvin" are K; anything else (or "Time (s)") names none.
MeasuredCurve::HeaderUnit HeaderTemperatureUnit(std::string_view header);

// The note for a curve whose header's unit decided how its temperatures were
// read: always for °C, and for K when the read was asked for °C. Empty
// otherwise. The window and tsc-cli give it alike.
std::string TemperatureUnitNote(const MeasuredCurve& curve, const CurveReadOptions& options);

// Throws CurveFileError, or CurveReadCancelled.
MeasuredCurve ParseCurve(std::string_view bytes, const CurveReadOptions& options = {});

// Reads the file whole and parses it. Throws EFOpenError(path) when it cannot
// be read or is a folder, EFOpenError naming it when it is not a regular
// file (a FIFO without a writer would block, a device may never end), and
// CurveFileError with "<path>: " before the message; CurveReadCancelled.
MeasuredCurve ReadCurveFile(const std::string& path, const CurveReadOptions& options = {});

}  // namespace tsc::analysis
