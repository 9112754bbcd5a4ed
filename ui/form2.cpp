#include "ui/form2.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTextOption>

#include "text/history_texts.h"
#include "ui/fonts.h"
#include "ui/outer_geometry.h"

namespace tsc::ui {

namespace {

constexpr QPoint kPosition(278, 253);
constexpr QSize kOuterSize(571, 331);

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

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 8, 545, 257);
  Memo1->setReadOnly(true);
  // Read-only, yet the reader can still select and copy with the keyboard.
  Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Japanese lines have no spaces to break at.
  Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Memo1->setPlainText(QString::fromStdString(text::HistoryText()));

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
