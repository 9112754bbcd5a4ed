/*
 * Lets the user place start peaks on a measured curve, fit them, run two single-peak methods and
 * export the outcome. SetCurve brings the data; clicks in the chart, the peak search and edits in
 * the table then change startPeaks_, which stays in ascending order. StartFit copies the curve,
 * the peaks and the choices into a description for runner_, and ShowFit receives the result and
 * keeps it in fit_. A change to peaks, range or model goes through DropFit, so a fit is not shown
 * beside inputs it was not made from. Refresh redraws plot, table and result panel from these
 * members, so a handler changes the members first and refreshes last.
 */
#include "ui/analysis/deconvolution_tab.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/fit/fit_curve.h"
#include "analysis/fit/start_values.h"
#include "analysis/number_cell.h"
#include "core/number_text.h"
#include "text/analysis_ui_texts.h"
#include "ui/analysis/chart_export.h"
#include "ui/analysis/curve_chart_view.h"
#include "ui/analysis/curve_plot.h"
#include "ui/analysis/fit_runner.h"
#include "ui/analysis/peak_methods.h"
#include "ui/analysis/peak_table.h"
#include "ui/analysis/value_text.h"
#include "ui/axis_labels.h"

namespace tsc::ui::analysis {

namespace fit = tsc::analysis::fit;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Puts the arguments in place of the "%s" marks from left to right. Arguments left over when the
// marks run out are dropped, and marks without an argument stay in the text.
QString Fill(const char* format, const QStringList& args) {
  QString text = U(format);
  qsizetype from = 0;
  for (const QString& arg : args) {
    const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
    if (at < 0) break;
    text.replace(at, 2, arg);
    // The search goes on behind the inserted text, so a "%s" inside an argument, such as a file
    // name, is not filled. With "%s: %s" and the arguments "a%s" and "b", from becomes 3, the next
    // mark is found at 5, and the result is "a%s: b".
    from = at + arg.size();
  }
  return text;
}

char Separator() { return RegionalDecimalSeparator().toLatin1(); }

// A field's number: the regional decimal separator or a point.
std::optional<double> FieldNumber(const QString& text) {
  const std::string s = text.trimmed().toStdString();
  // The regional separator is tried first, so a text that could be read both ways gets its
  // regional meaning. An empty result means that neither reading gave a number.
  for (char sep : {Separator(), '.'}) {
    const auto cell = tsc::analysis::ReadNumberCell(s, sep);
    if (cell.kind == tsc::analysis::CellKind::kNumber) return cell.value;
  }
  return std::nullopt;
}

// The button has no parent yet; it gets one when its layout is installed on a widget.
QPushButton* Button(const char* caption, const char* name) {
  auto* button = new QPushButton(U(caption));
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// The tab keeps only a reference to dialogs, which must outlive it. The control pointers are null
// until BuildLayout has run, so Bind and SetBusy, which dereference them, have to come after it.
DeconvolutionTab::DeconvolutionTab(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), runner_(new FitRunner(fit::FitCurve, this)) {
  for (FileDialogState* state : {&csvDialog, &pngDialog, &svgDialog}) state->filterIndex = 1;
  csvDialog.filter = U(text::kCsvFilter);
  csvDialog.defaultExt = QStringLiteral("csv");
  pngDialog.filter = U(text::kPngFilter);
  pngDialog.defaultExt = QStringLiteral("png");
  svgDialog.filter = U(text::kSvgFilter);
  svgDialog.defaultExt = QStringLiteral("svg");
  BuildLayout();
  Bind();
  SetBusy(false);
}

// runner_ is a child object, so the QWidget base deletes it, after the members of this class are
// gone.
DeconvolutionTab::~DeconvolutionTab() = default;

// Creates the controls without parents; they get them when the layouts are installed and the
// splitter takes both sides. No signal is connected here, so setting the first values triggers no
// handler of the tab.
void DeconvolutionTab::BuildLayout() {
  // The picture exports draw this widget, so what belongs in a saved picture goes into its layout.
  // The hint on using the chart is added to the outer layout and stays out of it.
  chartArea = new QWidget;
  chartArea->setObjectName(QStringLiteral("ChartArea"));
  curveLabel = new QLabel;
  curveLabel->setObjectName(QStringLiteral("CurveLabel"));
  plot = new CurvePlot;
  auto* hint = new QLabel(U(text::kChartHint));
  auto* chartLayout = new QVBoxLayout(chartArea);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  chartLayout->addWidget(curveLabel);
  chartLayout->addWidget(plot, 1);
  auto* left = new QWidget;
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(chartArea, 1);
  leftLayout->addWidget(hint);

  auto* choices = new QGroupBox(U(text::kChoicesGroup));
  auto* form = new QFormLayout(choices);
  orderChoice = new QComboBox;
  orderChoice->setObjectName(QStringLiteral("OrderChoice"));
  // StartFit turns the index into the peak order, so the entries must stay in step with its array:
  // 0 first, 1 second, 2 general.
  orderChoice->addItems({U(text::kOrderFirstChoice), U(text::kOrderSecondChoice),
                         U(text::kOrderGeneralChoice)});
  // The general order covers the other two; measured curves rarely keep to either.
  orderChoice->setCurrentIndex(2);
  backgroundChoice = new QComboBox;
  backgroundChoice->setObjectName(QStringLiteral("BackgroundChoice"));
  // Read by index in StartFit as well: 0 none, 1 linear, 2 exponential.
  backgroundChoice->addItems({U(text::kBackgroundNoneChoice), U(text::kBackgroundLinearChoice),
                              U(text::kBackgroundExpChoice)});
  rangeLowEdit = new QLineEdit;
  rangeLowEdit->setObjectName(QStringLiteral("RangeLowEdit"));
  rangeHighEdit = new QLineEdit;
  rangeHighEdit->setObjectName(QStringLiteral("RangeHighEdit"));
  auto* range = new QHBoxLayout;
  range->addWidget(rangeLowEdit);
  range->addWidget(new QLabel(U(text::kRangeTo)));
  range->addWidget(rangeHighEdit);
  heatingRateEdit = new QLineEdit;
  heatingRateEdit->setObjectName(QStringLiteral("HeatingRateEdit"));
  rateUnitChoice = new QComboBox;
  rateUnitChoice->setObjectName(QStringLiteral("RateUnitChoice"));
  // Index 0 must stay K/min: ReadRate divides by 60 for it, and SetCurve selects it for a rate
  // taken from the file.
  rateUnitChoice->addItems({U(text::kUnitKPerMinChoice), U(text::kUnitKPerSChoice)});
  auto* rate = new QHBoxLayout;
  rate->addWidget(heatingRateEdit, 1);
  rate->addWidget(rateUnitChoice);
  peakCountSpin = new QSpinBox;
  peakCountSpin->setObjectName(QStringLiteral("PeakCountSpin"));
  peakCountSpin->setRange(1, fit::kMaxPeaks);
  // The number only caps how many peaks FindPeaks keeps. Peaks added by hand are limited by
  // kMaxPeaks alone.
  peakCountSpin->setValue(5);
  form->addRow(U(text::kOrderLabel), orderChoice);
  form->addRow(U(text::kBackgroundLabel), backgroundChoice);
  form->addRow(U(text::kRangeLabel), range);
  form->addRow(U(text::kHeatingRateLabel), rate);
  form->addRow(U(text::kPeakCountLabel), peakCountSpin);

  findPeaksButton = Button(text::kFindPeaksButton, "FindPeaksButton");
  clearPeaksButton = Button(text::kClearPeaksButton, "ClearPeaksButton");
  fitButton = Button(text::kFitButton, "FitButton");
  cancelButton = Button(text::kCancelButton, "CancelButton");
  initialRiseButton = Button(text::kInitialRiseButton, "InitialRiseButton");
  chenButton = Button(text::kChenButton, "ChenButton");
  // Keys for the three actions used most, shown in their tool tips.
  const struct {
    QPushButton* button;
    QKeySequence key;
  } keys[] = {{findPeaksButton, QKeySequence(Qt::Key_F4)},
              {fitButton, QKeySequence(Qt::Key_F5)},
              {cancelButton, QKeySequence(Qt::Key_Escape)}};
  // The shortcut is set after the caption because QAbstractButton::setText replaces a button's
  // shortcut. A disabled button does not react to its key, so SetBusy also decides which keys
  // work: Esc during a fit, F4 and F5 otherwise.
  for (const auto& k : keys) {
    k.button->setShortcut(k.key);
    k.button->setToolTip(k.key.toString(QKeySequence::NativeText));
  }
  auto* buttons = new QGridLayout;
  buttons->addWidget(findPeaksButton, 0, 0);
  buttons->addWidget(clearPeaksButton, 0, 1);
  buttons->addWidget(fitButton, 1, 0);
  buttons->addWidget(cancelButton, 1, 1);
  buttons->addWidget(initialRiseButton, 2, 0);
  buttons->addWidget(chenButton, 2, 1);

  busyBar = new QProgressBar;
  busyBar->setObjectName(QStringLiteral("BusyBar"));
  busyBar->setRange(0, 0);  // moving without a known end
  busyBar->setTextVisible(false);
  busyBar->setMaximumHeight(14);
  statusLabel = new QLabel;
  statusLabel->setObjectName(QStringLiteral("StatusLabel"));
  auto* busy = new QHBoxLayout;
  busy->addWidget(statusLabel, 1);
  busy->addWidget(busyBar, 1);

  peakTable = new PeakTable;
  resultPanel = new QPlainTextEdit;
  resultPanel->setObjectName(QStringLiteral("ResultPanel"));
  resultPanel->setReadOnly(true);
  resultPanel->setPlaceholderText(U(text::kResultsTitle));

  exportCsvButton = Button(text::kExportCsvButton, "ExportCsvButton");
  exportPngButton = Button(text::kExportPngButton, "ExportPngButton");
  exportSvgButton = Button(text::kExportSvgButton, "ExportSvgButton");
  copyTableButton = Button(text::kCopyTableButton, "CopyTableButton");
  auto* exports = new QGridLayout;
  exports->addWidget(exportCsvButton, 0, 0);
  exports->addWidget(copyTableButton, 0, 1);
  exports->addWidget(exportPngButton, 1, 0);
  exports->addWidget(exportSvgButton, 1, 1);

  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(choices);
  rightLayout->addLayout(buttons);
  rightLayout->addLayout(busy);
  // Spare height is shared 3 to 2 between the table and the result panel; the rows of controls
  // keep their own height.
  rightLayout->addWidget(peakTable, 3);
  rightLayout->addWidget(resultPanel, 2);
  rightLayout->addLayout(exports);

  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(left);
  splitter->addWidget(right);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);
  // Keeps the user from dragging one side down to nothing.
  splitter->setChildrenCollapsible(false);
  // The table's seven columns with their errors need about 620 pixels.
  splitter->setSizes({600, 640});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);
}

// Connects the controls once, at construction. The chart stays enabled during a fit so that it can
// be zoomed, which is why its three handlers ask Busy() themselves.
void DeconvolutionTab::Bind() {
  CurveChartView* view = plot->MainView();
  connect(view, &CurveChartView::PeakAddRequested, this, [this](double t) {
    if (!Busy()) AddPeak(t);
  });
  connect(view, &CurveChartView::PeakRemoveRequested, this, [this](double t, double tolerance) {
    if (!Busy()) RemovePeakNear(t, tolerance);
  });
  connect(view, &CurveChartView::RangeMarked, this, [this](double low, double high) {
    if (!Busy()) SetRangeFields(low, high);
  });
  connect(findPeaksButton, &QPushButton::clicked, this, &DeconvolutionTab::FindPeaks);
  connect(clearPeaksButton, &QPushButton::clicked, this, [this] {
    // DropFit redraws from startPeaks_, so the list has to be emptied before the call.
    startPeaks_.clear();
    DropFit();
  });
  connect(fitButton, &QPushButton::clicked, this, &DeconvolutionTab::StartFit);
  connect(cancelButton, &QPushButton::clicked, this, &DeconvolutionTab::CancelFit);
  connect(chenButton, &QPushButton::clicked, this, &DeconvolutionTab::RunChen);
  connect(initialRiseButton, &QPushButton::clicked, this, &DeconvolutionTab::RunInitialRise);
  connect(exportCsvButton, &QPushButton::clicked, this, &DeconvolutionTab::ExportCsv);
  connect(exportPngButton, &QPushButton::clicked, this, [this] { ExportPicture(false); });
  connect(exportSvgButton, &QPushButton::clicked, this, [this] { ExportPicture(true); });
  connect(copyTableButton, &QPushButton::clicked, this, &DeconvolutionTab::CopyTable);
  // Queued: the edit rebuilds the table, which must not happen inside its
  // own change signal.
  connect(peakTable, &PeakTable::StartEdited, this, &DeconvolutionTab::EditStart,
          Qt::QueuedConnection);
  connect(runner_, &FitRunner::Finished, this, &DeconvolutionTab::ShowFit);
  // A fit belongs to its choices and range: changing one drops it.
  for (QComboBox* box : {orderChoice, backgroundChoice})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { DropFit(); });
  // textEdited comes only from typing, not from setText. SetRangeFields can therefore fill both
  // fields without running this handler twice, and does the same work itself.
  for (QLineEdit* edit : {rangeLowEdit, rangeHighEdit})
    connect(edit, &QLineEdit::textEdited, this, [this] {
      DropFit();
      std::optional<double> low, high;
      // A half-typed or empty field gives no value here and is passed on as an open end without a
      // message. The complaint waits until ReadRange needs the number.
      low = FieldNumber(rangeLowEdit->text());
      high = FieldNumber(rangeHighEdit->text());
      plot->SetRange(low, high);
    });
}

// Replaces everything that belongs to the previous curve, method results included. The running fit
// is cancelled through the runner and not through CancelFit, so the controls are released by
// SetBusy below and this function emits no FitDone of its own.
void DeconvolutionTab::SetCurve(const tsc::analysis::MeasuredCurve& curve, const QString& name) {
  runner_->Cancel();
  curve_ = curve;
  startPeaks_.clear();
  fit_.reset();
  fitSummary_.clear();
  methodLines_.clear();
  rangeLowEdit->clear();
  rangeHighEdit->clear();
  // The file's rate is in K/min, so the unit is set along with the number. Without a rate the
  // field is emptied and the unit stays as the user left it.
  if (curve.heatingRateKPerMin) {
    heatingRateEdit->setText(
        QString::fromStdString(tsc::NumberText(*curve.heatingRateKPerMin, Separator())));
    rateUnitChoice->setCurrentIndex(0);
  } else {
    heatingRateEdit->clear();
  }
  curveLabel->setText(Fill(text::kCurveCaption,
                           {name, QString::number(curve.temperaturesK.size())}));
  // The factor counts units per ampere and is inverted here: a factor of 1e12 gives 1e-12 A per
  // unit. A missing unit or a factor that is not positive leaves the value empty, which also
  // avoids a division by zero.
  std::optional<double> amperesPerUnit;
  if (curve.currentUnit && curve.currentUnit->factor > 0)
    amperesPerUnit = 1.0 / curve.currentUnit->factor;
  // The plot gets the curve before Refresh, which reads the plot's scale for the table.
  plot->SetCurve(curve.temperaturesK, curve.signal, amperesPerUnit);
  SetBusy(false);
  Refresh();
}

// Asks the runner each time, so the tab has no flag of its own that could differ from it.
bool DeconvolutionTab::Busy() const { return runner_->Running(); }

// Adds a start peak within the measured range, both ends included. The check relies on the curve's
// temperatures ascending, as it takes the first and last for the limits.
void DeconvolutionTab::AddPeak(double temperatureK) {
  // NaN has to be caught here: it would pass the range check below, because both comparisons with
  // it are false.
  if (curve_.temperaturesK.empty() || !std::isfinite(temperatureK)) return;
  if (temperatureK < curve_.temperaturesK.front() || temperatureK > curve_.temperaturesK.back())
    return;
  if (static_cast<int>(startPeaks_.size()) >= fit::kMaxPeaks) {
    Message(Fill(text::kTooManyPeaks, {QString::number(fit::kMaxPeaks)}));
    return;
  }
  // Inserting at the upper bound keeps the list ascending without a sort: 320 added to {300, 350}
  // goes to index 1. An equal temperature is placed after the one already there, so duplicates are
  // possible.
  startPeaks_.insert(std::upper_bound(startPeaks_.begin(), startPeaks_.end(), temperatureK),
                     temperatureK);
  DropFit();
}

void DeconvolutionTab::RemovePeakNear(double temperatureK, double toleranceK) {
  // A fitted peak is hit where it is drawn; a start where its marker is.
  int best = -1;
  // Starting from the tolerance makes one comparison do for both the limit and the nearest peak.
  // With peaks at 300 and 310, a tolerance of 8 and a click at 306, the first is accepted at
  // distance 6 and then gives way to the second at distance 4. On a tie the later peak wins.
  double bestDistance = toleranceK;
  for (std::size_t i = 0; i < startPeaks_.size(); ++i) {
    double at = startPeaks_[i];
    // Fitted peaks are matched to the starts by index, so both lists must have the same order. The
    // index check covers a fit with fewer peaks than starts.
    if (fit_ && i < fit_->peaks.size()) at = fit_->peaks[i].tmK;
    const double distance = std::fabs(at - temperatureK);
    if (distance <= bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  if (best < 0) return;
  startPeaks_.erase(startPeaks_.begin() + best);
  DropFit();
}

// Takes a temperature typed into the table. A negative row becomes a huge index in the cast and
// fails the size check.
void DeconvolutionTab::EditStart(int row, const QString& text) {
  const auto r = static_cast<std::size_t>(row);
  const std::optional<double> value = FieldNumber(text);
  if (r < startPeaks_.size() && value && curve_.temperaturesK.size() > 1 &&
      *value >= curve_.temperaturesK.front() && *value <= curve_.temperaturesK.back()) {
    startPeaks_[r] = *value;
    // An edit can carry a peak past its neighbours: 370 typed over the 300 of {300, 350, 400}
    // gives {350, 370, 400}, so the peak moves from row 0 to row 1.
    std::sort(startPeaks_.begin(), startPeaks_.end());
    DropFit();
    return;
  }
  // Only a text that is not a number is reported. A number outside the curve is undone without a
  // message.
  if (!value) Message(Fill(text::kBadNumberField, {U(text::kColumnStartTm), text}));
  // Put back what the row held.
  Refresh();
}

// Used for a range marked in the chart. A later fit reads the rounded text of the fields through
// ReadRange, not lowK and highK, so what the user sees is what counts.
void DeconvolutionTab::SetRangeFields(double lowK, double highK) {
  rangeLowEdit->setText(QString::fromStdString(ValueText(lowK, Separator(), 5)));
  rangeHighEdit->setText(QString::fromStdString(ValueText(highK, Separator(), 5)));
  plot->SetRange(lowK, highK);
  DropFit();
}

// The fit and its summary go together, or the panel would describe a fit that is no longer drawn.
// The lines of the Chen and initial rise methods stay.
void DeconvolutionTab::DropFit() {
  fit_.reset();
  fitSummary_.clear();
  Refresh();
}

// Brings the plot, table and result panel in line with the members and changes none of them.
void DeconvolutionTab::Refresh() {
  if (fit_) {
    plot->SetFit(fit_->curves);
  } else {
    plot->ClearFit();
  }
  plot->SetStartPeaks(startPeaks_);
  peakTable->Show(startPeaks_, fit_ ? &*fit_ : nullptr,
                  QString::fromStdString(plot->Scale().unitText), plot->Scale().factor);
  ShowResults();
}

// Joins the fit's summary and the lines of the last method, with a blank line between them only if
// both are there. The methods call it directly, since they change nothing in the plot or table.
void DeconvolutionTab::ShowResults() {
  QStringList lines;
  if (!fitSummary_.isEmpty()) lines << fitSummary_;
  if (!methodLines_.isEmpty()) {
    if (!lines.isEmpty()) lines << QString();
    lines << methodLines_;
  }
  resultPanel->setPlainText(lines.join(QLatin1Char('\n')));
}

// Switches between fitting and idle. The plot is missing from the list on purpose, as it can still
// be zoomed during a fit; a new control that changes the input of a fit belongs in the list.
void DeconvolutionTab::SetBusy(bool busy) {
  for (QWidget* w : std::initializer_list<QWidget*>{
           findPeaksButton, clearPeaksButton, fitButton, initialRiseButton, chenButton,
           exportCsvButton, exportPngButton, exportSvgButton, copyTableButton, orderChoice,
           backgroundChoice, rangeLowEdit, rangeHighEdit, heatingRateEdit, rateUnitChoice,
           peakCountSpin, peakTable})
    w->setEnabled(!busy);
  cancelButton->setEnabled(busy);
  busyBar->setVisible(busy);
  // On the way back to idle the label is left alone, so that the caller can write how the fit
  // ended.
  if (busy) statusLabel->setText(U(text::kFitRunning));
}

void DeconvolutionTab::Message(const QString& text) {
  dialogs_.MessageBox(window(), U(text::kAnalysisCaption), text, BoxIcon::Warning);
}

// An empty field leaves its end open and is no error, so callers must accept either value missing.
// With 300 in the first field and nothing in the second, the range runs from 300 to the end of the
// curve.
bool DeconvolutionTab::ReadRange(std::optional<double>& lowK, std::optional<double>& highK) {
  lowK.reset();
  highK.reset();
  const struct {
    QLineEdit* edit;
    std::optional<double>* value;
  } fields[] = {{rangeLowEdit, &lowK}, {rangeHighEdit, &highK}};
  for (const auto& f : fields) {
    if (f.edit->text().trimmed().isEmpty()) continue;
    *f.value = FieldNumber(f.edit->text());
    if (!*f.value) {
      Message(Fill(text::kBadNumberField, {U(text::kRangeLabel), f.edit->text()}));
      return false;
    }
  }
  // Written as a negated "less than" so that equal ends and NaN are refused too.
  if (lowK && highK && !(*lowK < *highK)) {
    Message(U(text::kBadRange));
    return false;
  }
  return true;
}

// Gives the rate in K/s. An empty field also returns true, with no value set, so true does not
// mean that there is a rate.
bool DeconvolutionTab::ReadRate(std::optional<double>& kPerS) {
  kPerS.reset();
  if (heatingRateEdit->text().trimmed().isEmpty()) return true;
  const std::optional<double> value = FieldNumber(heatingRateEdit->text());
  if (!value) {
    Message(Fill(text::kBadNumberField, {U(text::kHeatingRateLabel), heatingRateEdit->text()}));
    return false;
  }
  // The negated comparison also catches NaN; infinity needs the second test.
  if (!(*value > 0) || !std::isfinite(*value)) {
    Message(U(text::kBadRate));
    return false;
  }
  // 120 K/min becomes 2 K/s.
  kPerS = rateUnitChoice->currentIndex() == 0 ? *value / 60.0 : *value;
  return true;
}

// Checks the input, copies it into a description and hands that to the runner. Nothing shown is
// changed until all the checks have passed, so a refused start leaves the old fit in place.
void DeconvolutionTab::StartFit() {
  if (Busy() || curve_.temperaturesK.empty()) return;
  if (startPeaks_.empty()) {
    Message(U(text::kNoPeaksToFit));
    return;
  }
  fit::FitDescription d;
  // The second field group is read only if the first was good, so the user gets one message at a
  // time.
  if (!ReadRange(d.rangeLowK, d.rangeHighK) || !ReadRate(d.heatingRateKPerS)) return;
  d.temperaturesK = curve_.temperaturesK;
  d.intensities = curve_.signal;
  d.startPeakTemperaturesK = startPeaks_;
  // The clamp turns the -1 of a box without a selection into 0, which keeps the index inside the
  // array.
  d.order = std::array{fit::PeakOrder::First, fit::PeakOrder::Second,
                       fit::PeakOrder::General}[static_cast<std::size_t>(
      std::clamp(orderChoice->currentIndex(), 0, 2))];
  d.background = std::array{fit::BackgroundKind::None, fit::BackgroundKind::Linear,
                            fit::BackgroundKind::Exponential}[static_cast<std::size_t>(
      std::clamp(backgroundChoice->currentIndex(), 0, 2))];
  // The old fit is cleared before the new one starts, so while it runs the chart shows the curve
  // and the start peaks only. If the new fit fails, no older result is left to be taken for it.
  fit_.reset();
  fitSummary_.clear();
  Refresh();
  runner_->Start(std::move(d));
  SetBusy(true);
}

// Does what ShowFit does for a finished fit: frees the controls, writes the status and emits
// FitDone, so that a listener waiting for the end hears of a cancel too.
void DeconvolutionTab::CancelFit() {
  if (!Busy()) return;
  runner_->Cancel();
  SetBusy(false);
  statusLabel->setText(U(text::kFitCancelled));
  emit FitDone();
}

void DeconvolutionTab::ShowFit(const fit::FitResult& result) {
  SetBusy(false);
  statusLabel->setText(QString::fromStdString(result.message));
  fitSummary_ = FitSummaryLines(result, Separator()).join(QLatin1Char('\n'));
  // An unusable result still shows its message and summary, but fit_ stays empty. No fitted curves
  // are then drawn, and ExportCsv refuses.
  if (result.usable()) fit_ = result;
  // Refresh runs before the signal, so listeners find CurrentFit() and the display up to date.
  Refresh();
  emit FitDone();
}

// Searches the chosen range and replaces all the start peaks, those placed by hand included.
void DeconvolutionTab::FindPeaks() {
  if (Busy() || curve_.temperaturesK.size() < 5) return;
  std::optional<double> low, high;
  if (!ReadRange(low, high)) return;
  std::vector<double> t, y;
  for (std::size_t i = 0; i < curve_.temperaturesK.size(); ++i) {
    const double k = curve_.temperaturesK[i];
    // An end that was left open does not filter; points exactly on a limit are kept.
    if ((low && k < *low) || (high && k > *high)) continue;
    t.push_back(k);
    y.push_back(curve_.signal[i]);
  }
  std::vector<double> found;
  // With fewer than five points in the range the search is skipped, found stays empty, and the
  // table ends up without peaks.
  if (t.size() >= 5) found = fit::FindPeakTemperatures(t, y);
  // The cut comes before the sort, so it follows the order in which the finder returned the peaks.
  // With a limit of 2, {400, 300, 350} becomes {400, 300} and then {300, 400}; sorting first would
  // always drop the highest temperatures.
  if (found.size() > static_cast<std::size_t>(peakCountSpin->value()))
    found.resize(static_cast<std::size_t>(peakCountSpin->value()));
  std::sort(found.begin(), found.end());
  startPeaks_ = found;
  DropFit();
}

// Applies Chen's method to one peak and needs no fit: CurveOfPeak gets a null pointer if there is
// none. The rate may be empty as well and is passed on like that.
void DeconvolutionTab::RunChen() {
  if (Busy()) return;
  std::optional<double> low, high, rate;
  if (!ReadRange(low, high) || !ReadRate(rate)) return;
  int peak = peakTable->SelectedPeak();
  // With one start peak or none there is nothing to choose between, so a missing selection means
  // the first.
  if (peak < 0 && startPeaks_.size() <= 1) peak = 0;
  if (peak < 0) {
    Message(U(text::kSelectPeakFirst));
    return;
  }
  const PeakCurve curve = CurveOfPeak(curve_, fit_ ? &*fit_ : nullptr, peak, low, high);
  // Replaces the lines of the method run before, so the panel shows one method at a time. Peaks
  // are counted from 0 here and from 1 in the text.
  methodLines_ = ChenLines(curve, peak + 1, rate, Separator());
  ShowResults();
}

// Works like RunChen but does not read the heating rate, so a bad entry in that field does not
// stop it.
void DeconvolutionTab::RunInitialRise() {
  if (Busy()) return;
  std::optional<double> low, high;
  if (!ReadRange(low, high)) return;
  int peak = peakTable->SelectedPeak();
  if (peak < 0 && startPeaks_.size() <= 1) peak = 0;
  if (peak < 0) {
    Message(U(text::kSelectPeakFirst));
    return;
  }
  const PeakCurve curve = CurveOfPeak(curve_, fit_ ? &*fit_ : nullptr, peak, low, high);
  methodLines_ = InitialRiseLines(curve, peak + 1, Separator());
  ShowResults();
}

// Writes the fitted result and therefore needs a fit, unlike the picture exports and the copied
// table.
void DeconvolutionTab::ExportCsv() {
  if (!fit_) {
    Message(U(text::kNoFitToExport));
    return;
  }
  // csvDialog is both input and output: the name chosen is read from it below, and its settings
  // remain for the next export.
  if (!dialogs_.ExecuteFileDialog(window(), FileDialogKind::Save, csvDialog)) return;
  if (!WriteFileBytes(csvDialog.fileName, FitCsv(*fit_)))
    Message(Fill(text::kCannotWrite, {csvDialog.fileName}));
}

void DeconvolutionTab::ExportPicture(bool svg) {
  // Each format has a state of its own, so the filter, extension and file name of one do not leak
  // into the other.
  FileDialogState& state = svg ? svgDialog : pngDialog;
  if (!dialogs_.ExecuteFileDialog(window(), FileDialogKind::Save, state)) return;
  const bool ok = svg ? SaveSvg(chartArea, state.fileName) : SavePng(chartArea, state.fileName);
  if (!ok) Message(Fill(text::kCannotWrite, {state.fileName}));
}

void DeconvolutionTab::CopyTable() {
  QApplication::clipboard()->setText(peakTable->CopyText());
  statusLabel->setText(U(text::kCopied));
}

}  // namespace tsc::ui::analysis
