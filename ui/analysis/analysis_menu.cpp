// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/analysis_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "analysis/files/curve_file.h"
#include "core/result_file.h"
#include "text/analysis_ui_texts.h"
#include "text/core_texts.h"
#include "text/ui_texts.h"
#include "ui/analysis/analysis_window.h"
#include "ui/command_guard.h"
#include "ui/tform1.h"
#include "ui/utf8_text.h"

namespace tsc::ui::analysis {

namespace {


// A completed run ends its data listing with the peak current line.
bool HoldsCompletedRun(const tsc::Listing& data) {
  const std::string footer = std::string("%") + text::kLabelPeakCurrent;
  // Only the last line that is not empty counts. The rfind from position 0 is a prefix test, so
  // whatever follows the label does not matter.
  for (auto line = data.rbegin(); line != data.rend(); ++line) {
    if (line->empty()) continue;
    return line->rfind(footer, 0) == 0;
  }
  return false;
}

}  // namespace

AnalysisMenu::AnalysisMenu(TForm1* form, Dialogs& dialogs)
    : QObject(form), form_(form), dialogs_(dialogs) {
  setObjectName(QStringLiteral("AnalysisMenuHandler"));
  menu = form->menuBar()->addMenu(FromUtf8(text::kMenuAnalysis));
  menu->setObjectName(QStringLiteral("AnalysisMenu"));
  analyseFileAction = menu->addAction(FromUtf8(text::kMenuAnalyseFile));
  analyseFileAction->setObjectName(QStringLiteral("AnalyseFileAction"));
  analyseRunAction = menu->addAction(FromUtf8(text::kMenuAnalyseRun));
  analyseRunAction->setObjectName(QStringLiteral("AnalyseRunAction"));
  // Open's filters and the instruments' files, with a memory of its own.
  openDialog.filter = FromUtf8(text::kMeasuredFileFilter);
  openDialog.filterIndex = text::kMeasuredFileFilterAll;
  openDialog.defaultExt = FromUtf8(text::kDefaultExt);
  connect(analyseFileAction, &QAction::triggered, this, &AnalysisMenu::AnalyseFile);
  connect(analyseRunAction, &QAction::triggered, this, &AnalysisMenu::AnalyseRun);
}

AnalysisWindow* AnalysisMenu::Window() {
  // The form is the window's Qt parent and deletes it; as a close only hides the window, the
  // pointer can be kept and used again.
  if (!window_) window_ = new AnalysisWindow(dialogs_, form_);
  return window_;
}

void AnalysisMenu::AnalyseFile() {
  if (!dialogs_.ExecuteFileDialog(nullptr, FileDialogKind::kOpen, openDialog)) return;
  // A file that cannot be read or parsed ends in its box over the main window.
  Window()->OpenCurveFile(openDialog.fileName, form_);
}

void AnalysisMenu::AnalyseRun() {
  if (!HoldsCompletedRun(form_->Listings.data)) {
    dialogs_.MessageBox(form_, FromUtf8(text::kAnalysisCaption), FromUtf8(text::kNoCompletedRun),
                        BoxIcon::kWarning);
    return;
  }
  // The data listing is the result file the run would save.
  RunGuarded(dialogs_, [&] {
    const auto curve = tsc::analysis::ParseCurve(tsc::ListingBytes(form_->Listings.data));
    Window()->ShowCurve(curve, FromUtf8(text::kRunCurveName));
  });
}

AnalysisMenu* AnalysisMenuOf(TForm1* form) {
  // Finds the handler by type among the form's direct children, where the constructor put it by
  // passing the form as parent.
  return form ? form->findChild<AnalysisMenu*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace tsc::ui::analysis
