// SPDX-License-Identifier: GPL-3.0-or-later
// A main window with fake dialogs, and the few steps tests take on it.
#pragma once

#include <QAction>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <memory>

#include "fake_dialogs.h"
#include "ui/app_setup.h"
#include "ui/tform1.h"

namespace tsc::ui::testing {

// The default parameter set with the initial settings, Edit1..Edit9.
inline QStringList DefaultFields() {
  return {"0.8", "1e8", "10e12", "200", "400", "2", "1", "0.05", "1"};
}

struct Window {
  FakeDialogs dialogs;
  std::unique_ptr<TForm1> form = std::make_unique<TForm1>(dialogs);

  QLineEdit* Field(int i) const {
    QLineEdit* const edits[] = {form->Edit1, form->Edit2, form->Edit3,
                                form->Edit4, form->Edit5, form->Edit6,
                                form->Edit7, form->Edit8, form->Edit9};
    return edits[i];
  }

  void SetFields(const QStringList& texts) const {
    for (int i = 0; i < texts.size(); ++i) Field(i)->setText(texts[i]);
  }

  // Calculate through the real binding: the button or the menu item.
  void CalculateFromButton() const { form->Button1->click(); }
  void CalculateFromMenu() const { form->N2->trigger(); }

  QStringList MemoLines(QPlainTextEdit* memo) const {
    return memo->toPlainText().split(QLatin1Char('\n'));
  }
};

}  // namespace tsc::ui::testing
