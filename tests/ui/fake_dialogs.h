// SPDX-License-Identifier: GPL-3.0-or-later
// Records every message box and answers file dialogs from a script, so the
// window's tests run without a person.
#pragma once

#include <QApplication>
#include <QList>
#include <QString>
#include <QWidget>
#include <deque>
#include <vector>

#include "ui/dialogs.h"

namespace tsc::ui::testing {

struct RecordedBox {
  QWidget* owner;
  QString caption;
  QString text;
  BoxIcon icon;
};

struct RecordedFileDialog {
  QWidget* owner;
  FileDialogKind kind;
  FileDialogState before;  // the state the dialog opened with
};

class FakeDialogs : public Dialogs {
 public:
  void MessageBox(QWidget* owner, const QString& caption, const QString& text,
                  BoxIcon icon) override {
    boxes.append({owner, caption, text, icon});
  }

  // Each call takes the next answer: a path to confirm, or an empty
  // string to cancel. With no answer left the dialog is cancelled.
  // A confirm also takes the next filter index, if any, as the entry the
  // user left selected; without one the selection stays as it opened.
  bool ExecuteFileDialog(QWidget* owner, FileDialogKind kind, FileDialogState& state) override {
    fileDialogs.append({owner, kind, state});
    if (answers.empty()) return false;
    const QString answer = answers.front();
    answers.pop_front();
    if (answer.isEmpty()) return false;
    state.fileName = answer;
    if (!filterIndexes.empty()) {
      state.filterIndex = filterIndexes.front();
      filterIndexes.pop_front();
    }
    return true;
  }

  // The next answer too, its paths one per line: the open dialog that takes
  // several files at once.
  bool ExecuteOpenFilesDialog(QWidget* owner, FileDialogState& state,
                              QStringList& files) override {
    if (!ExecuteFileDialog(owner, FileDialogKind::kOpen, state)) return false;
    files = state.fileName.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (files.isEmpty()) return false;
    state.fileName = files.first();
    return true;
  }

  // Each call takes the next answer: the rows to take (empty: cancel).
  // With no answer left the choice is cancelled.
  std::vector<int> ChooseRows(QWidget* owner, const QString& caption, const QString& prompt,
                              const QStringList& columns, const std::vector<QStringList>& rows,
                              const std::vector<bool>& selectable, bool several) override {
    rowChoices.append({owner, caption, prompt, columns, rows, selectable, several});
    if (rowAnswers.empty()) return {};
    std::vector<int> answer = rowAnswers.front();
    rowAnswers.pop_front();
    return answer;
  }

  struct RecordedRowChoice {
    QWidget* owner;
    QString caption, prompt;
    QStringList columns;
    std::vector<QStringList> rows;
    std::vector<bool> selectable;
    bool several;
  };

  // Each question takes the next answer; with none left it discards.
  SaveAnswer AskToSave(QWidget* owner, const QString& caption, const QString& text) override {
    questions.append({owner, caption, text, BoxIcon::kNone});
    if (saveAnswers.empty()) return SaveAnswer::kDiscard;
    const SaveAnswer answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
  }

  QList<RecordedBox> boxes;
  QList<RecordedBox> questions;
  std::deque<SaveAnswer> saveAnswers;
  QList<RecordedFileDialog> fileDialogs;
  std::deque<QString> answers;
  std::deque<int> filterIndexes;
  QList<RecordedRowChoice> rowChoices;
  std::deque<std::vector<int>> rowAnswers;
};

}  // namespace tsc::ui::testing
