// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a curve file or a saved analysis for the analysis window, from the
// menu, a drop, the heating-rate tab or 解析を開く. The reading runs on a
// worker thread (CurveReader) and must not touch the window or its dialogs:
// what went wrong comes back as a LoadFailure, which the window's thread
// shows once the read has ended, in the same box as ever — binary data and
// parse errors name their cause.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analysis/files/curve_file.h"
#include "analysis/files/instruments/instrument_file.h"
#include "analysis/common/measured_curve.h"
#include "analysis/files/saved_analysis.h"
#include "ui/dialogs.h"

class QWidget;

namespace tsc::ui::analysis {

// tsc::analysis::ReadCurveFile, or a test's stand-in for it.
using CurveReadFunction = std::function<tsc::analysis::MeasuredCurve(
    const std::string& path, const tsc::analysis::CurveReadOptions& options)>;

struct LoadFailure {
  enum class Kind {
    kBinary,         // the warning that the file holds binary data
    kNotAnAnalysis,  // the warning that the file is no saved analysis
    kError,          // the exception box
  };
  Kind kind = Kind::kError;
  // The file's name for the warnings; the exception box's message.
  QString text;
};

struct CurveLoad {
  QString path;
  std::optional<tsc::analysis::MeasuredCurve> curve;
  // The file's SHA-256 when curve is there, which a saved analysis records
  // (worked out here, so that saving does not read the file again).
  QString sha256;
  // An instrument's file (BIN/BINX, XSYG, XLUM) read whole: its records, of
  // which the window's thread lets the user take a TL record. No curve then.
  std::shared_ptr<const tsc::analysis::files::InstrumentFile> instrument;
  LoadFailure failure;  // why there is no curve nor instrument
  // The header's unit decided the temperatures (TemperatureUnitNote).
  QString note;
};

struct AnalysisLoad {
  QString fileName;
  std::optional<tsc::analysis::SavedAnalysis> saved;
  // The curve it names or carries, when saved is there.
  tsc::analysis::MeasuredCurve curve;
  // The curve file's SHA-256 (when it names one), and whether it is not the
  // one saved.
  QString curveSha256;
  bool curveChanged = false;
  LoadFailure failure;  // why there is no analysis
};

// Off the window's thread. Throw tsc::analysis::CurveReadCancelled once
// cancel is set, and nothing else.
CurveLoad LoadCurveFile(const QString& path, const CurveReadFunction& read,
                        const std::atomic<bool>& cancel,
                        tsc::analysis::TemperatureScale scale =
                            tsc::analysis::TemperatureScale::kKelvin);
// From the file at path, or from json when path is empty.
AnalysisLoad LoadAnalysis(const QString& path, const QByteArray& json, const QString& fileName,
                          const CurveReadFunction& read, const std::atomic<bool>& cancel);

// On the window's thread: the box the failure calls for.
void ShowLoadFailure(Dialogs& dialogs, QWidget* owner, const LoadFailure& failure);

// The file's SHA-256 in hex; empty when it cannot be read. Throws
// CurveReadCancelled once cancel (when given) is set.
QString FileSha256(const QString& path, const std::atomic<bool>* cancel = nullptr);

// The bytes of the file `path` names. A name not in the system's encoding
// (Latin-1 or Shift JIS under UTF-8) is shown with U+FFFD and does not
// encode back: such a part is found as the one entry of its folder that
// decodes to the same text (QFile::decodeName), as dialogs and drops show
// it. Otherwise, and when none or several match, QFile::encodeName(path).
std::string NativePath(const QString& path);

}  // namespace tsc::ui::analysis
