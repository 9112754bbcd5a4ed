// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/form2.h"

#include <QPushButton>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextOption>

#include "text/history_texts.h"
#include "ui/fonts.h"
#include "ui/outer_geometry.h"

namespace tsc::ui {

namespace {

constexpr QPoint kPosition(278, 253);
constexpr QSize kOuterSize(571, 331);

// The laid-out font puts its lines 12 pixels apart; the installed Japanese
// fonts at 12 pixels ask for 12.9. The twenty lines take 22 rows (line 2
// and the author line, indented by 38 ideographic spaces, are wider than
// the memo and wrap), which at 12.9 or even 12 pixels overrun the memo's
// 253 pixels inside its frame by up to three lines. At 11 pixels they take
// 250 with the document margins.
constexpr qreal kHistoryLineHeight = 11;

void SetLineHeight(QTextEdit* memo, qreal pixels) {
  QTextCursor all(memo->document());
  all.select(QTextCursor::Document);
  QTextBlockFormat format;
  format.setLineHeight(pixels, QTextBlockFormat::FixedHeight);
  all.mergeBlockFormat(format);
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form2"));
  InstallFontSubstitutions();
  setFont(PGothicFont(12));
  setWindowTitle(QString::fromUtf8(text::kHistoryCaption));
  // A hidden window: closing it must never count as closing the last one.
  setAttribute(Qt::WA_QuitOnClose, false);

  // No layout manager: controls keep their place when the window is resized.
  Button1 = new QPushButton(QString::fromUtf8(text::kHistoryCloseCaption), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(480, 272, 75, 25);
  // Return on the focused button closes the window, as Space does.
  Button1->setAutoDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });

  // A rich text edit, though it holds plain text: only it honours a line
  // height.
  Memo1 = new QTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 8, 545, 257);
  Memo1->setReadOnly(true);
  // Read-only, yet the reader can still select and copy with the keyboard.
  Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Memo1->setTabChangesFocus(true);
  // The text fits; should other fonts make it longer than the memo, a
  // scroll bar shows, so no line is ever out of reach.
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
  // Japanese lines have no spaces to break at.
  Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Memo1->setAcceptRichText(false);
  Memo1->setPlainText(QString::fromStdString(text::HistoryText()));
  SetLineHeight(Memo1, kHistoryLineHeight);

  setTabOrder(Button1, Memo1);
  Button1->setFocus();

  (new OuterGeometry(this, kPosition, kOuterSize))->Apply();
}

void TForm2::ShowHistory() {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void TForm2::Button1Click(QObject* /*sender*/) { close(); }

}  // namespace tsc::ui
