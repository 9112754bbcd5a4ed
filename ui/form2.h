// SPDX-License-Identifier: GPL-3.0-or-later
// The update history window: a modeless, read-only page of text that is
// created once, hidden on close and shown again where the user left it.
#pragma once

#include <QWidget>

class QTextEdit;
class QPushButton;
class QCloseEvent;

namespace tsc::ui {

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

  // Shows the window, or brings it to the front if it is already shown.
  void ShowHistory();

  // "閉じる": hides the window; it is never destroyed.
  void Button1Click(QObject* sender);

  QPushButton* Button1 = nullptr;
  QTextEdit* Memo1 = nullptr;
};

}  // namespace tsc::ui
