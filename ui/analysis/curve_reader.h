// SPDX-License-Identifier: GPL-3.0-or-later
// Reads curve files and saved analyses off the window's thread, as
// FitRunner runs a fit: the largest curve file takes longer to read than a
// window may stand still. Only the latest read not cancelled reports back,
// in one piece on the window's thread; a read superseded or cancelled is
// told to stop and never reports.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "ui/analysis/curve_loading.h"

namespace tsc::ui::analysis {

class CurveReader : public QObject {
  Q_OBJECT

 public:
  explicit CurveReader(QObject* parent = nullptr);
  // Tells reads still running to stop and waits for them: the curve reader
  // stops within a millisecond, an analysis's JSON once it is parsed.
  ~CurveReader() override;

  // Each file in turn; CurvesRead gives them back in the same order.
  // Temperatures in °C unless a file's header names its unit.
  void ReadCurves(const QStringList& paths,
                  tsc::analysis::TemperatureScale scale = tsc::analysis::TemperatureScale::kKelvin);
  // A saved analysis from its file, or from json when path is empty.
  void ReadAnalysis(const QString& path, const QByteArray& json, const QString& fileName);
  void Cancel();
  bool running() const { return running_; }
  // Tests put a stand-in in the place of the library's reader.
  void SetReadFunction(CurveReadFunction read) { read_ = std::move(read); }

 signals:
  void CurvesRead(const std::vector<CurveLoad>& loads);
  void AnalysisRead(const AnalysisLoad& load);
  // Something the read did not expect (memory ran out): the whole read failed.
  void ReadFailed(const LoadFailure& failure);

 private:
  using Outcome = std::variant<std::vector<CurveLoad>, AnalysisLoad, LoadFailure>;
  using Work = std::function<Outcome(const std::atomic<bool>& cancel)>;
  void Run(Work work);

  CurveReadFunction read_;
  bool running_ = false;
  unsigned generation_ = 0;
  std::shared_ptr<std::atomic<bool>> cancel_;
};

}  // namespace tsc::ui::analysis
