// SPDX-License-Identifier: GPL-3.0-or-later
// The static layout of the main window: every control at its fixed
// position and size, with its caption, flags and tab order. No layouts and
// no anchoring: resizing the window moves nothing.
#include <QChartView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "core/units.h"
#include "text/ui_texts.h"
#include "ui/analysis/analysis_menu.h"
#include "ui/plot/calculator_chart.h"
#include "ui/fonts.h"
#include "ui/outer_geometry.h"
#include "ui/tform1.h"
#include "ui/utf8_text.h"

namespace tsc::ui {

namespace {


// Creates the main window's controls in one pass and stores them in the TForm1 members. The
// helpers make a child of a given parent, name it and set its geometry and flags; BuildLayout
// calls them for the menu bar and the three tabs, then sets the tab order, the open page and the
// outer frame. A parent has to exist before its children, which it then owns and deletes. Among
// overlapping siblings, the one created later lies on top.
template <class W>
W* Place(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

// A label sizes itself to its text, from its layout position.
QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  label->adjustSize();
  return label;
}

// Changes one role in a copy of the label's palette, so its other colours stay. The colour shows
// only with auto-fill on, because a plain label leaves its background unpainted.
void SetOpaqueBackground(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, colour);
  label->setPalette(palette);
  label->setAutoFillBackground(true);
}

// Every edit is 20 pixels high. Without a `text` argument the edit starts empty.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int left, int top, int width,
                    const QString& text = {}) {
  auto* edit = Place<QLineEdit>(parent, name, left, top, width, 20);
  edit->setText(text);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, int left, int top, int width,
                        const char* caption) {
  auto* button = Place<QPushButton>(parent, name, left, top, width, 25);
  button->setText(FromUtf8(caption));
  // Return on a focused button clicks it, as Space does.
  button->setAutoDefault(true);
  return button;
}

// RunProgress reads a bar's range when a run starts, so 0..100 is what it puts back after the
// first run. Once ShowSweep has set another range, the next run saves and restores that one
// instead.
QProgressBar* MakeProgressBar(QWidget* parent, const char* name, int left, int top) {
  auto* bar = Place<QProgressBar>(parent, name, left, top, 134, 13);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, int left, int top, int width,
                        int height, const char* caption) {
  auto* box = Place<QGroupBox>(parent, name, left, top, width, height);
  box->setTitle(FromUtf8(caption));
  return box;
}

// Makes a text box whose content can be selected and copied but not edited. Lines wrap at the
// widget's width, which is why it can do without a horizontal scroll bar.
QPlainTextEdit* MakeMemo(QWidget* parent, const char* name, int left, int top, int width,
                         int height, bool scrollBar) {
  auto* memo = Place<QPlainTextEdit>(parent, name, left, top, width, height);
  // Has to come before the interaction flags: setReadOnly sets flags of its own and would
  // overwrite those chosen in the next step.
  memo->setReadOnly(true);
  memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  memo->setFocusPolicy(Qt::StrongFocus);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setVerticalScrollBarPolicy(scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setPlainText(QString());
  return memo;
}

// The menu owns the action, so the returned pointer is valid as long as the menu lives.
QAction* AddItem(QMenu* menu, const char* name, const char* caption) {
  QAction* action = menu->addAction(FromUtf8(caption));
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(QKeySequence());
  return action;
}

QMenu* AddMenu(QMenuBar* bar, const char* name, const char* caption) {
  QMenu* menu = bar->addMenu(FromUtf8(caption));
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

}  // namespace

// Meant to run once per window: a second call would create a second set of controls and leave the
// members pointing at the new ones. It passes `dialogs_` on, so that reference must already be
// bound.
void TForm1::BuildLayout() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(FromUtf8(text::kMainCaption));
  // Set before any label is made. Children inherit this font, and MakeLabel sizes a label to its
  // text once, using the font in force at that moment.
  setFont(PGothicFont(12));

  // Menu tree: no separators, shortcuts or access keys.
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  // Keeps the bar inside the window on platforms that would otherwise move it to a system-wide
  // menu bar.
  MainMenu1->setNativeMenuBar(false);
  File1 = AddMenu(MainMenu1, "File1", text::kMenuFile);
  Open1 = AddItem(File1, "Open1", text::kMenuOpen);
  Save1 = AddItem(File1, "Save1", text::kMenuSave);
  N4 = AddItem(File1, "N4", text::kMenuDefaults);
  Exit1 = AddItem(File1, "Exit1", text::kMenuExit);
  Show1 = AddMenu(MainMenu1, "Show1", text::kMenuShow);
  About1 = AddItem(Show1, "About1", text::kMenuAbout);
  N5 = AddItem(Show1, "N5", text::kMenuHistory);
  N1 = AddMenu(MainMenu1, "N1", text::kMenuRun);
  N2 = AddItem(N1, "N2", text::kMenuCalculate);
  N3 = AddItem(N1, "N3", text::kMenuClearAll);
  // "解析" after "実行": its items and window live in ui/analysis/.
  new analysis::AnalysisMenu(this, dialogs_);

  // The central widget fills the area below the menu bar, so positions inside it do not depend on
  // the height of that bar.
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Client"));
  setCentralWidget(client);

  PageControl1 = Place<QTabWidget>(client, "PageControl1", 0, 8, 681, 441);
  // The pages are made without a parent because addTab gives them one. They join the window there,
  // before their controls are created, and so pick up its font in time for the labels.
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  TabSheet3 = new QWidget;
  TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
  PageControl1->addTab(TabSheet1, FromUtf8(text::kTabCalculation));
  PageControl1->addTab(TabSheet2, FromUtf8(text::kTabGraph));
  PageControl1->addTab(TabSheet3, FromUtf8(text::kTabSettings));

  // Tab "計 算".
  Label1 = MakeLabel(TabSheet1, "Label1", 456, 8, FromUtf8(text::kResultsCaption));
  GroupBox1 = MakeGroupBox(TabSheet1, "GroupBox1", 16, 16, 265, 361, text::kParametersGroup);
  // One line of the parameter group: name label, edit and unit label. The double pointers hold the
  // addresses of the window's members, so the loop can store each new control in its member.
  struct Row {
    QLabel** name;
    const char* nameId;
    const char* nameCaption;
    QLineEdit** edit;
    const char* editId;
    QLabel** unit;
    const char* unitId;
    const char* unitCaption;
  };
  // Listed from top to bottom. RunCalculate reads Edit1 to Edit7 in this same order as its first
  // seven fields.
  const Row rows[] = {
      {&Label2, "Label2", text::kNameEt, &Edit1, "Edit1", &Label9, "Label9", text::kUnitEv},
      {&Label3, "Label3", text::kNameNu, &Edit2, "Edit2", &Label10, "Label10", text::kUnitHz},
      {&Label4, "Label4", text::kNameNt, &Edit3, "Edit3", &Label11, "Label11", text::kUnitCm2},
      {&Label5, "Label5", text::kNameTo, &Edit4, "Edit4", &Label12, "Label12", text::kUnitK},
      {&Label6, "Label6", text::kNameTe, &Edit5, "Edit5", &Label13, "Label13", text::kUnitK},
      {&Label7, "Label7", text::kNameBeta, &Edit6, "Edit6", &Label14, "Label14",
       text::kUnitKPerMin},
      {&Label8, "Label8", text::kNameS, &Edit7, "Edit7", &Label15, "Label15", text::kUnitMm2},
  };
  // Rows are 48 pixels apart. For k = 2 the name is at 24 + 96 = 120, the edit at 136 and the unit
  // at 144; for k = 6 the edit spans 328 to 348, still inside the box's height of 361. The bound
  // has to match the number of entries in `rows`.
  for (int k = 0; k < 7; ++k) {
    const Row& row = rows[k];
    *row.name = MakeLabel(GroupBox1, row.nameId, 16, 24 + 48 * k, FromUtf8(row.nameCaption));
    *row.edit = MakeEdit(GroupBox1, row.editId, 96, 40 + 48 * k, 97);
    *row.unit = MakeLabel(GroupBox1, row.unitId, 200, 48 + 48 * k, FromUtf8(row.unitCaption));
  }
  Button1 = MakeButton(TabSheet1, "Button1", 32, 384, 73, text::kRunButton);
  Button2 = MakeButton(TabSheet1, "Button2", 112, 384, 73, text::kSaveButton);
  Button3 = MakeButton(TabSheet1, "Button3", 192, 384, 73, text::kClearButton);
  ProgressBar1 = MakeProgressBar(TabSheet1, "ProgressBar1", 528, 392);
  // Memo2 first, so Memo1, made later, lies above it and hides it.
  Memo2 = MakeMemo(TabSheet1, "Memo2", 328, 48, 305, 265, false);
  // Covers x 304 to 657 and y 32 to 377, which encloses Memo2's 328 to 633 and 48 to 313. Moving
  // or shrinking it could uncover Memo2.
  Memo1 = MakeMemo(TabSheet1, "Memo1", 304, 32, 353, 345, true);
  Label16 = MakeLabel(TabSheet1, "Label16", 480, 392, FromUtf8(text::kStatusBusy));

  // Tab "グ ラ フ".
  Chart1 = Place<QChartView>(TabSheet2, "Chart1", 0, 0, 513, 417);
  // The chart view must exist first. The returned series is the one whose points RunCalculate
  // clears and ShowRunOutput replaces.
  Series1 = plot::SetUpChart(Chart1);
  Series1->setObjectName(QStringLiteral("Series1"));
  // A child of the chart view, not of the page, so its position counts from the chart's corner and
  // it is drawn over the plot. It is sized for an empty text here, and setting a text later does
  // not resize it by itself.
  Label26 = MakeLabel(Chart1, "Label26", 48, 24, QString());
  SetOpaqueBackground(Label26, QColor(192, 192, 192));
  Label27 = MakeLabel(Chart1, "Label27", 456, 392, FromUtf8(text::kUnitK));
  SetOpaqueBackground(Label27, QColor(128, 128, 128));
  Label22 = MakeLabel(TabSheet2, "Label22", 528, 208, FromUtf8(text::kPeakTempCaption));
  Edit10 = MakeEdit(TabSheet2, "Edit10", 528, 224, 129);
  // RunCalculate writes the peak temperature here after a completed run; the user can select and
  // copy it but not type over it.
  Edit10->setReadOnly(true);
  Label23 = MakeLabel(TabSheet2, "Label23", 528, 256, FromUtf8(text::kPeakCurrentLayoutCaption));
  Edit11 = MakeEdit(TabSheet2, "Edit11", 528, 272, 129);
  Edit11->setReadOnly(true);
  // Starts with the same text as Label16. RunCalculate changes both to kStatusDone when a run
  // completes.
  Label18 = MakeLabel(TabSheet2, "Label18", 528, 376, FromUtf8(text::kStatusBusy));
  ProgressBar2 = MakeProgressBar(TabSheet2, "ProgressBar2", 528, 392);

  // Tab "設 定".
  GroupBox2 = MakeGroupBox(TabSheet3, "GroupBox2", 32, 24, 609, 81, text::kPrecisionGroup);
  GroupBox3 = MakeGroupBox(TabSheet3, "GroupBox3", 32, 120, 609, 81, text::kIntervalGroup);
  GroupBox4 = MakeGroupBox(TabSheet3, "GroupBox4", 32, 224, 609, 113, text::kUnitGroup);
  // Edit8 and Edit9 start with a value, unlike Edit1 to Edit7. RunCalculate reads them as the last
  // two of its nine fields.
  Edit8 = MakeEdit(GroupBox2, "Edit8", 32, 32, 105, QString::fromLatin1("0.05"));
  Button4 = MakeButton(GroupBox2, "Button4", 152, 32, 65, text::kChangeButton);
  Label17 = MakeLabel(GroupBox2, "Label17", 248, 32, FromUtf8(text::kPrecisionNote1));
  Label19 = MakeLabel(GroupBox2, "Label19", 264, 56, FromUtf8(text::kPrecisionNote2));
  Edit9 = MakeEdit(GroupBox3, "Edit9", 32, 32, 105, QString::fromLatin1("1"));
  Button5 = MakeButton(GroupBox3, "Button5", 152, 32, 65, text::kChangeButton);
  Label20 = MakeLabel(GroupBox3, "Label20", 248, 32, FromUtf8(text::kIntervalNote1));
  Label21 = MakeLabel(GroupBox3, "Label21", 264, 56, FromUtf8(text::kIntervalNote2));
  const auto& units = tsc::UnitTable();
  // The index ties these arrays to the unit table: i = 3 gives RadioButton4 at x 376, 81 wide,
  // with the caption of units[3]. The table therefore needs at least five entries.
  QRadioButton** radios[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4,
                             &RadioButton5};
  const char* radioIds[] = {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4",
                            "RadioButton5"};
  const int radioLeft[] = {32, 136, 256, 376, 488};
  const int radioWidth[] = {73, 73, 73, 81, 73};
  for (int i = 0; i < 5; ++i) {
    *radios[i] = Place<QRadioButton>(GroupBox4, radioIds[i], radioLeft[i], 32, radioWidth[i], 17);
    (*radios[i])->setText(FromUtf8(units[i].caption));
  }
  // Radio buttons with the same parent exclude each other, so checking this one leaves the other
  // four off. Only the button changes here, not CurrentUnit.
  RadioButton1->setChecked(true);
  Label24 = MakeLabel(GroupBox4, "Label24", 248, 64, FromUtf8(text::kUnitNote1));
  Label25 = MakeLabel(GroupBox4, "Label25", 264, 88, FromUtf8(text::kUnitNote2));

  // Labels, group boxes, progress bars and the chart take no focus; the
  // rest follows the layout's tab order, tab by tab.
  QWidget* const tabOrder[] = {
      PageControl1, Edit1,        Edit2,        Edit3,        Edit4,        Edit5,
      Edit6,        Edit7,        Button1,      Button2,      Button3,      Memo2,
      Memo1,        Edit10,       Edit11,       Edit8,        Button4,      Edit9,
      Button5,      RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5};
  // Links each control to the one before it, 23 links for 24 entries. Both ends of a link must be
  // in the same window, so this waits until all pages and controls are in place.
  for (std::size_t i = 1; i < std::size(tabOrder); ++i)
    QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

  // Without this the window would open on TabSheet1, since a tab widget selects the first page
  // added to it.
  PageControl1->setCurrentWidget(TabSheet3);

  // Outer position and size as laid out, frame included.
  (new OuterGeometry(this, QPoint(241, 176), QSize(689, 495)))->Apply();
}

}  // namespace tsc::ui
