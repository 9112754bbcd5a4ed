// SPDX-License-Identifier: GPL-3.0-or-later
// The real message boxes and file dialogs.
#pragma once

#include "ui/dialogs.h"

namespace tsc::ui {

class QtDialogs : public Dialogs {
 public:
  void MessageBox(QWidget* owner, const QString& caption, const QString& text,
                  BoxIcon icon) override;
  bool ExecuteFileDialog(QWidget* owner, FileDialogKind kind, FileDialogState& state) override;
  bool ExecuteOpenFilesDialog(QWidget* owner, FileDialogState& state, QStringList& files) override;
  std::vector<int> ChooseRows(QWidget* owner, const QString& caption, const QString& prompt,
                              const QStringList& columns, const std::vector<QStringList>& rows,
                              const std::vector<bool>& selectable, bool several) override;
  SaveAnswer AskToSave(QWidget* owner, const QString& caption, const QString& text) override;
};

// "name(*.txt)|*.txt|name(*.*)|*.*" as Qt name filters: the names, whose
// bracketed patterns Qt reads.
QStringList QtNameFilters(const QString& filter);

}  // namespace tsc::ui
