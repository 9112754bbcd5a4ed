// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/analysis_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

#include "text/analysis_ui_texts.h"
#include "ui/analysis/deconvolution/deconvolution_tab.h"
#include "ui/analysis/heating_rate/global_fit_panel.h"
#include "ui/analysis/heating_rate/heating_rate_tab.h"
#include "text/tsdc_texts.h"
#include "ui/analysis/tsdc/tsdc_tab.h"

namespace tsc::ui::analysis {

namespace {

// Holds the two analysis tabs, places the window on the screen and leads curves and dropped files
// to the right tab. The constructor builds the tabs before it restores the placement, because the
// size limits rely on the minimum taken from the finished layout. Hiding the window writes its
// geometry to the settings, and the next construction reads it back. A dropped curve for the
// deconvolution tab ends in ShowCurve, as a curve from the menu does.
const QString kGeometryKey = QStringLiteral("AnalysisWindow/geometry");
// Room for a window manager's frame and a panel around the window.
constexpr int kFrameRoom = 40;

// The program's settings: organisation and application both "tsc".
const QString kSettingsName = QStringLiteral("tsc");

}  // namespace

AnalysisWindow::AnalysisWindow(Dialogs& dialogs, QWidget* owner)
    : QWidget(owner, Qt::Window) {
  setAcceptDrops(true);
  setObjectName(QStringLiteral("AnalysisWindow"));
  setWindowTitle(QString::fromUtf8(text::kAnalysisWindowTitle));
  // Closing the main window ends the program even while this one is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  tabs = new QTabWidget;
  deconvolution = new DeconvolutionTab(dialogs);
  connect(deconvolution, &DeconvolutionTab::ReadRefused, this, [this] {
    if (hideIfRefused_) hide();
  });
  // Any other read, or the end of this one, keeps the window as it is.
  connect(deconvolution, &DeconvolutionTab::ReadStarted, this, [this] { hideIfRefused_ = false; });
  connect(deconvolution, &DeconvolutionTab::ReadDone, this, [this] { hideIfRefused_ = false; });
  heatingRate = new HeatingRateTab(dialogs);
  tabs->addTab(deconvolution, QString::fromUtf8(text::kTabDeconvolution));
  tabs->addTab(heatingRate, QString::fromUtf8(text::kTabHeatingRate));
  tsdc = new TsdcTab(dialogs);
  tabs->addTab(tsdc, QString::fromUtf8(text::kTabTsdc));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(tabs);
  // The layout's minimum keeps three table rows and the chart's hint.
  setMinimumSize(minimumSizeHint());
  RestorePlacement();
}

void AnalysisWindow::RestorePlacement() {
  // An owned window goes to its owner's screen. The fixed rectangle serves only when Qt reports no
  // screen at all.
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
  const QByteArray saved =
      QSettings(kSettingsName, kSettingsName).value(kGeometryKey).toByteArray();
  // restoreGeometry returns false for bytes it cannot decode, so unusable settings lead to the
  // default placement just as a first start does.
  if (saved.isEmpty() || !restoreGeometry(saved)) {
    const QSize room = available.size() - QSize(kFrameRoom, kFrameRoom);
    // On an available area of 1024 by 768 the room is 984 by 728, and that becomes the size. The
    // minimum is applied last, so it wins over the screen.
    resize(QSize(1260, 760).boundedTo(room).expandedTo(minimumSize()));
    // Must follow resize, as rect() has to hold the new size for the window to be centred.
    move(available.center() - rect().center());
  }
  // A setting from a larger screen: pull the window back inside.
  QRect frame = geometry();
  frame.setSize(frame.size().boundedTo(available.size()).expandedTo(minimumSize()));
  // Right and bottom are corrected first, left and top last, so a window larger than the area
  // still has its top left corner on the screen.
  if (frame.right() > available.right()) frame.moveRight(available.right());
  if (frame.bottom() > available.bottom()) frame.moveBottom(available.bottom());
  if (frame.left() < available.left()) frame.moveLeft(available.left());
  if (frame.top() < available.top()) frame.moveTop(available.top());
  setGeometry(frame);
  // Set once the geometry is settled, so that an earlier hide cannot overwrite the saved
  // placement.
  placed_ = true;
}

void AnalysisWindow::SavePlacement() const {
  QSettings settings(kSettingsName, kSettingsName);
  settings.setValue(kGeometryKey, saveGeometry());
}

void AnalysisWindow::hideEvent(QHideEvent* event) {
  if (placed_) SavePlacement();
  QWidget::hideEvent(event);
}

void AnalysisWindow::closeEvent(QCloseEvent* event) {
  if (!deconvolution->ConfirmDiscard()) {
    event->ignore();
    return;
  }
  deconvolution->StopWork();
  heatingRate->globalFit->Cancel();
  QWidget::closeEvent(event);
}

void AnalysisWindow::ShowCurve(const tsc::analysis::MeasuredCurve& curve, const QString& name,
                               const QString& path) {
  if (deconvolution->ConfirmDiscard()) deconvolution->SetCurve(curve, name, path);
  ShowInFront();
}

void AnalysisWindow::OpenCurveFile(const QString& path, QWidget* messageOwner) {
  // A file refused goes with its box alone, as it came: the window it opened
  // for, empty, would only stand in the way.
  const bool hidden = !isVisible();
  // At once, so that the reading and its cancel button are in sight.
  ShowInFront();
  // One Open for both kinds: a saved analysis is opened as 解析を開く would.
  if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
    deconvolution->OpenAnalysisFile(path);
  else
    deconvolution->OpenCurveFile(path, messageOwner);
  hideIfRefused_ = hidden;
}

void AnalysisWindow::ShowInFront() {
  tabs->setCurrentWidget(deconvolution);
  show();
  raise();
  activateWindow();
}

namespace {

QStringList LocalFiles(const QMimeData* data) {
  QStringList files;
  if (!data) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

}  // namespace

void AnalysisWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void AnalysisWindow::dropEvent(QDropEvent* event) {
  const QStringList files = LocalFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  // A fit or search runs on, as before; a read is superseded.
  if (deconvolution->Busy() && !deconvolution->Reading()) return;
  if (tabs->currentWidget() == heatingRate) {
    heatingRate->AddFiles(files);
    return;
  }
  if (tabs->currentWidget() == tsdc) {
    tsdc->AddFiles(files);
    return;
  }
  const QString& path = files.first();
  if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)) {
    deconvolution->OpenAnalysisFile(path);
    return;
  }
  deconvolution->OpenCurveFile(path, this);
}

}  // namespace tsc::ui::analysis
