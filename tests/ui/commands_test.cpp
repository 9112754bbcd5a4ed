// SPDX-License-Identifier: GPL-3.0-or-later
// The command table through the real controls: Save and Open with their
// dialogs, Clear, Default parameters, the Change buttons, the unit buttons,
// the version box, the history window and Exit.
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "core/result_file.h"
#include "core/units.h"
#include "ui/form2.h"
#include "window_fixture.h"

using tsc::ui::BoxIcon;
using tsc::ui::FileDialogKind;
using tsc::ui::TForm1;
using tsc::ui::testing::DefaultFields;
using tsc::ui::testing::Window;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Gives "<missing>" instead of empty bytes when the file can't be opened. An empty file is a valid
// result here, as after Clear, so a Save that wrote nothing has to look different from a Save of
// no lines.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

// QVERIFY leaves the enclosing function with a bare return, so this helper has to be void. A
// failed open is recorded against the running test, but the caller carries on. The file is closed
// when `file` goes out of scope, so the form can read the path right after the call.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

// Each test builds its own Window, so controls, listings and the dialog script start fresh. The
// temporary folder is shared: a file left by one test or data row is still there for the next one.
class CommandsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

 private slots:
  void initTestCase() {
    tsc::ui::SetUpApplicationLook();
    QVERIFY(dir_.isValid());
  }

  // Save writes the data listing, whatever state it is in, from both its
  // menu item and its button.
  void saveWritesDataListing_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QString>("before");  // what is done before Save
    QTest::addColumn<QByteArray>("expected");
    // The listing starts as one empty line, which is saved as a single line break. After Clear it
    // has no lines at all and the saved file is empty, so the two states give different files.
    QTest::newRow("start-up, menu") << true << "nothing" << QByteArray("\r\n");
    QTest::newRow("start-up, button") << false << "nothing" << QByteArray("\r\n");
    QTest::newRow("after Clear") << false << "clear" << QByteArray();
    QTest::newRow("after a run") << true << "run" << QByteArray();  // compared below
    QTest::newRow("after Open") << false << "open" << QByteArray("\r\n");
  }

  void saveWritesDataListing() {
    QFETCH(bool, fromMenu);
    QFETCH(QString, before);
    QFETCH(QByteArray, expected);
    Window window;
    TForm1& form = *window.form;
    if (before == "clear") form.Button3->click();
    if (before == "run") {
      window.SetFields(DefaultFields());
      window.CalculateFromButton();
      // The expected bytes come from the form's own listing, so the two checks that follow pin its
      // content; without them an empty listing saved as an empty file would pass. The second one
      // also shows that a data row follows its line break directly, without the "%" of the header
      // lines.
      expected = QByteArray::fromStdString(tsc::ListingBytes(form.Listings.data));
      QVERIFY(expected.startsWith("%"));
      QVERIFY(expected.contains("\r\n 200        1.10697"));
    }
    if (before == "open") {
      WriteAll(Path("opened.txt"), "opened text\n");
      // Answers have to be queued before the command is triggered: the fake dialog takes one as it
      // opens and counts as cancelled when none is left.
      window.dialogs.answers.push_back(Path("opened.txt"));
      form.Open1->trigger();
    }
    const QString target = Path("result.txt");
    // Both start-up rows expect the same bytes, so a file left by the first would hide a second
    // Save that wrote nothing.
    QFile::remove(target);
    window.dialogs.answers.push_back(target);
    fromMenu ? form.Save1->trigger() : form.Button2->click();

    QVERIFY(window.dialogs.boxes.isEmpty());
    // The last record is the Save, since the "open" row has already recorded an open dialog before
    // it.
    const auto& dialog = window.dialogs.fileDialogs.last();
    QCOMPARE(dialog.kind, FileDialogKind::kSave);
    QCOMPARE(dialog.owner, nullptr);
    QCOMPARE(form.FileName, target);
    QCOMPARE(ReadAll(target), expected);
  }

  void saveFailureShowsPath() {
    Window window;
    // Opening a file for writing doesn't create its parent folder, so this path has to fail.
    const QString bad = Path("missing-folder/result.txt");
    window.dialogs.answers.push_back(bad);
    window.form->Button2->click();
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QCOMPARE(window.dialogs.boxes[0].text, U("ファイル %1 を作成できません.").arg(bad));
    // The confirmed path is kept even though nothing could be written to it.
    QCOMPARE(window.form->FileName, bad);
  }

  // A cancelled dialog changes nothing, not even its own memory.
  void cancelChangesNothing() {
    Window window;
    TForm1& form = *window.form;
    // One confirmed Save, then a cancelled Save and a cancelled Open; an empty string stands for
    // cancel.
    window.dialogs.answers = {Path("first.txt"), QString(), QString()};
    form.Save1->trigger();
    // A copy taken after the confirmed Save, to compare with the state after the cancelled one.
    const auto saveMemory = form.SaveDialog1;
    form.Save1->trigger();
    form.Open1->trigger();
    QCOMPARE(form.FileName, Path("first.txt"));
    QCOMPARE(form.SaveDialog1.fileName, saveMemory.fileName);
    QVERIFY(form.OpenDialog1.fileName.isEmpty());
    QCOMPARE(form.Listings.display, tsc::Listing{""});
    QVERIFY(window.dialogs.boxes.isEmpty());
    // The save dialog opened the second time where it was confirmed.
    QCOMPARE(window.dialogs.fileDialogs[1].before.fileName, Path("first.txt"));
  }

  // Open replaces the display listing only; line breaks of any kind.
  void openShowsFileInDisplayListing() {
    Window window;
    TForm1& form = *window.form;
    window.SetFields(DefaultFields());
    window.CalculateFromButton();
    const tsc::Listing data = form.Listings.data;
    const int points = form.Series1->count();

    // CR, LF and CR LF each count as one break, so this gives four lines, not five, and the last
    // one counts without a break of its own.
    WriteAll(Path("mixed.txt"), "one\rtwo\nthree\r\nfour");
    window.dialogs.answers.push_back(Path("mixed.txt"));
    form.Open1->trigger();
    QVERIFY(window.dialogs.boxes.isEmpty());
    QCOMPARE(window.dialogs.fileDialogs.last().kind, FileDialogKind::kOpen);
    QCOMPARE(form.Listings.display, (tsc::Listing{"one", "two", "three", "four"}));
    QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("one\ntwo\nthree\nfour"));
    QCOMPARE(form.Listings.data, data);
    QCOMPARE(form.Series1->count(), points);
    QCOMPARE(form.FileName, Path("mixed.txt"));

    // A file that cannot be opened leaves the listing as it was.
    const QString missing = Path("no-such-file.txt");
    window.dialogs.answers.push_back(missing);
    form.Open1->trigger();
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QCOMPARE(window.dialogs.boxes[0].text, U("ファイル %1 は開けません.").arg(missing));
    QCOMPARE(form.Listings.display.size(), 4u);
    // FileName moves to the refused path although the listing still shows the earlier file.
    QCOMPARE(form.FileName, missing);
  }

  void clearEmptiesInputsAndResults_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("button クリア") << false;
    QTest::newRow("menu オールクリア") << true;
  }

  void clearEmptiesInputsAndResults() {
    QFETCH(bool, fromMenu);
    Window window;
    TForm1& form = *window.form;
    window.SetFields(DefaultFields());
    // A unit other than the initial [ A ], so that a Clear that reset the unit would be noticed
    // below.
    form.RadioButton2->click();
    window.CalculateFromButton();
    // The second pass clears a window that is already clear and must end in the same state.
    for (int twice = 0; twice < 2; ++twice) {
      fromMenu ? form.N3->trigger() : form.Button3->click();
      for (int i = 0; i < 7; ++i) QVERIFY(window.Field(i)->text().isEmpty());
      QVERIFY(form.Edit10->text().isEmpty());
      QVERIFY(form.Edit11->text().isEmpty());
      QVERIFY(form.Listings.display.empty());
      QVERIFY(form.Listings.data.empty());
      QVERIFY(form.Memo1->toPlainText().isEmpty());
      QVERIFY(form.Memo2->toPlainText().isEmpty());
      QCOMPARE(form.Series1->count(), 0);
      for (QProgressBar* bar : {form.ProgressBar1, form.ProgressBar2}) {
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->maximum(), 400);  // kept from the run
      }
      // A finished run leaves another caption here, so Clear has to put this one back.
      QCOMPARE(form.Label16->text(), U("処理中"));
      QCOMPARE(form.Label18->text(), U("処理中"));
      // Settings and unit stay.
      QCOMPARE(form.Edit8->text(), QStringLiteral("0.05"));
      QCOMPARE(form.Edit9->text(), QStringLiteral("1"));
      QVERIFY(form.RadioButton2->isChecked());
      QCOMPARE(form.CurrentUnit.UnitText, std::string("[ mA ]"));
      QCOMPARE(form.Label26->text(), U("[ mA ]"));
    }
    QVERIFY(window.dialogs.boxes.isEmpty());
  }

  // Default parameters fills the seven fields and touches nothing else.
  void defaultParameters() {
    Window window;
    TForm1& form = *window.form;
    window.SetFields(DefaultFields());
    window.CalculateFromButton();
    // Letters in the seven fields show that each one is really overwritten. The two settings
    // differ from their initial 0.05 and 1, so a reset of them would show too.
    window.SetFields({"a", "b", "c", "d", "e", "f", "g", "0.1", "2"});
    form.N4->trigger();
    const QStringList defaults = DefaultFields();
    for (int i = 0; i < 7; ++i) QCOMPARE(window.Field(i)->text(), defaults[i]);
    QCOMPARE(form.Edit8->text(), QStringLiteral("0.1"));
    QCOMPARE(form.Edit9->text(), QStringLiteral("2"));
    // The results are still those of the run: 200 to 400 K in steps of 1, both ends included, is
    // 201 points. With 12 header lines and 3 closing lines the listing has 216.
    QCOMPARE(form.Series1->count(), 201);
    QCOMPARE(form.Edit10->text(), QStringLiteral("378"));
    QCOMPARE(form.Listings.display.size(), 216u);
  }

  void changeButtonsEmptyTheirField() {
    Window window;
    TForm1& form = *window.form;
    form.Button4->click();
    QVERIFY(form.Edit8->text().isEmpty());
    QCOMPARE(form.Edit9->text(), QStringLiteral("1"));
    // Filled again so that the next click can be seen to leave this field alone.
    form.Edit8->setText("0.05");
    form.Button5->click();
    QVERIFY(form.Edit9->text().isEmpty());
    QCOMPARE(form.Edit8->text(), QStringLiteral("0.05"));
    QVERIFY(form.RadioButton1->isChecked());
  }

  // Return on a focused button works like a click, as Space does.
  void returnClicksTheFocusedButton() {
    Window window;
    TForm1& form = *window.form;
    window.form->show();
    // The window has to be on screen before focus and key presses can be relied on.
    QVERIFY(QTest::qWaitForWindowExposed(window.form.get()));
    form.Button4->setFocus();
    QTest::keyClick(form.Button4, Qt::Key_Return);
    QVERIFY(form.Edit8->text().isEmpty());
    form.Button5->setFocus();
    // Qt reports the keypad key as Key_Enter, apart from the main Key_Return, so both codes are
    // tried.
    QTest::keyClick(form.Button5, Qt::Key_Enter);
    QVERIFY(form.Edit9->text().isEmpty());
  }

  void unitButtons_data() {
    QTest::addColumn<int>("row");
    // Currents in ampere are multiplied by this factor: 0.002 A becomes 2 with 1e3.
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("peakCaption");
    QTest::newRow("[ A ]") << 0 << 1.0 << "[ A ]" << U("ピ\uFF0Dク電流 [ A ]");
    QTest::newRow("[ mA ]") << 1 << 1e3 << "[ mA ]" << U("ピ\uFF0Dク電流 [ mA ]");
    // The letter is the Greek mu U+03BC, not the micro sign U+00B5. They look alike but compare as
    // different, hence the escape.
    QTest::newRow("[ μA ]") << 2 << 1e6 << U("[ \u03BCA ]") << U("ピ\uFF0Dク電流 [ \u03BCA ]");
    QTest::newRow("[ nA ]") << 3 << 1e9 << "[ nA ]" << U("ピ\uFF0Dク電流 [ nA ]");
    QTest::newRow("[ pA ]") << 4 << 1e12 << "[ pA ]" << U("ピ\uFF0Dク電流 [ pA ]");
  }

  void unitButtons() {
    QFETCH(int, row);
    QFETCH(double, factor);
    QFETCH(QString, unit);
    QFETCH(QString, peakCaption);
    Window window;
    TForm1& form = *window.form;
    QRadioButton* const radios[] = {form.RadioButton1, form.RadioButton2, form.RadioButton3,
                                    form.RadioButton4, form.RadioButton5};
    // Away to another unit first, so that every row's button really fires.
    radios[(row + 1) % 5]->click();
    // For the last row the click before this one wraps round to the first button: (4 + 1) % 5 = 0.
    radios[row]->click();
    QCOMPARE(form.CurrentUnit.UnitFactor, factor);
    QCOMPARE(QString::fromStdString(form.CurrentUnit.UnitText), unit);
    QCOMPARE(form.Label26->text(), unit);
    QCOMPARE(form.Label23->text(), peakCaption);
    // The unit texts differ in length, so the label has to be at least as wide as its current text
    // needs.
    QVERIFY(form.Label26->width() >= form.Label26->sizeHint().width());
  }

  void versionBoxAndHistoryWindow() {
    Window window;
    TForm1& form = *window.form;
    tsc::ui::TForm2 form2;
    form.SetHistoryWindow(&form2);
    form.About1->trigger();
    QCOMPARE(window.dialogs.boxes.size(), 1);
    // QCOMPARE wants both sides of one type, so the form's address is cast to the recorded QWidget
    // pointer.
    QCOMPARE(window.dialogs.boxes[0].owner, static_cast<QWidget*>(&form));
    QCOMPARE(window.dialogs.boxes[0].icon, BoxIcon::kNone);
    QVERIFY(!form2.isVisible());
    form.N5->trigger();
    QVERIFY(form2.isVisible());
  }

  void exitClosesTheWindow() {
    Window window;
    window.form->show();
    // A window that never came up would also be invisible, so the check after Exit means something
    // only once it has been shown.
    QVERIFY(QTest::qWaitForWindowExposed(window.form.get()));
    window.form->Exit1->trigger();
    QVERIFY(!window.form->isVisible());
    QVERIFY(window.dialogs.boxes.isEmpty());
  }
};

// Creates the application object and runs the private slots, initTestCase first; a slot ending in
// _data supplies the rows for the test it is named after. As the class is declared in a .cpp file,
// its moc output has to be included below it.
QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
