// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/tsdc/tsdc_tab.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analysis/common/constants.h"
#include "analysis/common/value_text.h"
#include "core/units.h"
#include "text/analysis_ui_texts.h"
#include "text/tsdc_texts.h"
#include "text/ui_texts.h"
#include "ui/analysis/chart_export.h"
#include "ui/analysis/curve_reader.h"
#include "ui/analysis/window_text.h"
#include "ui/utf8_text.h"

namespace tsc::ui::analysis {

namespace tsdc = tsc::analysis::tsdc;
using tsc::analysis::ExactText;
using tsc::analysis::ValueErrorText;
using tsc::analysis::ValueText;

namespace {

// Holds the curves of the TSDC tab, has them analysed and shows the outcome in a table, a text
// panel and four plots. Adding or removing a curve, setting a range or finishing the rate field
// leads to Recompute, which sends all curves to the runner; Show then stores the outcome and
// refreshes every view from it. entries_, results_ and the table rows share one index, so a change
// to one must be matched in the others. Selecting a row only redraws from what is stored, without
// a new run.
QString Number(double value, int digits = 4) {
  return QString::fromStdString(ValueText(value, Separator(), digits));
}

// The plot is made without a parent; the grid it is added to in the constructor gives it one.
plot::Plot* NewPlot(const char* objectName, const char* title, const char* x, const char* y,
                    plot::Plot::Mouse mouse = plot::Plot::Mouse::kNone) {
  auto* plot = new plot::Plot(nullptr, mouse);
  plot->setObjectName(QString::fromLatin1(objectName));
  plot->setToolTip(FromUtf8(title));
  plot->SetAxisTitle(plot::Axis::kX, FromUtf8(x));
  plot->SetAxisTitle(plot::Axis::kY, FromUtf8(y));
  return plot;
}

// Axis ranges that hold every point, a little padded.
void FitAxes(plot::Plot* plot, const std::vector<QPointF>& points) {
  // With nothing to show, both axes run from 0 to 1.
  if (points.empty()) {
    plot->SetAxisRange(plot::Axis::kX, 0, 1, 4);
    plot->SetAxisRange(plot::Axis::kY, 0, 1, 5);
    return;
  }
  double x0 = points.front().x(), x1 = x0, y0 = points.front().y(), y1 = y0;
  for (const QPointF& p : points) {
    x0 = std::min(x0, p.x());
    x1 = std::max(x1, p.x());
    y0 = std::min(y0, p.y());
    y1 = std::max(y1, p.y());
  }
  // Pads each side by 5 % of the span: 300 to 400 becomes 295 to 405. Where all values are equal
  // the span is zero, so the pad comes from the value itself, as otherwise the axis would have no
  // width: x = 300 alone gives 297 to 303, and y = 0 alone gives -0.1 to 0.1.
  const double xPad = x1 > x0 ? 0.05 * (x1 - x0) : 0.01 * std::max(1.0, std::abs(x0));
  const double yPad = y1 > y0 ? 0.05 * (y1 - y0) : 0.1 * std::max(1.0, std::abs(y0));
  plot->SetAxisRange(plot::Axis::kX, x0 - xPad, x1 + xPad, 5);
  plot->SetAxisRange(plot::Axis::kY, y0 - yPad, y1 + yPad, 5);
}

QList<QPointF> ToList(const std::vector<QPointF>& points) {
  return QList<QPointF>(points.begin(), points.end());
}

// ln τ of the line at 1000/T = x.
double LineAt(const tsdc::ArrheniusParameters& a, double x) {
  // The slope is per 1/T while x is 1000/T, hence the division. With an intercept of -20, a slope
  // of 8000 K and x = 2.5 the result is -20 + 20 = 0.
  return a.line.interceptLn + a.line.slopeK * x / 1000.0;
}

}  // namespace

// Builds the widgets, lays them out and connects them last. The reader and the runner are children
// of the tab and are deleted with it; the runner's destructor then waits for work still going.
TsdcTab::TsdcTab(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), reader_(new CurveReader(this)),
      runner_(new TsdcRunner(this)) {
  openDialog.filter = FromUtf8(text::kFileFilter);
  openDialog.filterIndex = 2;
  openDialog.defaultExt = FromUtf8(text::kDefaultExt);
  resultsDialog.filter = FromUtf8(text::kResultsFilter);
  resultsDialog.filterIndex = 1;
  resultsDialog.defaultExt = QStringLiteral("csv");

  addFileButton = new QPushButton(FromUtf8(text::kAddFileButton));
  addFileButton->setObjectName(QStringLiteral("TsdcAddFileButton"));
  removeFileButton = new QPushButton(FromUtf8(text::kRemoveFileButton));
  removeFileButton->setObjectName(QStringLiteral("TsdcRemoveFileButton"));
  copyResultsButton = new QPushButton(FromUtf8(text::kTsdcCopyResults));
  copyResultsButton->setObjectName(QStringLiteral("TsdcCopyResultsButton"));
  saveResultsButton = new QPushButton(FromUtf8(text::kSaveResultsButton));
  saveResultsButton->setObjectName(QStringLiteral("TsdcSaveResultsButton"));
  pngButton = new QPushButton(FromUtf8(text::kExportPngButton));
  pngButton->setObjectName(QStringLiteral("TsdcPngButton"));
  svgButton = new QPushButton(FromUtf8(text::kExportSvgButton));
  svgButton->setObjectName(QStringLiteral("TsdcSvgButton"));
  cancelButton = new QPushButton(FromUtf8(text::kCancelButton));
  cancelButton->setObjectName(QStringLiteral("TsdcCancelButton"));
  rateEdit = new QLineEdit;
  rateEdit->setObjectName(QStringLiteral("TsdcRateEdit"));
  status = new QLabel;
  status->setObjectName(QStringLiteral("TsdcStatus"));

  // Row i stands for entries_[i] and results_[i], so the table must not be sorted or reordered on
  // its own. The labels below have to follow the order of the column constants.
  curveTable = new QTableWidget(0, kColumnCount);
  curveTable->setObjectName(QStringLiteral("TsdcCurveTable"));
  curveTable->setHorizontalHeaderLabels(
      {FromUtf8(text::kTsdcCurveColumnFile), FromUtf8(text::kTsdcCurveColumnTm),
       FromUtf8(text::kTsdcCurveColumnEnergy), FromUtf8(text::kTsdcCurveColumnLogTau0),
       FromUtf8(text::kTsdcCurveColumnRange)});
  curveTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  curveTable->horizontalHeader()->setStretchLastSection(true);
  curveTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  curveTable->setSelectionMode(QAbstractItemView::SingleSelection);
  curveTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  resultPanel = new QPlainTextEdit;
  resultPanel->setObjectName(QStringLiteral("TsdcResultPanel"));
  resultPanel->setReadOnly(true);

  curvePlot = NewPlot("TsdcCurvePlot", text::kTsdcCurveTitle, text::kTsdcCurveAxisX,
                      text::kTsdcCurveAxisY);
  curvePlot->AddSeries(kCurveSeries, plot::SeriesStyle::Line(QColor(0, 90, 200)));
  curvePlot->AddSeries(kRangeSeries, plot::SeriesStyle::Line(QColor(220, 60, 20), 2.5));
  bucciPlot = NewPlot("TsdcBucciPlot", text::kTsdcBucciTitle, text::kTsdcBucciAxisX,
                      text::kTsdcBucciAxisY, plot::Plot::Mouse::kPanZoomX);
  // Replaces the title that NewPlot set as the tooltip, because this is the plot that takes the
  // mouse.
  bucciPlot->setToolTip(FromUtf8(text::kTsdcRangeHint));
  bucciPlot->AddSeries(kTauSeries, plot::SeriesStyle::Points(4, QColor(150, 150, 150)));
  bucciPlot->AddSeries(kRangeSeries, plot::SeriesStyle::Points(5, QColor(0, 90, 200)));
  bucciPlot->AddSeries(kLineSeries, plot::SeriesStyle::Line(QColor(220, 60, 20), 2));
  // No series is added here: ShowMaps makes one line for each analysed curve.
  mapPlot = NewPlot("TsdcMapPlot", text::kTsdcMapTitle, text::kTsdcBucciAxisX,
                    text::kTsdcBucciAxisY);
  compensationPlot = NewPlot("TsdcCompensationPlot", text::kTsdcCompensationPlotTitle,
                             text::kTsdcCompensationAxisX, text::kTsdcCompensationAxisY);
  compensationPlot->AddSeries(kLawSeries, plot::SeriesStyle::Line(QColor(220, 60, 20)));
  compensationPlot->AddSeries(kCurvesSeries, plot::SeriesStyle::Points(7, QColor(0, 90, 200)));

  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {addFileButton, removeFileButton, copyResultsButton,
                              saveResultsButton, pngButton, svgButton})
    buttons->addWidget(button);
  buttons->addStretch(1);
  auto* rate = new QHBoxLayout;
  rate->addWidget(new QLabel(FromUtf8(text::kTsdcRateLabel)));
  rate->addWidget(rateEdit);
  rate->addWidget(status, 1);
  rate->addWidget(cancelButton);
  auto* plots = new QWidget;
  auto* grid = new QGridLayout(plots);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(curvePlot, 0, 0);
  grid->addWidget(bucciPlot, 0, 1);
  grid->addWidget(mapPlot, 1, 0);
  grid->addWidget(compensationPlot, 1, 1);
  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addLayout(buttons);
  rightLayout->addLayout(rate);
  rightLayout->addWidget(curveTable, 2);
  rightLayout->addWidget(resultPanel, 3);
  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(plots);
  splitter->addWidget(right);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  // Through the layouts and the splitter, the widgets made above without a parent come to belong
  // to the tab.
  layout->addWidget(splitter);

  connect(addFileButton, &QPushButton::clicked, this, &TsdcTab::AddFile);
  connect(removeFileButton, &QPushButton::clicked, this, &TsdcTab::RemoveSelected);
  connect(copyResultsButton, &QPushButton::clicked, this, &TsdcTab::CopyResults);
  connect(saveResultsButton, &QPushButton::clicked, this, &TsdcTab::SaveResults);
  connect(pngButton, &QPushButton::clicked, this, [this] { SavePicture(false); });
  connect(svgButton, &QPushButton::clicked, this, [this] { SavePicture(true); });
  // One button serves both reading and analysis, so both are cancelled. Results already shown stay
  // as they are.
  connect(cancelButton, &QPushButton::clicked, this, [this] {
    runner_->Cancel();
    reader_->Cancel();
    status->clear();
    cancelButton->setEnabled(false);
  });
  // Sent on Return or when the field loses the focus, so a half-typed rate starts no run.
  connect(rateEdit, &QLineEdit::editingFinished, this, &TsdcTab::Recompute);
  connect(curveTable, &QTableWidget::itemSelectionChanged, this, &TsdcTab::ShowSelected);
  // A Shift+drag over the Bucci plot marks the line's range in 1000/T.
  connect(bucciPlot, &plot::Plot::RangeMarked, this, [this](double low, double high) {
    const int row = SelectedRow();
    // Both ends become divisors, so they must be above zero. Written as negations, the tests also
    // turn away NaN.
    if (row < 0 || !(low > 0) || !(high > low)) return;
    // The ends change places because a higher 1000/T is a lower temperature: a mark from 2.5 to
    // 3.2 becomes 312.5 K to 400 K.
    SetRange(row, std::make_pair(1000.0 / high, 1000.0 / low));
  });
  connect(bucciPlot, &plot::Plot::ShowAllRequested, this, [this] {
    const int row = SelectedRow();
    // Without a range of its own, the curve goes back to the analysis's default range options.
    if (row >= 0) SetRange(row, std::nullopt);
  });
  connect(reader_, &CurveReader::CurvesRead, this, &TsdcTab::AddRead);
  connect(reader_, &CurveReader::ReadFailed, this, [this](const LoadFailure& failure) {
    status->clear();
    ShowLoadFailure(dialogs_, window(), failure);
  });
  connect(runner_, &TsdcRunner::Finished, this, &TsdcTab::Show);
  cancelButton->setEnabled(false);
  FitAxes(curvePlot, {});
  FitAxes(bucciPlot, {});
  FitAxes(mapPlot, {});
  FitAxes(compensationPlot, {});
}

void TsdcTab::AddCurve(const tsc::analysis::MeasuredCurve& curve, const QString& name) {
  // The entry comes before the table row, because selecting the row below calls ShowSelected,
  // which reads entries_ at that index.
  entries_.push_back({name, curve, std::nullopt});
  const int row = curveTable->rowCount();
  curveTable->insertRow(row);
  curveTable->setItem(row, kFile, new QTableWidgetItem(name));
  // Every cell needs an item from the start, since Show sets the texts without checking for a
  // missing one.
  for (int column = kTm; column < kColumnCount; ++column)
    curveTable->setItem(row, column, new QTableWidgetItem(QStringLiteral("-")));
  // Draws the new curve at once. It has no result yet, so its line and τ points stay empty until
  // the run reports.
  curveTable->selectRow(row);
  Recompute();
}

void TsdcTab::AddFile() {
  QStringList paths;
  if (!dialogs_.ExecuteOpenFilesDialog(window(), openDialog, paths)) return;
  AddFiles(paths);
}

void TsdcTab::AddFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  // The curves do not come back from this call; they arrive through the CurvesRead signal in
  // AddRead.
  reader_->ReadCurves(paths);
  status->setText(paths.size() == 1
                      ? Fill(text::kReadRunning, {QFileInfo(paths.first()).fileName()})
                      : Fill(text::kReadFilesRunning, {QString::number(paths.size())}));
  cancelButton->setEnabled(true);
}

bool TsdcTab::Reading() const { return reader_->running(); }
bool TsdcTab::Busy() const { return runner_->running(); }

void TsdcTab::AddRead(const std::vector<CurveLoad>& loads) {
  // Cleared before the loop, because each AddCurve starts a run that sets the status and the
  // button again. Clearing afterwards would wipe the note of the run still going.
  status->clear();
  cancelButton->setEnabled(false);
  for (const CurveLoad& load : loads) {
    // Each curve starts a run over all curves so far, and the next start replaces a run that has
    // not reported. The last one covers them all. A file that failed is reported and does not stop
    // the others.
    if (load.curve)
      AddCurve(*load.curve, QFileInfo(load.path).fileName());
    else
      ShowLoadFailure(dialogs_, window(), load.failure);
  }
}

void TsdcTab::RemoveSelected() {
  const int row = SelectedRow();
  if (row < 0) return;
  curveTable->removeRow(row);
  // Erases the same index as the table row, which keeps the two in step. The rest is then analysed
  // again, as the compensation fit depends on all curves together.
  entries_.erase(entries_.begin() + row);
  Recompute();
}

void TsdcTab::SetRange(int row, std::optional<std::pair<double, double>> rangeK) {
  // The row may come from outside the table, so it is checked here; the range itself is passed on
  // unchecked.
  if (row < 0 || row >= static_cast<int>(entries_.size())) return;
  entries_[static_cast<std::size_t>(row)].rangeK = rangeK;
  Recompute();
}

int TsdcTab::SelectedRow() const {
  const auto rows = curveTable->selectionModel()->selectedRows();
  // With no selection the first curve counts as selected, and -1 is returned only when there are
  // no curves. The range actions and RemoveSelected then act on row 0.
  if (rows.isEmpty()) return entries_.empty() ? -1 : 0;
  return rows.first().row();
}

void TsdcTab::Recompute() {
  const auto typedRate = FieldNumber(rateEdit->text());
  std::vector<TsdcCurveJob> jobs;
  // One text per entry, cleared for every run. ResultsText prefers it to the library's message, so
  // a text from an earlier run must not survive.
  skipped_.assign(entries_.size(), QString());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    TsdcCurveJob job;
    job.temperaturesK = e.curve.temperaturesK;
    job.signal = e.curve.signal;
    // The curve's own rate wins over the typed one, which must be positive and finite to count.
    // The field is in K/min: 6 typed there becomes 0.1 K/s.
    const auto rate = e.curve.HeatingRateKPerS()
                          ? e.curve.HeatingRateKPerS()
                          : (typedRate && *typedRate > 0 && std::isfinite(*typedRate)
                                 ? std::optional<double>(KPerSFromKPerMin(*typedRate))
                                 : std::nullopt);
    // Without a rate the library refuses the curve with its own message;
    // the tab names what to do instead.
    job.options.heatingRateKPerS = rate.value_or(0.0);
    if (!rate) skipped_[i] = Fill(text::kTsdcNeedsRate, {e.name});
    // Without a range chosen by the user the limits in the options keep their defaults.
    if (e.rangeK) {
      job.options.rangeLowK = e.rangeK->first;
      job.options.rangeHighK = e.rangeK->second;
    }
    // The unit's factor counts units per ampere, so the reciprocal is needed: a factor of 1e12
    // gives 1e-12 A per unit. A curve without a current unit is passed on unscaled.
    job.options.amperePerUnit = e.curve.currentUnit ? 1.0 / e.curve.currentUnit->factor : 1.0;
    jobs.push_back(std::move(job));
  }
  status->setText(FromUtf8(text::kTsdcRunning));
  cancelButton->setEnabled(true);
  // The jobs hold copies of the temperatures and signals, so entries_ may change while the worker
  // reads them. Starting also makes any earlier run go unreported.
  runner_->Start(std::move(jobs), tsc::analysis::kCodata2018);
}

void TsdcTab::Show(const TsdcOutcome& outcome) {
  status->clear();
  cancelButton->setEnabled(false);
  results_ = outcome.curves;
  // A run that failed as a whole brings an empty outcome. Resizing gives every entry a result to
  // index, which the loop below relies on.
  results_.resize(entries_.size());
  compensation_ = outcome.compensation;
  compensationRows_ = outcome.compensationRows;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const int row = static_cast<int>(i);
    const tsdc::BucciResult& r = results_[i];
    const bool ok = r.status.ok;
    curveTable->item(row, kTm)->setText(ok ? Number(r.peakTemperatureK, 5) : QStringLiteral("-"));
    curveTable->item(row, kEnergy)->setText(ok ? Number(r.arrhenius.energyEv) : QStringLiteral("-"));
    curveTable->item(row, kLogTau0)->setText(ok ? Number(r.arrhenius.log10Tau0) : QStringLiteral("-"));
    curveTable->item(row, kRange)->setText(
        ok ? Number(r.rangeLowK, 5) + QStringLiteral(" – ") + Number(r.rangeHighK, 5)
           : QStringLiteral("-"));
    // The reason for a failure hangs on the file name, and a later success takes it away again.
    curveTable->item(row, kFile)->setToolTip(
        ok ? QString() : QString::fromStdString(r.status.message));
  }
  // These three read results_, compensation_ and compensationRows_ rather than the outcome, so the
  // members have to be stored first. The signal goes out last, when every view is up to date.
  resultPanel->setPlainText(ResultsText());
  ShowSelected();
  ShowMaps();
  emit Analysed();
}

void TsdcTab::ShowSelected() {
  const int row = SelectedRow();
  // With no curve left, every series of the two upper plots is emptied.
  if (row < 0 || row >= static_cast<int>(entries_.size())) {
    for (const char* id : {kTauSeries, kRangeSeries, kLineSeries}) bucciPlot->SetPoints(id, {});
    curvePlot->SetPoints(kCurveSeries, {});
    curvePlot->SetPoints(kRangeSeries, {});
    return;
  }
  const Entry& e = entries_[static_cast<std::size_t>(row)];
  std::vector<QPointF> curve, inRange;
  for (std::size_t i = 0; i < e.curve.temperaturesK.size(); ++i)
    curve.emplace_back(e.curve.temperaturesK[i], e.curve.signal[i]);
  curvePlot->SetPoints(kCurveSeries, ToList(curve));
  FitAxes(curvePlot, curve);
  std::vector<QPointF> taus, ranged;
  // results_ can be shorter than entries_, as a curve just added is selected before its run has
  // reported. Such a curve, like one that failed, is drawn without a fitted line.
  if (static_cast<std::size_t>(row) < results_.size() && results_[row].status.ok) {
    const tsdc::BucciResult& r = results_[static_cast<std::size_t>(row)];
    for (const tsdc::RelaxationPoint& p : r.table) {
      // A point at 400 K with τ = 10 s goes to (2.5, 2.30). Each point lands in just one series,
      // so those used for the line stand out from the rest.
      const QPointF point(1000.0 / p.temperatureK, std::log(p.tauS));
      (p.inRange ? ranged : taus).push_back(point);
    }
    for (const QPointF& point : curve)
      if (point.x() >= r.rangeLowK && point.x() <= r.rangeHighK) inRange.push_back(point);
    // The upper temperature gives the smaller x, so x0 is the left end. A straight line needs only
    // its two ends.
    const double x0 = 1000.0 / r.rangeHighK, x1 = 1000.0 / r.rangeLowK;
    bucciPlot->SetPoints(kLineSeries, {QPointF(x0, LineAt(r.arrhenius, x0)),
                                       QPointF(x1, LineAt(r.arrhenius, x1))});
  } else {
    bucciPlot->SetPoints(kLineSeries, {});
  }
  curvePlot->SetPoints(kRangeSeries, ToList(inRange));
  bucciPlot->SetPoints(kTauSeries, ToList(taus));
  bucciPlot->SetPoints(kRangeSeries, ToList(ranged));
  // The axes are fitted to all τ points, not only those in the range, so the user can see what
  // else could be marked.
  std::vector<QPointF> all = taus;
  all.insert(all.end(), ranged.begin(), ranged.end());
  FitAxes(bucciPlot, all);
}

void TsdcTab::ShowMaps() {
  // The series are named line1, line2 and so on, and mapSeries_ tells how many exist. All are
  // removed before the count returns to zero, because the names are used again below.
  for (int i = 1; i <= mapSeries_; ++i) mapPlot->RemoveSeries(QStringLiteral("line%1").arg(i));
  mapSeries_ = 0;
  // Every line from its own range out to Tc (when there is one), so that the
  // lines are seen meeting there.
  std::vector<QPointF> ends, points;
  // NaN stands for having no common point, and the finite test in the loop then leaves each line
  // at its own range.
  const double xc = compensation_ && compensation_->status.ok ? 1000.0 / compensation_->tcK : NAN;
  for (std::size_t i = 0; i < results_.size(); ++i) {
    const tsdc::BucciResult& r = results_[i];
    if (!r.status.ok) continue;
    double x0 = 1000.0 / r.rangeHighK, x1 = 1000.0 / r.rangeLowK;
    // Stretches the line just far enough to reach Tc on either side. A range of 300 to 350 K spans
    // x = 2.86 to 3.33; with Tc = 500 K, xc is 2 and the line starts at 2 instead.
    if (std::isfinite(xc)) {
      x0 = std::min(x0, xc);
      x1 = std::max(x1, xc);
    }
    const QString id = QStringLiteral("line%1").arg(++mapSeries_);
    mapPlot->AddSeries(id, plot::SeriesStyle::Line(QColor()));
    const QList<QPointF> line = {QPointF(x0, LineAt(r.arrhenius, x0)),
                                 QPointF(x1, LineAt(r.arrhenius, x1))};
    mapPlot->SetPoints(id, line);
    // Collects the ends of all lines, so that the axes hold the stretched parts too.
    ends.insert(ends.end(), line.begin(), line.end());
    points.emplace_back(r.arrhenius.energyEv, r.arrhenius.log10Tau0);
  }
  FitAxes(mapPlot, ends);
  compensationPlot->SetPoints(kCurvesSeries, ToList(points));
  if (compensation_ && compensation_->status.ok && !points.empty()) {
    // The law is drawn from the lowest to the highest energy found. The points come in table
    // order, so both ends have to be searched for.
    double e0 = points.front().x(), e1 = e0;
    for (const QPointF& p : points) {
      e0 = std::min(e0, p.x());
      e1 = std::max(e1, p.x());
    }
    // log10 τ0 = log10 τc − E/(k Tc ln 10).
    const double slope =
        -1.0 / (tsc::analysis::kCodata2018.BoltzmannEvPerK() * compensation_->tcK * std::log(10.0));
    // For Tc = 500 K, k Tc ln 10 is about 0.0992 eV, so the line falls by about 10.1 in log10 τ0
    // for each eV.
    compensationPlot->SetPoints(kLawSeries,
                                {QPointF(e0, compensation_->log10TauC + slope * e0),
                                 QPointF(e1, compensation_->log10TauC + slope * e1)});
  } else {
    compensationPlot->SetPoints(kLawSeries, {});
  }
  FitAxes(compensationPlot, points);
}

QString TsdcTab::ResultsText() const {
  const char sep = Separator();
  QStringList lines;
  for (std::size_t i = 0; i < entries_.size() && i < results_.size(); ++i) {
    const tsdc::BucciResult& r = results_[i];
    lines << Fill(text::kTsdcResultCurve, {entries_[i].name});
    if (!r.status.ok) {
      // A curve left without a rate shows the tab's own hint; any other failure shows the
      // library's message.
      lines << (skipped_.size() > i && !skipped_[i].isEmpty()
                    ? skipped_[i]
                    : QString::fromStdString(r.status.message))
            << QString();
      continue;
    }
    const auto pm = [&](double v, double s) {
      return QString::fromStdString(ValueErrorText(v, s, sep));
    };
    lines << Fill(text::kTsdcResultTm, {Number(r.peakTemperatureK, 6)})
          << Fill(text::kTsdcResultEnergy, {pm(r.arrhenius.energyEv, r.arrhenius.energySigmaEv)})
          << Fill(text::kTsdcResultTau0, {Number(r.arrhenius.tau0S),
                                          pm(r.arrhenius.log10Tau0, r.arrhenius.log10Tau0Sigma)})
          << Fill(text::kTsdcResultEyring,
                  {pm(r.eyring.enthalpyEv, r.eyring.enthalpySigmaEv),
                   Number(r.eyring.enthalpyKJPerMol),
                   pm(r.eyring.entropyJPerMolK, r.eyring.entropySigmaJPerMolK)})
          << Fill(text::kTsdcResultRange,
                  {Number(r.rangeLowK, 5), Number(r.rangeHighK, 5), QString::number(r.pointCount),
                   Number(r.arrhenius.line.r2, 6)})
          << Fill(text::kTsdcResultCharge, {Number(r.chargeC)});
    for (const std::string& note : r.notes) lines << QString::fromStdString(note);
    // An empty line sets each curve apart from what follows, as it does after a failed one.
    lines << QString();
  }
  if (compensation_) {
    const tsdc::CompensationResult& c = *compensation_;
    if (!c.status.ok) {
      lines << QString::fromStdString(c.status.message);
    } else {
      QStringList used;
      // follows counts the compensation points, not the curves, so each index goes through
      // compensationRows_. With rows {0, 2}, point 1 is the curve entries_[2].
      for (std::size_t k = 0; k < c.follows.size(); ++k)
        if (c.follows[k]) used << entries_[static_cast<std::size_t>(compensationRows_[k])].name;
      lines << Fill(text::kTsdcResultCompensation,
                    {QString::fromStdString(ValueErrorText(c.tcK, c.tcSigmaK, sep)),
                     QString::fromStdString(ValueErrorText(c.log10TauC, c.log10TauCSigma, sep)),
                     Number(c.tauCS), Number(c.r2, 6)})
            << Fill(text::kTsdcResultCurvesUsed, {used.join(QStringLiteral(", "))});
      for (const std::string& warning : c.warnings) lines << QString::fromStdString(warning);
    }
  }
  return lines.join(QLatin1Char('\n'));
}

// Every digit, "." as the separator, for other programs.
std::string TsdcTab::ResultsCsv() const {
  // The names must match the order of the values listed in the loop below, after the quoted file
  // name.
  std::string csv =
      "file,Tm_K,E_eV,E_sigma_eV,log10_tau0,log10_tau0_sigma,delta_H_eV,delta_S_J_per_mol_K,"
      "charge_C,range_low_K,range_high_K\n";
  for (std::size_t i = 0; i < entries_.size() && i < results_.size(); ++i) {
    const tsdc::BucciResult& r = results_[i];
    // A failed curve gets no row, so row numbers here may differ from those in the table.
    if (!r.status.ok) continue;
    QString name = entries_[i].name;
    // Inside a quoted CSV field a quote is written twice: a"b becomes "a""b". The quotes around
    // the name also let it hold a comma.
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    csv += '"';
    csv += name.toStdString();
    csv += '"';
    for (double v : {r.peakTemperatureK, r.arrhenius.energyEv, r.arrhenius.energySigmaEv,
                     r.arrhenius.log10Tau0, r.arrhenius.log10Tau0Sigma, r.eyring.enthalpyEv,
                     r.eyring.entropyJPerMolK, r.chargeC, r.rangeLowK, r.rangeHighK}) {
      csv += ',';
      csv += ExactText(v);
    }
    csv += "\n";
  }
  // The compensation follows as a second table with its own column names, and only when its fit
  // succeeded.
  if (compensation_ && compensation_->status.ok) {
    const tsdc::CompensationResult& c = *compensation_;
    csv += "Tc_K,Tc_sigma_K,log10_tau_c,log10_tau_c_sigma,r2\n";
    const double values[] = {c.tcK, c.tcSigmaK, c.log10TauC, c.log10TauCSigma, c.r2};
    for (std::size_t k = 0; k < std::size(values); ++k) {
      csv += ExactText(values[k]);
      // A comma follows every value but the last, which ends the line.
      csv += k + 1 < std::size(values) ? ',' : '\n';
    }
  }
  return csv;
}

void TsdcTab::CopyResults() {
  // Copies the CSV with every digit, not the rounded text of the panel.
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(QString::fromStdString(ResultsCsv()));
  status->setText(FromUtf8(text::kTsdcResultsCopied));
}

void TsdcTab::SaveResults() {
  // results_ is empty until a first run has reported, so there is nothing to write before that.
  if (results_.empty()) {
    dialogs_.MessageBox(window(), FromUtf8(text::kAnalysisCaption),
                        FromUtf8(text::kNoResultsToSave), BoxIcon::kWarning);
    return;
  }
  if (!dialogs_.ExecuteFileDialog(window(), FileDialogKind::kSave, resultsDialog)) return;
  // The dialog leaves the chosen path in resultsDialog, which is why the name is read from there
  // only after it returns.
  if (!WriteFileBytes(resultsDialog.fileName, ResultsCsv()))
    dialogs_.MessageBox(window(), FromUtf8(text::kAnalysisCaption),
                        Fill(text::kCannotWrite, {resultsDialog.fileName}), BoxIcon::kWarning);
}

void TsdcTab::SavePicture(bool svg) {
  // Both picture formats share this dialog, so the filter and the extension are set anew on every
  // call.
  pictureDialog.filter = FromUtf8(svg ? text::kSvgFilter : text::kPngFilter);
  pictureDialog.filterIndex = 1;
  pictureDialog.defaultExt = svg ? QStringLiteral("svg") : QStringLiteral("png");
  if (!dialogs_.ExecuteFileDialog(window(), FileDialogKind::kSave, pictureDialog)) return;
  // The four plots two by two, as the tab shows them.
  const QSize size(1600, 1200);
  const auto draw = [&](QPainter& painter) {
    const plot::Plot* plots[] = {curvePlot, bucciPlot, mapPlot, compensationPlot};
    for (int i = 0; i < 4; ++i) {
      // Remainder and quotient by 2 give the column and the row. Each cell is 800 by 600, so plot
      // 1 starts at (800, 0) and plot 2 at (0, 600).
      const QRectF cell((i % 2) * size.width() / 2.0, (i / 2) * size.height() / 2.0,
                        size.width() / 2.0, size.height() / 2.0);
      plots[i]->Render(painter, cell);
    }
  };
  bool written = false;
  const QString path = pictureDialog.fileName;
  if (svg) {
    // Written to a buffer first, so a file is replaced only whole.
    QBuffer buffer;
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    // A view box of the same size keeps one SVG unit equal to one painter unit, so the cells fall
    // where draw puts them.
    generator.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter(&generator);
    draw(painter);
    // The generator completes the document only when painting ends, so this has to come before the
    // buffer is read.
    painter.end();
    written = WriteFileBytes(path, buffer.data().toStdString());
  } else {
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    painter.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The file is written only if encoding to PNG succeeded, so a failure there leaves an existing
    // file untouched.
    written = image.save(&buffer, "PNG") && WriteFileBytes(path, buffer.data().toStdString());
  }
  // Reached by both formats: a failed encoding and a failed write give the same message.
  if (!written)
    dialogs_.MessageBox(window(), FromUtf8(text::kAnalysisCaption),
                        Fill(text::kCannotWrite, {path}), BoxIcon::kWarning);
}

}  // namespace tsc::ui::analysis
