// SPDX-License-Identifier: GPL-3.0-or-later
// The heating-rate tab: curves of one trap at different heating rates, each
// with its rate (from its file or typed) and its Tm; the plot of
// ln(Tm²/β) against 1/Tm with its straight line; E and s with their errors.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "analysis/common/constants.h"
#include "analysis/common/measured_curve.h"
#include "ui/analysis/curve_loading.h"
#include "ui/dialogs.h"
#include "ui/plot/plot.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace tsc::ui::analysis {

class CurveReader;
class GlobalFitPanel;

class HeatingRateTab : public QWidget {
  Q_OBJECT

 public:
  enum Column { kFile, kRate, kRateUnit, kTm, kColumnCount };

  explicit HeatingRateTab(Dialogs& dialogs, QWidget* parent = nullptr);

  // Adds one curve; its Tm is the peak of the whole curve.
  // note: how the file was read (a header's temperature unit), shown with
  // the curve's warnings.
  void AddCurve(const tsc::analysis::MeasuredCurve& curve, const QString& name,
                const QString& note = {});
  // Reads the files off the window's thread and adds them in turn once all
  // are read; one that cannot be read gets its message box and the others
  // are added all the same. Files given while a read runs join it: it starts
  // again with them all.
  void AddFiles(const QStringList& paths);
  bool Reading() const;
  // The read stops; none of its files is added.
  void CancelReading();
  // Tests put a stand-in in the place of the library's reader.
  void UseCurveReadFunction(CurveReadFunction read);

  QPushButton* addFileButton = nullptr;
  QPushButton* removeFileButton = nullptr;
  QPushButton* saveResultsButton = nullptr;
  // While files are read: what is read, the moving bar and its cancel (Esc).
  QLabel* readStatus = nullptr;
  QProgressBar* readBar = nullptr;
  QPushButton* cancelReadButton = nullptr;
  QTableWidget* curveTable = nullptr;
  // CODATA 2018 or the calculator's constants; the first curve's kind
  // chooses (a calculator's curve its own, so its E comes back as typed).
  QComboBox* constantsChoice = nullptr;
  // The temperatures of the files added next in °C (tsc-cli --celsius); a
  // header that names its unit is read as it says.
  QCheckBox* celsiusCheck = nullptr;
  // ln(Tm²/β) against 1/Tm: kPointSeries, one point a curve, and
  // kLineSeries, the fitted line across them.
  plot::Plot* rateChart = nullptr;
  static constexpr const char* kPointSeries = "points";
  static constexpr const char* kLineSeries = "line";
  QPlainTextEdit* resultPanel = nullptr;
  GlobalFitPanel* globalFit = nullptr;  // all curves fitted at once
  FileDialogState openDialog;
  FileDialogState resultsDialog;

 signals:
  // A read has ended (added, refused or cancelled); not one superseded.
  void ReadDone();

 private:
  struct Entry {
    QString name;
    std::optional<double> peakTemperatureK;
    QString failure;  // why there is no Tm
    QStringList warnings;  // about a Tm read all the same
  };

  void AddFile();
  void AddRead(const std::vector<CurveLoad>& loads);
  void ShowReading(bool reading);
  void RemoveSelected();
  void Recompute();
  void SaveResults();
  const tsc::analysis::PhysicalConstants& Constants() const;
  // The rate of a row in K/s, or nothing.
  std::optional<double> RateOf(int row) const;

  Dialogs& dialogs_;
  CurveReader* reader_;
  QStringList readingPaths_;  // of the read running
  std::vector<Entry> entries_;
  bool filling_ = false;
};

}  // namespace tsc::ui::analysis
