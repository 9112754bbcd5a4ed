// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: every control under its layout name, the calculator's
// state, and one handler per entry of the command table.
#pragma once

#include <QMainWindow>
#include <QString>

#include "core/listing.h"
#include "core/run_state.h"
#include "ui/dialogs.h"
#include "ui/run_progress.h"

class QAction;
class QChartView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tsc {
struct ProgressSweep;
struct RunOutput;
}  // namespace tsc

namespace tsc::ui {

class TForm2;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // `dialogs` shows every box and file dialog; it must outlive the window.
  explicit TForm1(Dialogs& dialogs, QWidget* parent = nullptr);
  ~TForm1() override;

  // The history window that N5 shows (hidden until then).
  void SetHistoryWindow(TForm2* form2);

  // Menu bar.
  QMenuBar* MainMenu1 = nullptr;
  QMenu* File1 = nullptr;
  QAction* Open1 = nullptr;
  QAction* Save1 = nullptr;
  QAction* N4 = nullptr;
  QAction* Exit1 = nullptr;
  QMenu* Show1 = nullptr;
  QAction* About1 = nullptr;
  QAction* N5 = nullptr;
  QMenu* N1 = nullptr;
  QAction* N2 = nullptr;
  QAction* N3 = nullptr;

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QWidget* TabSheet3 = nullptr;

  // Tab "計 算".
  QLabel* Label1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QLineEdit* Edit6 = nullptr;
  QLineEdit* Edit7 = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* Label10 = nullptr;
  QLabel* Label11 = nullptr;
  QLabel* Label12 = nullptr;
  QLabel* Label13 = nullptr;
  QLabel* Label14 = nullptr;
  QLabel* Label15 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPlainTextEdit* Memo2 = nullptr;  // data listing, covered by Memo1
  QPlainTextEdit* Memo1 = nullptr;  // display listing
  QLabel* Label16 = nullptr;

  // Tab "グ ラ フ".
  QChartView* Chart1 = nullptr;
  QLineSeries* Series1 = nullptr;
  QLabel* Label26 = nullptr;
  QLabel* Label27 = nullptr;
  QLabel* Label22 = nullptr;
  QLineEdit* Edit10 = nullptr;
  QLabel* Label23 = nullptr;
  QLineEdit* Edit11 = nullptr;
  QLabel* Label18 = nullptr;
  QProgressBar* ProgressBar2 = nullptr;

  // Tab "設 定".
  QGroupBox* GroupBox2 = nullptr;
  QLineEdit* Edit8 = nullptr;
  QPushButton* Button4 = nullptr;
  QLabel* Label17 = nullptr;
  QLabel* Label19 = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QLineEdit* Edit9 = nullptr;
  QPushButton* Button5 = nullptr;
  QLabel* Label20 = nullptr;
  QLabel* Label21 = nullptr;
  QGroupBox* GroupBox4 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QRadioButton* RadioButton3 = nullptr;
  QRadioButton* RadioButton4 = nullptr;
  QRadioButton* RadioButton5 = nullptr;
  QLabel* Label24 = nullptr;
  QLabel* Label25 = nullptr;

  // The two file dialogs' settings and memory.
  FileDialogState SaveDialog1;
  FileDialogState OpenDialog1;

  tsc::RunState RunState;
  tsc::CurrentUnit CurrentUnit;  // UnitFactor and UnitText
  QString FileName;
  // The lines Memo1 (display) and Memo2 (data) show. A memo cannot tell
  // "no line" from "one empty line", so these are what Save writes.
  tsc::Listings Listings;

  // The command table. Each takes the control that fired it and ignores it.
  void Open1Click(QObject* Sender);
  void Save1Click(QObject* Sender);
  void N4Click(QObject* Sender);
  void Exit1Click(QObject* Sender);
  void About1Click(QObject* Sender);
  void N5Click(QObject* Sender);
  void N2Click(QObject* Sender);
  void N3Click(QObject* Sender);
  void Button1Click(QObject* Sender);
  void Button2Click(QObject* Sender);
  void Button3Click(QObject* Sender);
  void Button4Click(QObject* Sender);
  void Button5Click(QObject* Sender);
  void RadioButton1Click(QObject* Sender);
  void RadioButton2Click(QObject* Sender);
  void RadioButton3Click(QObject* Sender);
  void RadioButton4Click(QObject* Sender);
  void RadioButton5Click(QObject* Sender);

  // How the last run kept the window painted: repaints and time spent.
  const RunProgress::Stats& LastRunProgress() const { return lastRunProgress_; }

  using Handler = void (TForm1::*)(QObject*);
  // The one dispatch point: runs a handler and shows whatever it throws in
  // the exception box. Every control reaches its handler through here.
  void Dispatch(Handler handler, QObject* sender);

 protected:

 private:
  void BuildLayout();  // tform1_layout.cpp
  void BindCommands();

  // Calculate, shared by Button1Click and N2Click (tform1_calculate.cpp).
  void RunCalculate();
  // Puts what a run has produced so far on screen: listings and points.
  void ShowRunOutput(const tsc::RunOutput& out);
  void ShowSweep(QProgressBar* bar, const tsc::ProgressSweep& sweep);

  // Save and Open (tform1_files.cpp).
  void SaveResult();
  void OpenText();

  void ClearAll();
  void SelectUnit(int row);
  void ShowListings();


  Dialogs& dialogs_;
  TForm2* form2_ = nullptr;
  RunProgress::Stats lastRunProgress_;
};

}  // namespace tsc::ui
