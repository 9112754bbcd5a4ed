// SPDX-License-Identifier: GPL-3.0-or-later
// The menu "解析" of the main window: open a measured curve, or take the
// curve of the last completed Calculate, into the analysis window.
#pragma once

#include <QObject>

#include "ui/dialogs.h"

class QAction;
class QMenu;

namespace tsc::ui {
class TForm1;
}

namespace tsc::ui::analysis {

class AnalysisWindow;

class AnalysisMenu : public QObject {
  Q_OBJECT

 public:
  // Appends the menu to the form's menu bar; the form owns it.
  AnalysisMenu(TForm1* form, Dialogs& dialogs);

  // The window, made at its first use.
  AnalysisWindow* Window();

  QMenu* menu = nullptr;
  QAction* analyseFileAction = nullptr;
  QAction* analyseRunAction = nullptr;
  // The open dialog's settings and memory, apart from those of Open.
  FileDialogState openDialog;

 private:
  void AnalyseFile();
  void AnalyseRun();

  TForm1* form_;
  Dialogs& dialogs_;
  AnalysisWindow* window_ = nullptr;
};

// The analysis menu of a main window, or nullptr.
AnalysisMenu* AnalysisMenuOf(TForm1* form);

}  // namespace tsc::ui::analysis
