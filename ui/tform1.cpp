// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tform1.h"

#include <QAction>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "core/default_parameters.h"
#include "core/units.h"
#include "text/ui_texts.h"
#include "ui/command_guard.h"
#include "ui/form2.h"
#include "ui/listing_text.h"
#include "ui/version_box.h"

namespace tsc::ui {

// Connects the main window's menu items, buttons and unit choices to their handlers and keeps the
// state these share: the listings, the current unit and the two file dialog states. The
// constructor builds the widgets first, fills in the starting state and binds the commands last.
// From then on a command goes through Dispatch, which runs its handler under RunGuarded. Handlers
// change the stored state first and then refresh the widgets that show it.
TForm1::TForm1(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
  BuildLayout();

  SaveDialog1.filter = QString::fromUtf8(text::kFileFilter);
  // Counted from 1, so this selects the second filter.
  SaveDialog1.filterIndex = 2;
  SaveDialog1.defaultExt = QString::fromUtf8(text::kDefaultExt);
  // Copied once the filter settings are complete. After this each dialog keeps its own file name
  // and filter choice.
  OpenDialog1 = SaveDialog1;

  // Both listings start with one empty line.
  Listings.display = {std::string()};
  Listings.data = {std::string()};
  ShowListings();

  // The constructor's own settings: the values of the unit "[ A ]".
  FileName.clear();
  // Row 0 is also what SelectUnit(0) applies for the first radio button; the two have to agree.
  const auto& ampere = tsc::UnitTable()[0];
  CurrentUnit.UnitFactor = ampere.factor;
  Label23->setText(QString::fromUtf8(ampere.peakCaption));
  Label23->adjustSize();
  Label26->setText(QString::fromUtf8(ampere.caption));
  Label26->adjustSize();
  CurrentUnit.UnitText = ampere.caption;

  // Comes after BuildLayout, which has to create the widgets, and after the settings above, so
  // none of them can set off a handler.
  BindCommands();
}

TForm1::~TForm1() = default;

void TForm1::SetHistoryWindow(TForm2* form2) { form2_ = form2; }

void TForm1::Dispatch(Handler handler, QObject* sender) {
  RunGuarded(dialogs_, [&] { (this->*handler)(sender); });
}

void TForm1::BindCommands() {
  const auto bindAction = [this](QAction* action, Handler handler) {
    // The lambda copies the handler and the action, since both are locals here. With the form as
    // context, the connection ends when the form does.
    connect(action, &QAction::triggered, this, [=, this] { Dispatch(handler, action); });
  };
  const auto bindButton = [this](QPushButton* button, Handler handler) {
    connect(button, &QPushButton::clicked, this, [=, this] { Dispatch(handler, button); });
  };
  // A unit's handler runs when its button becomes checked by the user.
  const auto bindRadio = [this](QRadioButton* radio, Handler handler) {
    // A change of unit toggles two buttons, the one left and the one chosen. Testing checked makes
    // it one dispatch.
    connect(radio, &QRadioButton::toggled, this, [=, this](bool checked) {
      if (checked) Dispatch(handler, radio);
    });
  };
  bindAction(Open1, &TForm1::Open1Click);
  bindAction(Save1, &TForm1::Save1Click);
  bindAction(N4, &TForm1::N4Click);
  bindAction(Exit1, &TForm1::Exit1Click);
  bindAction(About1, &TForm1::About1Click);
  bindAction(N5, &TForm1::N5Click);
  bindAction(N2, &TForm1::N2Click);
  bindAction(N3, &TForm1::N3Click);
  bindButton(Button1, &TForm1::Button1Click);
  bindButton(Button2, &TForm1::Button2Click);
  bindButton(Button3, &TForm1::Button3Click);
  bindButton(Button4, &TForm1::Button4Click);
  bindButton(Button5, &TForm1::Button5Click);
  bindRadio(RadioButton1, &TForm1::RadioButton1Click);
  bindRadio(RadioButton2, &TForm1::RadioButton2Click);
  bindRadio(RadioButton3, &TForm1::RadioButton3Click);
  bindRadio(RadioButton4, &TForm1::RadioButton4Click);
  bindRadio(RadioButton5, &TForm1::RadioButton5Click);
}

void TForm1::ShowListings() {
  ShowListing(Memo1, Listings.display);
  ShowListing(Memo2, Listings.data);
}

// Calculate.
void TForm1::N2Click(QObject*) { RunCalculate(); }
void TForm1::Button1Click(QObject*) { RunCalculate(); }

// Save and Open.
void TForm1::Save1Click(QObject*) { SaveResult(); }
void TForm1::Button2Click(QObject*) { SaveResult(); }
void TForm1::Open1Click(QObject*) { OpenText(); }

// Clear.
void TForm1::N3Click(QObject*) { ClearAll(); }
void TForm1::Button3Click(QObject*) { ClearAll(); }

void TForm1::ClearAll() {
  // Edit8 and Edit9 are left out: they hold the integration settings, which have clear buttons of
  // their own.
  for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7}) edit->clear();
  Edit10->clear();
  Edit11->clear();
  Listings.Clear();
  // The memos show what Listings held at the last ShowListings, so clearing Listings alone would
  // leave the old text on screen.
  ShowListings();
  Series1->clear();
  // Minimum and maximum stay as the last run left them.
  ProgressBar1->setValue(0);
  ProgressBar2->setValue(0);
  Label16->setText(QString::fromUtf8(text::kStatusBusy));
  Label18->setText(QString::fromUtf8(text::kStatusBusy));
}

void TForm1::N4Click(QObject*) {
  // The order matters: field i gets default text i, so the array has to follow the order of
  // kDefaultParameterTexts.
  QLineEdit* const fields[] = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    fields[i]->setText(QString::fromUtf8(tsc::kDefaultParameterTexts[i]));
}

void TForm1::Exit1Click(QObject*) { close(); }

void TForm1::About1Click(QObject*) { ShowVersionBox(this, dialogs_); }

void TForm1::N5Click(QObject*) {
  // Until SetHistoryWindow has been given a window, the command does nothing.
  if (form2_) form2_->ShowHistory();
}

// The integration settings: empty the field for a new value.
void TForm1::Button4Click(QObject*) { Edit8->clear(); }
void TForm1::Button5Click(QObject*) { Edit9->clear(); }

// The current unit.
void TForm1::RadioButton1Click(QObject*) { SelectUnit(0); }
void TForm1::RadioButton2Click(QObject*) { SelectUnit(1); }
void TForm1::RadioButton3Click(QObject*) { SelectUnit(2); }
void TForm1::RadioButton4Click(QObject*) { SelectUnit(3); }
void TForm1::RadioButton5Click(QObject*) { SelectUnit(4); }

void TForm1::SelectUnit(int row) {
  // row is not checked here, so it has to be a valid row of the table; the radio buttons pass 0 to
  // 4.
  const auto& unit = tsc::UnitTable()[static_cast<std::size_t>(row)];
  // Only the unit and its two captions change. Listings and curve stay as they are.
  CurrentUnit.UnitFactor = unit.factor;
  Label23->setText(QString::fromUtf8(unit.peakCaption));
  // Captions differ in length from unit to unit, so the label is fitted to its new text.
  Label23->adjustSize();
  Label26->setText(QString::fromUtf8(unit.caption));
  Label26->adjustSize();
  CurrentUnit.UnitText = unit.caption;
}

}  // namespace tsc::ui
