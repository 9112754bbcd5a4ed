// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/deconvolution/peak_table.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStringList>

#include <QColor>
#include <algorithm>
#include <map>
#include <utility>

#include "analysis/common/value_text.h"
#include "analysis/fit/fit_doubts.h"
#include "analysis/fit/fixed_parameters.h"
#include "text/analysis_window_texts.h"
#include "ui/analysis/window_text.h"
#include "analysis/fit/peak_models.h"
#include "text/analysis_ui_texts.h"
#include "text/fit_texts.h"
#include "ui/analysis/curve_plot.h"
#include "ui/axis_labels.h"
#include "ui/utf8_text.h"

namespace tsc::ui::analysis {

using tsc::analysis::ExactText;
using tsc::analysis::ValueErrorText;
using tsc::analysis::ValueText;

namespace {


// Shows the start temperatures, the fitted peaks and their Monte Carlo intervals as table rows,
// and turns user edits into signals. Show copies its input into members and rebuilds the cells;
// UpdateCheckBoxes then lays the check boxes and held values over them, and runs again whenever
// the selection changes. CopyText works from the stored numbers, not from the rounded cell texts.
// The filling_ flag is raised while code writes to cells, so that the itemChanged handler reacts
// to the user alone.
QTableWidgetItem* ReadOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

// Puts the quantity's name in place of the "%s" in the sigma column's heading.
QString Sigma(const char* quantity) {
  return FromUtf8(text::kColumnSigma).replace(QStringLiteral("%s"), FromUtf8(quantity));
}

}  // namespace

PeakTable::PeakTable(QWidget* parent) : QTableWidget(parent) {
  setObjectName(QStringLiteral("PeakTable"));
  setColumnCount(kColumnCount);
  setHorizontalHeaderLabels({FromUtf8(text::kColumnStartTm), FromUtf8(text::kColumnTm),
                             FromUtf8(text::kColumnIm), FromUtf8(text::kColumnEnergy),
                             FromUtf8(text::kColumnFrequency), FromUtf8(text::kColumnOrder),
                             FromUtf8(text::kColumnShare), FromUtf8(text::kColumnCharge),
                             FromUtf8(text::kColumnTrapDensity),
                             FromUtf8(text::kColumnTmInterval),
                             FromUtf8(text::kColumnEnergyInterval)});
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  horizontalHeader()->setMinimumSectionSize(24);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  // Three rows stay visible at the window's smallest size.
  setMinimumHeight(horizontalHeader()->sizeHint().height() +
                   3 * verticalHeader()->defaultSectionSize() +
                   horizontalScrollBar()->sizeHint().height() + 2 * frameWidth());
  connect(this, &QTableWidget::itemSelectionChanged, this, [this] { UpdateCheckBoxes(); });
  // itemChanged also fires when code sets a text, flag or check state, hence the test of filling_
  // first. Start temperatures are passed on as typed text; this handler does not parse them.
  connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_) return;
    if (item->column() == kStartTm) {
      emit StartEdited(item->row(), item->text());
      return;
    }
    if (!(item->flags() & Qt::ItemIsUserCheckable)) return;
    // The check state as it was shown tells a click on the box from a
    // value typed.
    const bool was = item->data(Qt::UserRole).toBool();
    const bool now = item->checkState() == Qt::Checked;
    // Box shown unchecked and now checked: FixToggled with true. Box shown checked and still
    // checked: the text must have changed, so FixEdited. Unchecked before and after means no
    // parameter is held, and nothing is emitted.
    if (was != now)
      emit FixToggled(item->row(), item->column(), now);
    else if (now)
      emit FixEdited(item->row(), item->column(), item->text());
  });
}

// A null fit leaves just the start temperatures: the fitted and Monte Carlo lists become empty and
// the other columns stay blank. The passed vectors are copied, so the caller need not keep them
// for a later CopyText or selection change.
void PeakTable::Show(const std::vector<double>& startTemperaturesK,
                     const tsc::analysis::fit::FitResult* fit, const QString& imUnit,
                     double imFactor, const std::vector<int>& colourNumbers,
                     const tsc::analysis::fit::MonteCarloResult* monteCarlo) {
  filling_ = true;
  starts_ = startTemperaturesK;
  fitted_ = fit ? fit->peaks : std::vector<tsc::analysis::fit::PeakFit>{};
  // Intervals are matched to peaks by index alone, so they are taken only if both lists have the
  // same length. With 4 fitted peaks and intervals for 3, all of them are left out rather than set
  // beside the wrong peak.
  monteCarlo_ = fit && monteCarlo && monteCarlo->peaks.size() == fitted_.size()
                    ? monteCarlo->peaks
                    : std::vector<tsc::analysis::fit::PeakMonteCarlo>{};
  const char sep = RegionalDecimalSeparator().toLatin1();
  QTableWidgetItem* imHeader = horizontalHeaderItem(kIm);
  if (imHeader)
    imHeader->setText(imUnit.isEmpty()
                          ? FromUtf8(text::kColumnIm)
                          : QStringLiteral("%1 [%2]").arg(FromUtf8(text::kColumnIm), imUnit));
  // b, or the model's own parameter in its place.
  orderColumn_ = FromUtf8(fit ? tsc::analysis::fit::PeakModelFor(fit->order).column
                              : text::kColumnOrder);
  if (QTableWidgetItem* orderHeader = horizontalHeaderItem(kOrder))
    orderHeader->setText(orderColumn_);
  // With 5 start temperatures and 3 fitted peaks there are 5 rows, the last 2 with only a start
  // value; the other way round, the start cells of the extra peaks are empty.
  const int rows = static_cast<int>(std::max(starts_.size(), fitted_.size()));
  setRowCount(rows);
  std::map<std::size_t, QString> undetermined;  // row: why
  for (int row = 0; row < rows; ++row) {
    const auto r = static_cast<std::size_t>(row);
    // A plain item keeps Qt's default flags, which include editing, unlike the cells made by
    // ReadOnlyItem.
    auto* start = new QTableWidgetItem(r < starts_.size() ? FromUtf8(ValueText(starts_[r], sep, 6))
                                                          : QString());
    // A row beyond the end of colourNumbers falls back to its own index as the colour number.
    start->setData(Qt::DecorationRole,
                   PeakColour(r < colourNumbers.size() ? colourNumbers[r] : row));
    start->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setItem(row, kStartTm, start);
    // setItem deletes the item it replaces, so check boxes, marks, colours and hints from the
    // previous Show do not linger.
    for (int column = kTm; column < kColumnCount; ++column) setItem(row, column, ReadOnlyItem({}));
    if (r >= fitted_.size()) continue;
    const auto& peak = fitted_[r];
    item(row, kTm)->setText(FromUtf8(ValueErrorText(peak.tmK, peak.tmSigmaK, sep)));
    // Value and sigma are scaled by the same factor for the unit in the heading: 2e-9 with a
    // factor of 1e9 reads 2. The stored peak is left unscaled.
    item(row, kIm)->setText(FromUtf8(ValueErrorText(peak.im * imFactor,
                                             peak.imSigma ? std::optional(*peak.imSigma * imFactor)
                                                       : std::nullopt,
                                             sep)));
    item(row, kEnergy)->setText(FromUtf8(ValueErrorText(peak.energyEv, peak.energySigmaEv, sep)));
    item(row, kFrequency)
        ->setText(peak.frequencyPerS
                      ? FromUtf8(ValueErrorText(*peak.frequencyPerS, peak.frequencySigmaPerS, sep))
                      : QStringLiteral("-"));
    // A model with its own parameter shows that in place of the order. Otherwise a free order is
    // shown with its sigma, and a fixed one as a bare number.
    if (peak.modelParameter)
      item(row, kOrder)
          ->setText(FromUtf8(ValueErrorText(*peak.modelParameter, peak.modelParameterSigma, sep)));
    else
      item(row, kOrder)
          ->setText(peak.orderFree ? FromUtf8(ValueErrorText(peak.order, peak.orderSigma, sep))
                                   : FromUtf8(ValueText(peak.order, sep)));
    // The share is stored as a fraction: 0.25 is shown as 25.
    item(row, kShare)->setText(FromUtf8(ValueText(100.0 * peak.share, sep, 3)));
    const auto optionalText = [sep](std::optional<double> v) {
      return v ? FromUtf8(ValueText(*v, sep, 4)) : QStringLiteral("-");
    };
    item(row, kCharge)->setText(optionalText(peak.chargeC));
    item(row, kTrapDensity)->setText(optionalText(peak.trapDensityPerCm2));
    const auto intervalText = [sep](const std::optional<tsc::analysis::fit::McInterval>& mc) {
      if (!mc) return QStringLiteral("-");
      return QStringLiteral("[%1, %2]")
          .arg(FromUtf8(ValueText(mc->low, sep, 5)), FromUtf8(ValueText(mc->high, sep, 5)));
    };
    const tsc::analysis::fit::PeakMonteCarlo* mc = r < monteCarlo_.size() ? &monteCarlo_[r] : nullptr;
    item(row, kTmInterval)->setText(mc ? intervalText(mc->tmK) : QStringLiteral("-"));
    item(row, kEnergyInterval)->setText(mc ? intervalText(mc->energyEv) : QStringLiteral("-"));
    // The full digits on hover; the clipboard has them too.
    const auto exact = [sep](double v, std::optional<double> e) {
      QString tip = FromUtf8(ExactText(v, sep));
      if (e) tip += QStringLiteral(" ± ") + FromUtf8(ExactText(*e, sep));
      return tip;
    };
    item(row, kTm)->setToolTip(exact(peak.tmK, peak.tmSigmaK));
    item(row, kIm)->setToolTip(exact(peak.im, peak.imSigma));
    if (peak.frequencyPerS)
      item(row, kFrequency)->setToolTip(exact(*peak.frequencyPerS, peak.frequencySigmaPerS));
    else
      item(row, kFrequency)->setToolTip(FromUtf8(text::kNeedRateForS));
    QStringList marks;
    for (const std::string& name : peak.atBound) marks << FromUtf8(name);
    // If parameters ended at a bound, their names take the place of the full digits in this hint.
    item(row, kEnergy)->setToolTip(marks.isEmpty() ? exact(peak.energyEv, peak.energySigmaEv)
                                                   : marks.join(QStringLiteral(", ")));
    // A parameter the data do not fix: its value shown all the same, the
    // row marked, the reason on hover.
    const std::vector<std::string> loose =
        tsc::analysis::fit::UndeterminedParameters(peak, fit->order);
    if (!loose.empty()) {
      QStringList names;
      for (const std::string& name : loose) names << FromUtf8(name);
      undetermined[r] = Fill(text::kUndeterminedTip, {names.join(QStringLiteral(", "))});
      // b, R, α and σE all lead to the same column, because that column shows whichever parameter
      // the model has. With E as the only loose name, just the energy cell gets the mark and the
      // colour, while the hint lists all loose names of the row.
      for (const auto& [name, column] :
           {std::pair{"Tm", kTm}, {"Im", kIm}, {"E", kEnergy}, {"b", kOrder}, {"R", kOrder},
            {"α", kOrder}, {"σE", kOrder}}) {
        if (std::find(loose.begin(), loose.end(), name) == loose.end()) continue;
        QTableWidgetItem* cell = item(row, column);
        cell->setText(cell->text() + FromUtf8(text::kUndeterminedMark));
        cell->setToolTip(undetermined[r]);
        cell->setForeground(QColor(0xB0, 0x30, 0x00));
      }
    }
  }
  // The charge and the intervals are asked for (an area, replicas): their
  // columns shown only then, so the table keeps to the window's width.
  for (int column : {kCharge, kTrapDensity, kTmInterval, kEnergyInterval}) {
    // One cell with a real value is enough to show the column; blanks and "-" do not count.
    bool any = false;
    for (int row = 0; row < rows && !any; ++row) {
      const QTableWidgetItem* cell = item(row, column);
      any = cell && !cell->text().isEmpty() && cell->text() != QStringLiteral("-");
    }
    setColumnHidden(column, !any);
  }
  // Without a fit the last order is kept, and hasFit_ is what stops UpdateCheckBoxes from offering
  // boxes.
  order_ = fit ? fit->order : order_;
  hasFit_ = fit != nullptr;
  imFactor_ = imFactor;
  // Comes after order_, hasFit_ and imFactor_ are set, because it reads all three, and after the
  // cells are filled, because the value and hint of a held parameter replace the fitted ones.
  UpdateCheckBoxes();
  QStringList numbers;
  for (int row = 0; row < rows; ++row)
    numbers << QString::number(row + 1) +
                   (undetermined.count(static_cast<std::size_t>(row)) ? FromUtf8(text::kUndeterminedMark)
                                                                      : QString());
  setVerticalHeaderLabels(numbers);
  filling_ = false;
}

// Builds tab-separated text with a heading line and one line per row, each value and its sigma in
// cells of their own and in full digits. The order of the headings must match the order in which
// the cells are appended below. Columns hidden in the table are included here too.
QString PeakTable::CopyText() const {
  const char sep = RegionalDecimalSeparator().toLatin1();
  const auto exact = [sep](std::optional<double> v) {
    return v ? FromUtf8(ExactText(*v, sep)) : QString();
  };
  QStringList lines;
  lines << QStringList{FromUtf8(text::kColumnPeak),
                       FromUtf8(text::kColumnStartTm),
                       FromUtf8(text::kColumnTm),
                       Sigma(text::kColumnTm),
                       FromUtf8(text::kColumnIm),
                       Sigma(text::kColumnIm),
                       FromUtf8(text::kColumnEnergy),
                       Sigma(text::kColumnEnergy),
                       FromUtf8(text::kColumnFrequency),
                       Sigma(text::kColumnFrequency),
                       orderColumn_,
                       FromUtf8(text::kColumnSigma).replace(QStringLiteral("%s"), orderColumn_),
                       FromUtf8(text::kColumnArea),
                       FromUtf8(text::kColumnShare),
                       FromUtf8(text::kColumnCharge),
                       FromUtf8(text::kColumnTrapDensity),
                       QStringLiteral("Tm 2.5% [K]"),
                       QStringLiteral("Tm 97.5% [K]"),
                       QStringLiteral("E 2.5% [eV]"),
                       QStringLiteral("E 97.5% [eV]")}
               .join(QLatin1Char('\t'));
  const std::size_t rows = std::max(starts_.size(), fitted_.size());
  for (std::size_t r = 0; r < rows; ++r) {
    // A row without a fitted peak ends after these two cells; its line is shorter than the
    // heading.
    QStringList cells{QString::number(r + 1),
                      r < starts_.size() ? exact(starts_[r]) : QString()};
    if (r < fitted_.size()) {
      const auto& peak = fitted_[r];
      cells << exact(peak.tmK) << exact(peak.tmSigmaK) << exact(peak.im) << exact(peak.imSigma)
            << exact(peak.energyEv) << exact(peak.energySigmaEv) << exact(peak.frequencyPerS)
            << exact(peak.frequencySigmaPerS)
            << exact(peak.modelParameter ? peak.modelParameter : std::optional(peak.order))
            << exact(peak.modelParameter ? peak.modelParameterSigma : peak.orderSigma)
            << exact(peak.area) << exact(100.0 * peak.share) << exact(peak.chargeC)
            << exact(peak.trapDensityPerCm2);
      const auto* mc = r < monteCarlo_.size() ? &monteCarlo_[r] : nullptr;
      // Adds two cells even without an interval: empty ones keep the low and high ends under their
      // headings.
      const auto ends = [&](const std::optional<tsc::analysis::fit::McInterval>& interval) {
        cells << exact(interval ? std::optional(interval->low) : std::nullopt)
              << exact(interval ? std::optional(interval->high) : std::nullopt);
      };
      ends(mc ? mc->tmK : std::nullopt);
      ends(mc ? mc->energyEv : std::nullopt);
    }
    lines << cells.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void PeakTable::UpdateCheckBoxes() {
  // The parameters a next fit may hold: a check box in their cells, in the
  // selected row (the table stays as narrow as the window) and wherever one
  // is held.
  const bool wasFilling = filling_;
  filling_ = true;
  const char sep = RegionalDecimalSeparator().toLatin1();
  const int selected = SelectedPeak();
  for (int row = 0; hasFit_ && row < static_cast<int>(fitted_.size()); ++row) {
    for (int column : {kTm, kIm, kEnergy, kOrder}) {
      const std::string name = ParameterOf(column, order_);
      QTableWidgetItem* cell = item(row, column);
      if (name.empty() || !cell) continue;
      // Held parameters count peaks from 1, rows from 0: row 2 looks for peak 3.
      const auto held = std::find_if(fixed_.begin(), fixed_.end(), [&](const auto& f) {
        return f.name == name && f.peak == row + 1;
      });
      const bool fixed = held != fixed_.end();
      if (!fixed && row != selected) {
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // An invalid QVariant removes the box altogether; Qt::Unchecked would leave an empty box
        // in the cell.
        cell->setData(Qt::CheckStateRole, QVariant());
        continue;
      }
      // Typing is allowed only in a held cell. In the selected row a parameter not held can be
      // ticked but not edited.
      cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable |
                     (fixed ? Qt::ItemIsEditable : Qt::NoItemFlags));
      cell->setCheckState(fixed ? Qt::Checked : Qt::Unchecked);
      // Remembers the state just shown; the itemChanged handler compares the next change against
      // it.
      cell->setData(Qt::UserRole, fixed);
      if (fixed) {
        // The held Im is stored unscaled, so it needs the same factor as the fitted one to match
        // the unit in the heading.
        const double shown = column == kIm ? held->value * imFactor_ : held->value;
        cell->setText(FromUtf8(ValueText(shown, sep, 8)));
        cell->setToolTip(FromUtf8(text::kFixedTip));
      }
    }
  }
  filling_ = wasFilling;
}

// Maps a column to the name of the parameter it can hold under the given order. An empty string
// means that there is none, and UpdateCheckBoxes then leaves the cell alone.
std::string PeakTable::ParameterOf(int column, tsc::analysis::fit::PeakOrder order) {
  const int index = column == kTm       ? 0
                    : column == kIm     ? 1
                    : column == kEnergy ? 2
                    : column == kOrder  ? 3
                                        : -1;
  if (index < 0) return {};
  // A fixed order (1 or 2) has no b to hold.
  const std::string name = tsc::analysis::fit::FixableName(index, order);
  // The name is looked up again for the same order, and one that FixableIndex does not accept
  // comes back as empty.
  return tsc::analysis::fit::FixableIndex(name, order) ? name : std::string();
}

// Returns the row index from 0, or -1 without a selection. As -1 equals no row, UpdateCheckBoxes
// then leaves boxes only on held parameters.
int PeakTable::SelectedPeak() const {
  const auto rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList{};
  return rows.isEmpty() ? -1 : rows.first().row();
}

}  // namespace tsc::ui::analysis
