// SPDX-License-Identifier: GPL-3.0-or-later
// Calculate on the window: reset, run the core while the window keeps
// itself painted, then put the listings and points on screen in one go
// each, whether the run completed or not.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QList>
#include <QPlainTextEdit>
#include <QPointF>
#include <QProgressBar>

#include "core/calculate.h"
#include "core/number_from_text.h"
#include "core/number_text.h"
#include "text/core_texts.h"
#include "text/ui_texts.h"
#include "ui/listing_text.h"
#include "ui/run_progress.h"
#include "ui/tform1.h"

namespace tsc::ui {

namespace {

// The window's side of a run: the warning box of a failed check and the
// exponential's overflow report, each after what the run has written so
// far has been put on screen behind it, and the progress shown meanwhile.
class WindowRunHost : public tsc::RunHost {
 public:
  WindowRunHost(QWidget* owner, Dialogs& dialogs, std::function<void()> showSoFar,
                RunProgress& progress)
      : owner_(owner), dialogs_(dialogs), showSoFar_(std::move(showSoFar)), progress_(progress) {}

  void ReportProgress(const tsc::RunState& state) override { progress_.Report(state); }

  void ShowWarning(const std::string& message) override {
    showSoFar_();
    dialogs_.MessageBox(owner_, QString::fromUtf8(text::kWarningCaption),
                        QString::fromStdString(message), BoxIcon::kWarning);
  }

  // The run reports an overflowing exponential once, however many there are.
  void ReportExpOverflow() override {
    showSoFar_();
    // Captioned with the program file's name, owned by no window.
    dialogs_.MessageBox(nullptr, QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                        QString::fromUtf8(text::kExpOverflow), BoxIcon::kError);
  }

 private:
  QWidget* owner_;
  Dialogs& dialogs_;
  std::function<void()> showSoFar_;
  RunProgress& progress_;
};

}  // namespace

void TForm1::RunCalculate() {
  // Reset: listings, series, progress positions. Peak fields and status
  // labels keep what they show.
  Listings.Clear();
  ShowListings();
  Series1->clear();
  ProgressBar1->setValue(0);
  ProgressBar2->setValue(0);

  QLineEdit* const edits[] = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9};
  tsc::FieldTexts fields;
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = edits[i]->text().toStdString();

  const char separator = tsc::LocaleDecimalSeparator();
  tsc::RunOutput out;
  {
    // Gives the bars back their range at position 0 when the run ends,
    // however it ends.
    RunProgress progress({ProgressBar1, ProgressBar2});
    WindowRunHost host(this, dialogs_, [this, &out] { ShowRunOutput(out); }, progress);
    try {
      tsc::Calculate(RunState, CurrentUnit, fields, separator, host, out);
    } catch (...) {
      lastRunProgress_ = progress.stats();
      // What was listed and plotted before the failure stays on screen.
      ShowRunOutput(out);
      throw;
    }
    lastRunProgress_ = progress.stats();
  }
  ShowRunOutput(out);
  if (!out.completed) return;

  Edit10->setText(QString::fromStdString(tsc::NumberText(RunState.PeakTemp, separator)));
  Edit11->setText(QString::fromStdString(tsc::NumberText(RunState.PeakCurrent, separator)));
  // Long texts show their beginning, not their end.
  Edit10->setCursorPosition(0);
  Edit11->setCursorPosition(0);
  ShowSweep(ProgressBar1, out.sweep);
  ShowSweep(ProgressBar2, out.sweep);
  Label16->setText(QString::fromUtf8(text::kStatusDone));
  Label18->setText(QString::fromUtf8(text::kStatusDone));
}

void TForm1::ShowRunOutput(const tsc::RunOutput& out) {
  Listings = out.listings;
  ShowListings();
  // One replace: appending point by point costs about 0.3 ms a point.
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(out.points.size()));
  for (const auto& [temperature, current] : out.points) points.append(QPointF(temperature, current));
  Series1->replace(points);
}

void TForm1::ShowSweep(QProgressBar* bar, const tsc::ProgressSweep& sweep) {
  // The positions before the last are never seen: the sweep takes no time
  // next to the run, and nothing is repainted while it is set.
  bar->setMinimum(sweep.minimum);
  bar->setMaximum(sweep.maximum);
  bar->setValue(sweep.position);
}

}  // namespace tsc::ui
