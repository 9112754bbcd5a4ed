// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/heating_rate/heating_rate_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analysis/common/constants.h"
#include "analysis/files/curve_file.h"
#include "analysis/methods/heating_rate_method.h"
#include "analysis/methods/peak_characteristics.h"
#include "analysis/common/value_text.h"
#include "core/number_text.h"
#include "core/units.h"
#include "text/analysis_ui_texts.h"
#include "text/analysis_window_texts.h"
#include "text/fit_texts.h"
#include "text/ui_texts.h"
#include "ui/analysis/chart_export.h"
#include "ui/analysis/curve_reader.h"
#include "ui/analysis/instrument_records.h"
#include "ui/analysis/heating_rate/global_fit_panel.h"
#include "ui/plot/plot.h"
#include "ui/analysis/results_file.h"
#include "ui/analysis/window_text.h"
#include "ui/axis_labels.h"
#include "ui/command_guard.h"
#include "ui/utf8_text.h"

namespace tsc::ui::analysis {

using tsc::analysis::ValueErrorText;

// Turns a set of measured curves into one trap's E and s. A file goes through reader_ to AddRead
// and AddCurve, which finds Tm once and fills a table row; Recompute then pairs that Tm with the
// rate typed in the row, fits the straight line and redraws the plot and the text. The table rows,
// entries_ and the curves of the global fit share one row index, so curves must be added to and
// removed from all three together. The widgets are all built before the signals are connected, and
// the closing ShowReading and Recompute set the idle, empty state.
HeatingRateTab::HeatingRateTab(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), reader_(new CurveReader(this)) {
  openDialog.filter = FromUtf8(text::kMeasuredFileFilter);
  openDialog.filterIndex = text::kMeasuredFileFilterAll;
  openDialog.defaultExt = FromUtf8(text::kDefaultExt);

  addFileButton = new QPushButton(FromUtf8(text::kAddFileButton));
  addFileButton->setObjectName(QStringLiteral("AddFileButton"));
  removeFileButton = new QPushButton(FromUtf8(text::kRemoveFileButton));
  removeFileButton->setObjectName(QStringLiteral("RemoveFileButton"));
  saveResultsButton = new QPushButton(FromUtf8(text::kSaveResultsButton));
  saveResultsButton->setObjectName(QStringLiteral("RateSaveResultsButton"));
  resultsDialog.filter = FromUtf8(text::kResultsFilter);
  resultsDialog.filterIndex = 1;
  resultsDialog.defaultExt = QStringLiteral("csv");
  curveTable = new QTableWidget(0, kColumnCount);
  curveTable->setObjectName(QStringLiteral("CurveTable"));
  // The labels are set by position, so they must keep the order of the Column enum: file, rate,
  // rate unit, Tm.
  curveTable->setHorizontalHeaderLabels({FromUtf8(text::kColumnFile), FromUtf8(text::kColumnRate),
                                         FromUtf8(text::kColumnRateUnit),
                                         FromUtf8(text::kColumnTm)});
  curveTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  curveTable->horizontalHeader()->setStretchLastSection(true);
  curveTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  resultPanel = new QPlainTextEdit;
  resultPanel->setObjectName(QStringLiteral("RateResultPanel"));
  resultPanel->setReadOnly(true);

  rateChart = new plot::Plot;
  rateChart->setObjectName(QStringLiteral("RateChart"));
  rateChart->SetAxisTitle(plot::Axis::kX, FromUtf8(text::kRateAxisX));
  rateChart->SetAxisTitle(plot::Axis::kY, FromUtf8(text::kRateAxisY));
  rateChart->AddSeries(kLineSeries, plot::SeriesStyle::Line(Qt::black));
  rateChart->AddSeries(kPointSeries, plot::SeriesStyle::Points());

  readStatus = new QLabel;
  readStatus->setObjectName(QStringLiteral("RateReadStatus"));
  readBar = new QProgressBar;
  readBar->setObjectName(QStringLiteral("RateReadBar"));
  readBar->setRange(0, 0);  // moving without a known end
  readBar->setTextVisible(false);
  readBar->setMaximumHeight(14);
  cancelReadButton = new QPushButton(FromUtf8(text::kCancelButton));
  cancelReadButton->setObjectName(QStringLiteral("RateCancelReadButton"));
  // The deconvolution tab's cancel has Esc too; only a shown, enabled
  // button takes it, so the two never meet.
  cancelReadButton->setShortcut(QKeySequence(Qt::Key_Escape));

  constantsChoice = new QComboBox;
  constantsChoice->setObjectName(QStringLiteral("RateConstantsChoice"));
  constantsChoice->addItems({FromUtf8(text::kConstantsCodata), FromUtf8(text::kConstantsClassic)});
  constantsChoice->setToolTip(FromUtf8(text::kConstantsTip));
  celsiusCheck = new QCheckBox(FromUtf8(text::kCelsiusCheck));
  celsiusCheck->setObjectName(QStringLiteral("RateCelsiusCheck"));
  celsiusCheck->setToolTip(FromUtf8(text::kRateCelsiusTip));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(addFileButton);
  buttons->addWidget(removeFileButton);
  buttons->addWidget(saveResultsButton);
  buttons->addStretch(1);
  buttons->addWidget(new QLabel(FromUtf8(text::kConstantsLabel)));
  buttons->addWidget(constantsChoice);
  buttons->addWidget(celsiusCheck);
  auto* reading = new QHBoxLayout;
  reading->addWidget(readStatus, 1);
  reading->addWidget(readBar, 1);
  reading->addWidget(cancelReadButton);
  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addLayout(buttons);
  rightLayout->addLayout(reading);
  rightLayout->addWidget(curveTable, 3);
  rightLayout->addWidget(resultPanel, 1);
  // The panel asks for rates through RateOf, so the global fit and the Tm plot read the same cell
  // and unit. The row it passes must be the curve's row in the table.
  globalFit = new GlobalFitPanel([this](int row) { return RateOf(row); });
  rightLayout->addWidget(globalFit, 1);
  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(rateChart);
  splitter->addWidget(right);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  splitter->setSizes({640, 460});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);

  connect(addFileButton, &QPushButton::clicked, this, &HeatingRateTab::AddFile);
  connect(removeFileButton, &QPushButton::clicked, this, &HeatingRateTab::RemoveSelected);
  connect(saveResultsButton, &QPushButton::clicked, this, &HeatingRateTab::SaveResults);
  connect(cancelReadButton, &QPushButton::clicked, this, &HeatingRateTab::CancelReading);
  connect(reader_, &CurveReader::CurvesRead, this, &HeatingRateTab::AddRead);
  // The bar goes before the message box opens, and ReadDone comes after it is closed, so a
  // listener finds the failed read fully dealt with.
  connect(reader_, &CurveReader::ReadFailed, this, [this](const LoadFailure& failure) {
    ShowReading(false);
    ShowLoadFailure(dialogs_, window(), failure);
    emit ReadDone();
  });
  // itemChanged also comes when the program itself sets an item, so filling_ shuts out the calls
  // made while AddCurve builds a row. Of the cells only the rate is an input here; the unit is a
  // combo box with its own connection.
  connect(curveTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!filling_ && item->column() == kRate) Recompute();
  });
  // The panel gets the new k before its old result is dropped, so whatever is fitted next uses the
  // constants now chosen. The Tm values do not depend on k and are not sought again.
  connect(constantsChoice, &QComboBox::currentIndexChanged, this, [this] {
    globalFit->SetBoltzmannEvPerK(Constants().BoltzmannEvPerK());
    // The global result was of the other constants.
    globalFit->ConstantsChanged();
    Recompute();
  });
  ShowReading(false);
  Recompute();
}

// Index 1 is the second item added to the box, the classic set; any other index, also -1 for no
// choice, gives CODATA 2018. The order of addItems in the constructor must match.
const tsc::analysis::PhysicalConstants& HeatingRateTab::Constants() const {
  return constantsChoice->currentIndex() == 1 ? tsc::analysis::kClassicConstants
                                              : tsc::analysis::kCodata2018;
}

// Stores the curve in entries_ and the global fit and then adds its table row, recomputing once at
// the end when all three agree. A curve without a Tm is still added: its row shows a dash and the
// reason goes to the result panel.
void HeatingRateTab::AddCurve(const tsc::analysis::MeasuredCurve& curve, const QString& name,
                              const QString& note) {
  // Also true after every row has been removed, so the next curve chooses the constants anew. The
  // blocked signal would have recomputed before the curve is in; because it is blocked, the
  // panel's k has to be set here by hand.
  if (entries_.empty()) {
    const QSignalBlocker block(constantsChoice);
    constantsChoice->setCurrentIndex(curve.fromResultFile ? 1 : 0);
    globalFit->SetBoltzmannEvPerK(Constants().BoltzmannEvPerK());
  }
  Entry entry{name, std::nullopt, QString(), {}};
  const auto peak = tsc::analysis::AnalysePeak(curve.temperaturesK, curve.signal, {});
  // Either the Tm or the failure text is set. Recompute relies on this: without a Tm it prints the
  // failure as the row's reason.
  if (peak.status.ok)
    entry.peakTemperatureK = peak.peakTemperatureK;
  else
    entry.failure = QString::fromStdString(peak.status.message);
  if (!note.isEmpty()) entry.warnings << note;
  for (const std::string& warning : peak.warnings)
    entry.warnings << QString::fromStdString(warning);
  entries_.push_back(entry);
  globalFit->AddCurve(curve);

  // Without the flag, setting the rate item would start Recompute while the row has no unit box
  // yet, and RateOf would then take the number as K/min.
  filling_ = true;
  const int row = curveTable->rowCount();
  curveTable->insertRow(row);
  auto* file = new QTableWidgetItem(name);
  // The flags leave out ItemIsEditable, so the name cannot be typed over. The rate item below
  // keeps its default flags and stays editable.
  file->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  curveTable->setItem(row, kFile, file);
  // A file without a rate leaves the cell empty. RateOf then gives nothing and the result panel
  // asks for the rate, until one is typed.
  curveTable->setItem(
      row, kRate,
      new QTableWidgetItem(curve.heatingRateKPerMin
                               ? QString::fromStdString(
                                     tsc::NumberText(*curve.heatingRateKPerMin, Separator()))
                               : QString()));
  auto* unit = new QComboBox;
  unit->addItems({FromUtf8(text::kUnitKPerMinChoice), FromUtf8(text::kUnitKPerSChoice)});
  // The file's rate is in K/min; a rate typed where the file had none is
  // taken in K/s, as tsc-cli's --beta.
  unit->setCurrentIndex(curve.heatingRateKPerMin ? 0 : 1);
  curveTable->setCellWidget(row, kRateUnit, unit);
  // Connected after the first index is set, since filling_ does not guard this signal: connected
  // earlier, choosing K/s would recompute on a half-filled row.
  connect(unit, &QComboBox::currentIndexChanged, this, [this] { Recompute(); });
  // The three decimals are for display only, as 373.15 shown as 373.150; the fit uses the
  // unrounded value in entries_.
  auto* tm = new QTableWidgetItem(
      entry.peakTemperatureK
          ? QString::number(*entry.peakTemperatureK, 'f', 3).replace(QLatin1Char('.'),
                                                                      RegionalDecimalSeparator())
          : QStringLiteral("-"));
  tm->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  if (!entry.failure.isEmpty()) tm->setToolTip(entry.failure);
  if (!entry.warnings.isEmpty()) tm->setToolTip(entry.warnings.join(QLatin1Char('\n')));
  curveTable->setItem(row, kTm, tm);
  filling_ = false;
  Recompute();
}

void HeatingRateTab::AddFile() {
  QStringList paths;
  if (!dialogs_.ExecuteOpenFilesDialog(window(), openDialog, paths)) return;
  AddFiles(paths);
}

void HeatingRateTab::AddFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  // A running read keeps its paths, so the new ones are appended and the whole list is read again:
  // with A running and B and C added, the reader gets A, B and C. The temperature scale is taken
  // from the check box at this moment and goes for the whole list.
  if (!reader_->running()) readingPaths_.clear();
  readingPaths_ += paths;
  reader_->ReadCurves(readingPaths_, celsiusCheck->isChecked()
                                         ? tsc::analysis::TemperatureScale::kCelsius
                                         : tsc::analysis::TemperatureScale::kKelvin);
  ShowReading(true);
}

bool HeatingRateTab::Reading() const { return reader_->running(); }

void HeatingRateTab::UseCurveReadFunction(CurveReadFunction read) {
  reader_->SetReadFunction(std::move(read));
}

void HeatingRateTab::CancelReading() {
  // Without a running read there is nothing to end, and no ReadDone is sent.
  if (!reader_->running()) return;
  reader_->Cancel();
  // ShowReading(false) clears the status label, so the cancelled text must be set after it.
  ShowReading(false);
  readStatus->setText(FromUtf8(text::kReadCancelled));
  emit ReadDone();
}

// Reads readingPaths_ for its text, so the list must be filled before a call with true: one path
// shows the file's name, several show their number. When idle the cancel button stays visible but
// disabled, which also frees Esc.
void HeatingRateTab::ShowReading(bool reading) {
  readBar->setVisible(reading);
  cancelReadButton->setEnabled(reading);
  if (!reading) {
    readStatus->clear();
    return;
  }
  readStatus->setText(readingPaths_.size() == 1
                          ? Fill(text::kReadRunning, {QFileInfo(readingPaths_.first()).fileName()})
                          : Fill(text::kReadFilesRunning, {QString::number(readingPaths_.size())}));
}

// Takes the loads in the order given. The instrument records are tested first, then a single
// curve, and a load with neither is reported as a failure without stopping the loop. The bar is
// hidden before any dialog opens, and ReadDone waits until the last load is handled.
void HeatingRateTab::AddRead(const std::vector<CurveLoad>& loads) {
  ShowReading(false);
  for (const CurveLoad& load : loads) {
    if (load.instrument) {
      // Curves at several rates are often records of one file.
      for (const RecordCurveChoice& choice :
           ChooseRecordCurves(dialogs_, window(), QString::fromUtf8(text::kAnalysisCaption),
                              *load.instrument, QFileInfo(load.path).fileName(), true))
        AddCurve(choice.curve, choice.name);
    } else if (load.curve) {
      AddCurve(*load.curve, QFileInfo(load.path).fileName(), load.note);
    } else {
      ShowLoadFailure(dialogs_, window(), load.failure);
    }
  }
  emit ReadDone();
}

void HeatingRateTab::RemoveSelected() {
  const auto rows = curveTable->selectionModel()->selectedRows();
  std::vector<int> order;
  for (const QModelIndex& index : rows) order.push_back(index.row());
  // Sorting through reverse iterators puts the highest row first, so a removal does not shift the
  // rows still to go. With rows 1 and 3 selected, removing 1 first would turn 3 into 2, and the
  // wrong curve would follow.
  std::sort(order.rbegin(), order.rend());
  for (int row : order) {
    curveTable->removeRow(row);
    entries_.erase(entries_.begin() + row);
    globalFit->RemoveCurve(row);
  }
  // Waits for the end of the loop: within it the table is for a moment one row shorter than
  // entries_, and rates would be read from the wrong rows.
  Recompute();
}

// Rebuilds the text and the plot from entries_ and the rates in the table, keeping nothing from
// the run before. Rows lacking a Tm or a usable rate are named in the text and left out of the
// fit, so the other curves still give a result.
void HeatingRateTab::Recompute() {
  namespace methods = tsc::analysis;
  const char sep = Separator();
  std::vector<methods::PeakAtRate> peaks;
  QStringList lines;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const int row = static_cast<int>(i);
    const Entry& entry = entries_[i];
    // The library's warnings, named by their curve, as tsc-cli gives them.
    for (const QString& warning : entry.warnings)
      lines << FromUtf8(text::kFitWarningPrefix) +
                   QStringLiteral("%1: %2").arg(entry.name, warning);
    // Tested before the rate, so a row lacking both gives one reason: a typed rate would not help
    // while there is no Tm.
    if (!entry.peakTemperatureK) {
      lines << QStringLiteral("%1: %2").arg(entry.name, entry.failure);
      continue;
    }
    const std::optional<double> kPerS = RateOf(row);
    if (!kPerS) {
      lines << Fill(text::kRateNeedsRate, {entry.name});
      continue;
    }
    peaks.push_back({*kPerS, *entry.peakTemperatureK});
  }

  QList<QPointF> points;
  // With Tm = 400 K and a rate of 1 K/s the point is x = 1000/400 = 2.5 and y = ln(160000), about
  // 11.98. RateOf lets through only rates above zero, which the division and the logarithm need.
  for (const auto& peak : peaks)
    points.append(
        QPointF(1000.0 / peak.peakTemperatureK,
                std::log(peak.peakTemperatureK * peak.peakTemperatureK / peak.heatingRateKPerS)));
  rateChart->SetPoints(kPointSeries, points);
  // Cleared before the fit is known, so that a failed fit or an empty table does not keep the line
  // of the former curves.
  rateChart->SetPoints(kLineSeries, {});

  const methods::HeatingRateResult result = methods::HeatingRateMethod(peaks, Constants());
  // With no usable peak the method's message is left out: the rows have already given their own
  // reasons, and an empty table needs none.
  if (!peaks.empty()) {
    if (result.status.ok) {
      lines << Fill(text::kRateEnergy, {QString::fromStdString(ValueErrorText(
                                          result.activationEnergyEv,
                                          result.activationEnergyErrorEv, sep))})
            << Fill(text::kRateFrequency, {QString::fromStdString(ValueErrorText(
                                             result.frequencyFactorPerS,
                                             result.frequencyFactorErrorPerS, sep))})
            << Fill(text::kRateCurves, {QString::number(result.curveCount)});
      if (result.noErrorsReason)
        lines << FromUtf8(text::kFitWarningPrefix) + QString::fromStdString(*result.noErrorsReason);
    } else {
      lines << QString::fromStdString(result.status.message);
    }
  }
  resultPanel->setPlainText(lines.join(QLatin1Char('\n')));

  // Must return here, since points.first() below needs at least one point. The axes get a plain 0
  // to 1 range.
  if (points.isEmpty()) {
    rateChart->SetAxisRange(plot::Axis::kX, 0, 1, 4);
    rateChart->SetAxisRange(plot::Axis::kY, 0, 1, 5);
    return;
  }
  double x0 = points.first().x(), x1 = x0, y0 = points.first().y(), y1 = y0;
  for (const QPointF& point : points) {
    x0 = std::min(x0, point.x());
    x1 = std::max(x1, point.x());
    y0 = std::min(y0, point.y());
    y1 = std::max(y1, point.y());
  }
  if (result.status.ok) {
    // ln(Tm²/β) = (E/k)·(1/Tm) + ln(E/(s·k)), with x = 1000/Tm.
    const double k = Constants().BoltzmannEvPerK();
    // The 1000 makes up for x being 1000/Tm. For E = 1 eV, E/k is about 11600 K, so the line rises
    // by about 11.6 for each unit of x.
    const double slope = result.activationEnergyEv / k / 1000.0;
    const double intercept =
        std::log(result.activationEnergyEv / (result.frequencyFactorPerS * k));
    // Two points are enough for a straight line; it spans the measured x range and does not run on
    // beyond it.
    rateChart->SetPoints(kLineSeries, {QPointF(x0, slope * x0 + intercept),
                                       QPointF(x1, slope * x1 + intercept)});
  }
  // The margin is 8% of the span on each side. A single point, or equal values, has no span and
  // would give an axis of zero width, so a fixed margin steps in: x = 2.5 alone gives 2.475 to
  // 2.525, and y gets 0.1 either way.
  const double xPad = x1 > x0 ? 0.08 * (x1 - x0) : 0.01 * x0;
  const double yPad = y1 > y0 ? 0.08 * (y1 - y0) : 0.1;
  rateChart->SetAxisRange(plot::Axis::kX, x0 - xPad, x1 + xPad, 4);
  rateChart->SetAxisRange(plot::Axis::kY, y0 - yPad, y1 + yPad, 5);
}

std::optional<double> HeatingRateTab::RateOf(int row) const {
  const QTableWidgetItem* rateItem = curveTable->item(row, kRate);
  const std::optional<double> rate = rateItem ? FieldNumber(rateItem->text()) : std::nullopt;
  // Rejects an empty or unreadable cell, zero, negative numbers and infinity; written as !(rate >
  // 0), the test catches NaN too.
  if (!rate || !(*rate > 0) || !std::isfinite(*rate)) return std::nullopt;
  const auto* unit = qobject_cast<QComboBox*>(curveTable->cellWidget(row, kRateUnit));
  // Index 1 is K/s and is returned as typed; K/min is converted, so 120 becomes 2 K/s. A row
  // without its unit box counts as K/min.
  return unit && unit->currentIndex() == 1 ? *rate : KPerSFromKPerMin(*rate);
}

// Fits again from the table, as Recompute does not keep its result. Every curve gets a row in the
// file, also one lacking a rate or a Tm, while only complete pairs enter the fit.
void HeatingRateTab::SaveResults() {
  namespace methods = tsc::analysis;
  std::vector<RateRow> rows;
  std::vector<methods::PeakAtRate> peaks;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::optional<double> rate = RateOf(static_cast<int>(i));
    rows.push_back({entries_[i].name, rate, entries_[i].peakTemperatureK});
    if (rate && entries_[i].peakTemperatureK) peaks.push_back({*rate, *entries_[i].peakTemperatureK});
  }
  if (rows.empty()) {
    dialogs_.MessageBox(window(), FromUtf8(text::kAnalysisCaption),
                        FromUtf8(text::kNoResultsToSave), BoxIcon::kWarning);
    return;
  }
  if (!dialogs_.ExecuteFileDialog(window(), FileDialogKind::kSave, resultsDialog)) return;
  const methods::HeatingRateResult result = methods::HeatingRateMethod(peaks, Constants());
  // A failed fit does not stop the saving: E, s and their errors stay empty and the rows are
  // written all the same.
  std::optional<double> e, s;
  if (result.status.ok) {
    e = result.activationEnergyEv;
    s = result.frequencyFactorPerS;
  }
  // The global fit's result is passed as a pointer into the panel's own optional, or null when no
  // result is held, so it must be used before the curves or constants change.
  const std::string bytes =
      HeatingRateResults(rows, e, result.status.ok ? result.activationEnergyErrorEv : std::nullopt,
                         s, result.status.ok ? result.frequencyFactorErrorPerS : std::nullopt,
                         globalFit->lastResult() ? &*globalFit->lastResult() : nullptr);
  if (!WriteFileBytes(resultsDialog.fileName, bytes))
    dialogs_.MessageBox(window(), FromUtf8(text::kAnalysisCaption),
                        Fill(text::kCannotWrite, {resultsDialog.fileName}), BoxIcon::kWarning);
}

}  // namespace tsc::ui::analysis
