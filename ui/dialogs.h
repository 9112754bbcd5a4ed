// SPDX-License-Identifier: GPL-3.0-or-later
// The seam through which the window shows message boxes and file dialogs,
// so tests can answer them without a person.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace tsc::ui {

enum class BoxIcon { kNone, kWarning, kError };

// Settings and memory of one file dialog (SaveDialog1, OpenDialog1).
struct FileDialogState {
  QString filter;           // "name(*.txt)|*.txt|name(*.*)|*.*"
  int filterIndex = 2;      // 1-based, as confirmed last
  QString defaultExt;       // added to a name typed without extension
  QString fileName;         // full path confirmed last; empty at first
};

enum class FileDialogKind { kOpen, kSave };

// The answer to "save before this is lost?": 保存 / 破棄 / キャンセル.
enum class SaveAnswer { kSave, kDiscard, kCancel };

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A message box with a single OK button; returns when it is closed.
  // owner == nullptr: modal to the whole application.
  virtual void MessageBox(QWidget* owner, const QString& caption, const QString& text,
                          BoxIcon icon) = 0;

  // Shows a file dialog. On confirm it stores the full path and filter in
  // `state` and returns true; on cancel it leaves `state` alone.
  virtual bool ExecuteFileDialog(QWidget* owner, FileDialogKind kind,
                                 FileDialogState& state) = 0;

  // An open dialog that takes several existing files at once. On confirm
  // it stores them in `files`, the first as the state's full path, and
  // returns true; on cancel it leaves both alone.
  virtual bool ExecuteOpenFilesDialog(QWidget* owner, FileDialogState& state,
                                      QStringList& files) = 0;

  // A table to choose from (the records of an instrument's file): rows of
  // texts under the columns, of which only those marked selectable can be
  // taken; one row, or with several as many as the user marks. Returns the
  // rows taken in table order; empty when cancelled.
  virtual std::vector<int> ChooseRows(QWidget* owner, const QString& caption,
                                      const QString& prompt, const QStringList& columns,
                                      const std::vector<QStringList>& rows,
                                      const std::vector<bool>& selectable, bool several) = 0;
  // Asks before unsaved work is lost, with 保存, 破棄 and キャンセル; a
  // stand-in that does not answer discards, as the window did before it asked.
  virtual SaveAnswer AskToSave(QWidget* owner, const QString& caption, const QString& text) {
    (void)owner;
    (void)caption;
    (void)text;
    return SaveAnswer::kDiscard;
  }
};

}  // namespace tsc::ui
