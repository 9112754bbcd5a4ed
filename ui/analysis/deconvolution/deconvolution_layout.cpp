// SPDX-License-Identifier: GPL-3.0-or-later
// The deconvolution tab's widgets and where they sit: the chart on the left;
// the choices, buttons, status, peak table, results and exports on the right.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "analysis/fit/background_models.h"
#include "analysis/fit/fit_settings.h"
#include "analysis/fit/fit_description.h"
#include "analysis/fit/monte_carlo.h"
#include "analysis/fit/peak_models.h"
#include "text/analysis_ui_texts.h"
#include "text/analysis_window_texts.h"
#include "ui/analysis/curve_plot.h"
#include "ui/analysis/deconvolution/deconvolution_tab.h"
#include "ui/analysis/deconvolution/peak_table.h"
#include "ui/utf8_text.h"

namespace tsc::ui::analysis {

namespace fit = tsc::analysis::fit;

namespace {


// A button, its caption and its object name.
struct ButtonRole {
  QPushButton** button;
  const char* caption;
  const char* name;
};

void MakeButtons(std::initializer_list<ButtonRole> roles) {
  for (const ButtonRole& role : roles) {
    *role.button = new QPushButton(FromUtf8(role.caption));
    (*role.button)->setObjectName(QString::fromLatin1(role.name));
  }
}

QLineEdit* Edit(const char* name) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

QHBoxLayout* Pair(QLineEdit* low, QLineEdit* high) {
  auto* row = new QHBoxLayout;
  row->addWidget(low);
  row->addWidget(new QLabel(FromUtf8(text::kRangeTo)));
  row->addWidget(high);
  return row;
}

// A grid of widgets and layouts, row by row, each added in its listed order
// (the order keys move the focus in).
QGridLayout* Grid(std::initializer_list<std::initializer_list<QObject*>> rows) {
  auto* grid = new QGridLayout;
  int row = 0;
  for (const auto& items : rows) {
    int column = 0;
    for (QObject* item : items) {
      if (auto* layout = qobject_cast<QLayout*>(item))
        grid->addLayout(layout, row, column);
      else
        grid->addWidget(qobject_cast<QWidget*>(item), row, column);
      ++column;
    }
    ++row;
  }
  return grid;
}

// Each button's key, shown in its tool tip.
void SetKeys(std::initializer_list<std::pair<QPushButton*, QKeySequence>> keys) {
  for (const auto& [button, key] : keys) {
    button->setShortcut(key);
    button->setToolTip(key.toString(QKeySequence::NativeText));
  }
}

}  // namespace

// The chart with the curve's name and the view's choice above it, the hint below.
QWidget* DeconvolutionTab::BuildChartSide() {
  chartArea = new QWidget;
  chartArea->setObjectName(QStringLiteral("ChartArea"));
  curveLabel = new QLabel;
  curveLabel->setObjectName(QStringLiteral("CurveLabel"));
  plot = new CurvePlot;
  chartHint = new QLabel(FromUtf8(text::kChartHint));
  chartHint->setObjectName(QStringLiteral("ChartHint"));
  auto* chartLayout = new QVBoxLayout(chartArea);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  // The view's one choice beside the curve's name, where the hint's width
  // leaves room.
  logScaleCheck = new QCheckBox(FromUtf8(text::kLogScaleCheck));
  logScaleCheck->setObjectName(QStringLiteral("LogScaleCheck"));
  auto* top = new QHBoxLayout;
  top->addWidget(curveLabel, 1);
  top->addWidget(logScaleCheck);
  chartLayout->addLayout(top);
  chartLayout->addWidget(plot, 1);
  auto* left = new QWidget;
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(chartArea, 1);
  leftLayout->addWidget(chartHint);
  return left;
}

// The fit's choices and the fields of the range, rate, peak count and rise.
QWidget* DeconvolutionTab::BuildChoices() {
  auto* choices = new QGroupBox(FromUtf8(text::kChoicesGroup));
  auto* form = new QFormLayout(choices);
  orderChoice = new QComboBox;
  orderChoice->setObjectName(QStringLiteral("OrderChoice"));
  // Each choice holds its model, so nothing depends on where it stands.
  for (const fit::PeakModel& model : fit::PeakModels())
    orderChoice->addItem(FromUtf8(model.choice), static_cast<int>(model.order));
  // The general order covers the other two; measured curves rarely keep to either.
  orderChoice->setCurrentIndex(orderChoice->findData(static_cast<int>(fit::PeakOrder::kGeneral)));
  backgroundChoice = new QComboBox;
  backgroundChoice->setObjectName(QStringLiteral("BackgroundChoice"));
  for (const fit::BackgroundModel& model : fit::BackgroundModels())
    backgroundChoice->addItem(FromUtf8(model.name), static_cast<int>(model.kind));
  rangeLowEdit = Edit("RangeLowEdit");
  rangeHighEdit = Edit("RangeHighEdit");
  heatingRateEdit = Edit("HeatingRateEdit");
  heatingRateEdit->setPlaceholderText(FromUtf8(text::kRatePlaceholder));
  rateUnitChoice = new QComboBox;
  rateUnitChoice->setObjectName(QStringLiteral("RateUnitChoice"));
  rateUnitChoice->addItems({FromUtf8(text::kUnitKPerMinChoice), FromUtf8(text::kUnitKPerSChoice)});
  // A rate typed without a file's is in K/s, as tsc-cli's --beta.
  rateUnitChoice->setCurrentIndex(1);
  areaEdit = Edit("AreaEdit");
  areaEdit->setPlaceholderText(FromUtf8(text::kAreaPlaceholder));
  auto* rate = new QHBoxLayout;
  rate->addWidget(heatingRateEdit, 2);
  rate->addWidget(rateUnitChoice);
  rate->addWidget(new QLabel(FromUtf8(text::kAreaLabel)));
  rate->addWidget(areaEdit, 1);
  peakCountSpin = new QSpinBox;
  peakCountSpin->setObjectName(QStringLiteral("PeakCountSpin"));
  peakCountSpin->setRange(0, fit::kMaxPeaks);
  peakCountSpin->setSpecialValueText(FromUtf8(text::kPeakCountAuto));
  peakCountSpin->setValue(5);
  peakCountSpin->setToolTip(FromUtf8(text::kPeakCountTip));
  invertSignCheck = new QCheckBox(FromUtf8(text::kInvertSignCheck));
  invertSignCheck->setObjectName(QStringLiteral("InvertSignCheck"));
  constantsChoice = new QComboBox;
  constantsChoice->setObjectName(QStringLiteral("ConstantsChoice"));
  constantsChoice->addItems({FromUtf8(text::kConstantsCodata), FromUtf8(text::kConstantsClassic)});
  constantsChoice->setToolTip(FromUtf8(text::kConstantsTip));
  weightingChoice = new QComboBox;
  weightingChoice->setObjectName(QStringLiteral("WeightingChoice"));
  weightingChoice->addItems({FromUtf8(text::kWeightingNone), FromUtf8(text::kWeightingPoisson)});
  lossChoice = new QComboBox;
  lossChoice->setObjectName(QStringLiteral("LossChoice"));
  for (const fit::LossRow& loss : fit::Losses())
    lossChoice->addItem(FromUtf8(loss.choice), static_cast<int>(loss.kind));
  startsSpin = new QSpinBox;
  startsSpin->setObjectName(QStringLiteral("StartsSpin"));
  startsSpin->setRange(1, 50);
  startsSpin->setToolTip(FromUtf8(text::kStartsTip));
  // Narrow as their shortest names: the window's smallest width stays.
  for (QComboBox* box : {weightingChoice, lossChoice, backgroundChoice, orderChoice, constantsChoice}) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(4);
  }
  auto* count = new QHBoxLayout;
  count->addWidget(peakCountSpin);
  count->addWidget(new QLabel(FromUtf8(text::kStartsLabel)));
  count->addWidget(startsSpin);
  monteCarloSpin = new QSpinBox;
  monteCarloSpin->setObjectName(QStringLiteral("MonteCarloSpin"));
  monteCarloSpin->setRange(0, fit::kMaxMonteCarloReplicas);
  monteCarloSpin->setSpecialValueText(FromUtf8(text::kMonteCarloNone));
  monteCarloSpin->setToolTip(FromUtf8(text::kMonteCarloTip));
  count->addWidget(new QLabel(FromUtf8(text::kMonteCarloLabel)));
  count->addWidget(monteCarloSpin);
  count->addStretch(1);
  riseLowEdit = Edit("RiseLowEdit");
  riseHighEdit = Edit("RiseHighEdit");
  // Order and background on one row: the window's smallest height keeps
  // three rows of the peak table below the choices.
  auto* model = new QHBoxLayout;
  model->addWidget(orderChoice, 3);
  model->addWidget(new QLabel(FromUtf8(text::kBackgroundLabel)));
  model->addWidget(backgroundChoice, 2);
  form->addRow(FromUtf8(text::kOrderLabel), model);
  form->addRow(FromUtf8(text::kRangeLabel), Pair(rangeLowEdit, rangeHighEdit));
  form->addRow(FromUtf8(text::kHeatingRateLabel), rate);
  form->addRow(FromUtf8(text::kPeakCountLabel), count);
  form->addRow(FromUtf8(text::kRiseRangeLabel), Pair(riseLowEdit, riseHighEdit));
  auto* robust = new QHBoxLayout;
  robust->addWidget(weightingChoice, 1);
  robust->addWidget(new QLabel(FromUtf8(text::kLossLabel)));
  robust->addWidget(lossChoice, 1);

  form->addRow(FromUtf8(text::kWeightingLabel), robust);
  // How the file is read and its sign, beside how it is analysed.
  celsiusCheck = new QCheckBox(FromUtf8(text::kCelsiusCheck));
  celsiusCheck->setObjectName(QStringLiteral("CelsiusCheck"));
  celsiusCheck->setToolTip(FromUtf8(text::kCelsiusTip));
  auto* constants = new QHBoxLayout;
  constants->addWidget(constantsChoice, 1);
  constants->addWidget(celsiusCheck);
  constants->addWidget(invertSignCheck);
  form->addRow(FromUtf8(text::kConstantsLabel), constants);
  return choices;
}

// The status and, while work runs, the moving bar beside it.
QLayout* DeconvolutionTab::BuildStatusRow() {
  busyBar = new QProgressBar;
  busyBar->setObjectName(QStringLiteral("BusyBar"));
  busyBar->setRange(0, 0);  // moving without a known end
  busyBar->setTextVisible(false);
  busyBar->setMaximumHeight(14);
  statusLabel = new QLabel;
  statusLabel->setObjectName(QStringLiteral("StatusLabel"));
  statusLabel->setWordWrap(true);
  auto* busy = new QHBoxLayout;
  busy->addWidget(statusLabel, 1);
  busy->addWidget(busyBar, 1);
  return busy;
}

// The export buttons with their keys and the PNG's size.
QLayout* DeconvolutionTab::BuildExports() {
  // Keys for the files, so the window works from the keyboard alone.
  SetKeys({{saveAnalysisButton, QKeySequence(Qt::CTRL | Qt::Key_S)},
           {openAnalysisButton, QKeySequence(Qt::CTRL | Qt::Key_O)},
           {saveResultsButton, QKeySequence(Qt::CTRL | Qt::Key_R)},
           {printButton, QKeySequence(Qt::CTRL | Qt::Key_P)},
           {exportSvgButton, QKeySequence(Qt::CTRL | Qt::Key_E)}});
  // The PNG's size in pixels, apart from the window's.
  pngWidthSpin = new QSpinBox;
  pngWidthSpin->setObjectName(QStringLiteral("PngWidthSpin"));
  pngHeightSpin = new QSpinBox;
  pngHeightSpin->setObjectName(QStringLiteral("PngHeightSpin"));
  for (QSpinBox* spin : {pngWidthSpin, pngHeightSpin}) {
    spin->setRange(200, 8000);
    spin->setSuffix(QStringLiteral(" px"));
  }
  pngWidthSpin->setValue(1600);
  pngHeightSpin->setValue(1200);
  auto* pngSize = new QHBoxLayout;
  pngSize->addWidget(pngWidthSpin);
  pngSize->addWidget(new QLabel(QStringLiteral("×")));
  pngSize->addWidget(pngHeightSpin);
  // Three short rows keep the window's least height low.
  return Grid({{exportCsvButton, copyTableButton, saveResultsButton},
               {exportPngButton, pngSize, exportSvgButton},
               {saveAnalysisButton, openAnalysisButton, printButton}});
}

void DeconvolutionTab::BuildLayout() {
  MakeButtons({{&findPeaksButton, text::kFindPeaksButton, "FindPeaksButton"},
               {&clearPeaksButton, text::kClearPeaksButton, "ClearPeaksButton"},
               {&fitButton, text::kFitButton, "FitButton"},
               {&cancelButton, text::kCancelButton, "CancelButton"},
               {&initialRiseButton, text::kInitialRiseButton, "InitialRiseButton"},
               {&chenButton, text::kChenButton, "ChenButton"},
               {&exportCsvButton, text::kExportCsvButton, "ExportCsvButton"},
               {&exportPngButton, text::kExportPngButton, "ExportPngButton"},
               {&exportSvgButton, text::kExportSvgButton, "ExportSvgButton"},
               {&copyTableButton, text::kCopyTableButton, "CopyTableButton"},
               {&saveResultsButton, text::kSaveResultsButton, "SaveResultsButton"},
               {&saveAnalysisButton, text::kSaveAnalysisButton, "SaveAnalysisButton"},
               {&openAnalysisButton, text::kOpenAnalysisButton, "OpenAnalysisButton"},
               {&printButton, text::kPrintButton, "PrintButton"}});
  // Keys for the three actions used most.
  SetKeys({{findPeaksButton, QKeySequence(Qt::Key_F4)},
           {fitButton, QKeySequence(Qt::Key_F5)},
           {cancelButton, QKeySequence(Qt::Key_Escape)}});
  QGridLayout* buttons = Grid({{findPeaksButton, clearPeaksButton},
                               {fitButton, cancelButton},
                               {initialRiseButton, chenButton}});

  peakTable = new PeakTable;
  resultPanel = new QPlainTextEdit;
  resultPanel->setObjectName(QStringLiteral("ResultPanel"));
  resultPanel->setReadOnly(true);
  resultPanel->setPlaceholderText(FromUtf8(text::kResultsTitle));

  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(BuildChoices());
  rightLayout->addLayout(buttons);
  rightLayout->addLayout(BuildStatusRow());
  rightLayout->addWidget(peakTable, 3);
  rightLayout->addWidget(resultPanel, 2);
  rightLayout->addLayout(BuildExports());

  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->setObjectName(QStringLiteral("TabSplitter"));
  splitter->addWidget(BuildChartSide());
  splitter->addWidget(right);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);
  splitter->setChildrenCollapsible(false);
  // The table with its seven columns needs about 620 pixels.
  splitter->setSizes({520, 640});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);
}

}  // namespace tsc::ui::analysis
