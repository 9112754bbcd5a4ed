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

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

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
    Window w;
    TForm1& f = *w.form;
    if (before == "clear") f.Button3->click();
    if (before == "run") {
      w.SetFields(DefaultFields());
      w.CalculateFromButton();
      expected = QByteArray::fromStdString(tsc::ListingBytes(f.Listings.data));
      QVERIFY(expected.startsWith("%"));
      QVERIFY(expected.contains("\r\n 200        1.10697"));
    }
    if (before == "open") {
      WriteAll(Path("opened.txt"), "opened text\n");
      w.dialogs.answers.push_back(Path("opened.txt"));
      f.Open1->trigger();
    }
    const QString target = Path("result.txt");
    QFile::remove(target);
    w.dialogs.answers.push_back(target);
    fromMenu ? f.Save1->trigger() : f.Button2->click();

    QVERIFY(w.dialogs.boxes.isEmpty());
    const auto& dialog = w.dialogs.fileDialogs.last();
    QCOMPARE(dialog.kind, FileDialogKind::kSave);
    QCOMPARE(dialog.owner, nullptr);
    QCOMPARE(f.FileName, target);
    QCOMPARE(ReadAll(target), expected);
  }

  void saveFailureShowsPath() {
    Window w;
    const QString bad = Path("missing-folder/result.txt");
    w.dialogs.answers.push_back(bad);
    w.form->Button2->click();
    QCOMPARE(w.dialogs.boxes.size(), 1);
    QCOMPARE(w.dialogs.boxes[0].text, U("ファイル %1 を作成できません.").arg(bad));
    QCOMPARE(w.form->FileName, bad);
  }

  // A cancelled dialog changes nothing, not even its own memory.
  void cancelChangesNothing() {
    Window w;
    TForm1& f = *w.form;
    w.dialogs.answers = {Path("first.txt"), QString(), QString()};
    f.Save1->trigger();
    const auto saveMemory = f.SaveDialog1;
    f.Save1->trigger();
    f.Open1->trigger();
    QCOMPARE(f.FileName, Path("first.txt"));
    QCOMPARE(f.SaveDialog1.fileName, saveMemory.fileName);
    QVERIFY(f.OpenDialog1.fileName.isEmpty());
    QCOMPARE(f.Listings.display, tsc::Listing{""});
    QVERIFY(w.dialogs.boxes.isEmpty());
    // The save dialog opened the second time where it was confirmed.
    QCOMPARE(w.dialogs.fileDialogs[1].before.fileName, Path("first.txt"));
  }

  // Open replaces the display listing only; line breaks of any kind.
  void openShowsFileInDisplayListing() {
    Window w;
    TForm1& f = *w.form;
    w.SetFields(DefaultFields());
    w.CalculateFromButton();
    const tsc::Listing data = f.Listings.data;
    const int points = f.Series1->count();

    WriteAll(Path("mixed.txt"), "one\rtwo\nthree\r\nfour");
    w.dialogs.answers.push_back(Path("mixed.txt"));
    f.Open1->trigger();
    QVERIFY(w.dialogs.boxes.isEmpty());
    QCOMPARE(w.dialogs.fileDialogs.last().kind, FileDialogKind::kOpen);
    QCOMPARE(f.Listings.display, (tsc::Listing{"one", "two", "three", "four"}));
    QCOMPARE(f.Memo1->toPlainText(), QStringLiteral("one\ntwo\nthree\nfour"));
    QCOMPARE(f.Listings.data, data);
    QCOMPARE(f.Series1->count(), points);
    QCOMPARE(f.FileName, Path("mixed.txt"));

    // A file that cannot be opened leaves the listing as it was.
    const QString missing = Path("no-such-file.txt");
    w.dialogs.answers.push_back(missing);
    f.Open1->trigger();
    QCOMPARE(w.dialogs.boxes.size(), 1);
    QCOMPARE(w.dialogs.boxes[0].text, U("ファイル %1 は開けません.").arg(missing));
    QCOMPARE(f.Listings.display.size(), 4u);
    QCOMPARE(f.FileName, missing);
  }

  void clearEmptiesInputsAndResults_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("button クリア") << false;
    QTest::newRow("menu オールクリア") << true;
  }

  void clearEmptiesInputsAndResults() {
    QFETCH(bool, fromMenu);
    Window w;
    TForm1& f = *w.form;
    w.SetFields(DefaultFields());
    f.RadioButton2->click();
    w.CalculateFromButton();
    for (int twice = 0; twice < 2; ++twice) {
      fromMenu ? f.N3->trigger() : f.Button3->click();
      for (int i = 0; i < 7; ++i) QVERIFY(w.Field(i)->text().isEmpty());
      QVERIFY(f.Edit10->text().isEmpty());
      QVERIFY(f.Edit11->text().isEmpty());
      QVERIFY(f.Listings.display.empty());
      QVERIFY(f.Listings.data.empty());
      QVERIFY(f.Memo1->toPlainText().isEmpty());
      QVERIFY(f.Memo2->toPlainText().isEmpty());
      QCOMPARE(f.Series1->count(), 0);
      for (QProgressBar* bar : {f.ProgressBar1, f.ProgressBar2}) {
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->maximum(), 400);  // kept from the run
      }
      QCOMPARE(f.Label16->text(), U("処理中"));
      QCOMPARE(f.Label18->text(), U("処理中"));
      // Settings and unit stay.
      QCOMPARE(f.Edit8->text(), QStringLiteral("0.05"));
      QCOMPARE(f.Edit9->text(), QStringLiteral("1"));
      QVERIFY(f.RadioButton2->isChecked());
      QCOMPARE(f.CurrentUnit.UnitText, std::string("[ mA ]"));
      QCOMPARE(f.Label26->text(), U("[ mA ]"));
    }
    QVERIFY(w.dialogs.boxes.isEmpty());
  }

  // Default parameters fills the seven fields and touches nothing else.
  void defaultParameters() {
    Window w;
    TForm1& f = *w.form;
    w.SetFields(DefaultFields());
    w.CalculateFromButton();
    w.SetFields({"a", "b", "c", "d", "e", "f", "g", "0.1", "2"});
    f.N4->trigger();
    const QStringList defaults = DefaultFields();
    for (int i = 0; i < 7; ++i) QCOMPARE(w.Field(i)->text(), defaults[i]);
    QCOMPARE(f.Edit8->text(), QStringLiteral("0.1"));
    QCOMPARE(f.Edit9->text(), QStringLiteral("2"));
    QCOMPARE(f.Series1->count(), 201);
    QCOMPARE(f.Edit10->text(), QStringLiteral("378"));
    QCOMPARE(f.Listings.display.size(), 216u);
  }

  void changeButtonsEmptyTheirField() {
    Window w;
    TForm1& f = *w.form;
    f.Button4->click();
    QVERIFY(f.Edit8->text().isEmpty());
    QCOMPARE(f.Edit9->text(), QStringLiteral("1"));
    f.Edit8->setText("0.05");
    f.Button5->click();
    QVERIFY(f.Edit9->text().isEmpty());
    QCOMPARE(f.Edit8->text(), QStringLiteral("0.05"));
    QVERIFY(f.RadioButton1->isChecked());
  }

  // Return on a focused button works like a click, as Space does.
  void returnClicksTheFocusedButton() {
    Window w;
    TForm1& f = *w.form;
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    f.Button4->setFocus();
    QTest::keyClick(f.Button4, Qt::Key_Return);
    QVERIFY(f.Edit8->text().isEmpty());
    f.Button5->setFocus();
    QTest::keyClick(f.Button5, Qt::Key_Enter);
    QVERIFY(f.Edit9->text().isEmpty());
  }

  void unitButtons_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("peakCaption");
    QTest::newRow("[ A ]") << 0 << 1.0 << "[ A ]" << U("ピ\uFF0Dク電流 [ A ]");
    QTest::newRow("[ mA ]") << 1 << 1e3 << "[ mA ]" << U("ピ\uFF0Dク電流 [ mA ]");
    QTest::newRow("[ μA ]") << 2 << 1e6 << U("[ \u03BCA ]") << U("ピ\uFF0Dク電流 [ \u03BCA ]");
    QTest::newRow("[ nA ]") << 3 << 1e9 << "[ nA ]" << U("ピ\uFF0Dク電流 [ nA ]");
    QTest::newRow("[ pA ]") << 4 << 1e12 << "[ pA ]" << U("ピ\uFF0Dク電流 [ pA ]");
  }

  void unitButtons() {
    QFETCH(int, row);
    QFETCH(double, factor);
    QFETCH(QString, unit);
    QFETCH(QString, peakCaption);
    Window w;
    TForm1& f = *w.form;
    QRadioButton* const radios[] = {f.RadioButton1, f.RadioButton2, f.RadioButton3,
                                    f.RadioButton4, f.RadioButton5};
    // Away to another unit first, so that every row's button really fires.
    radios[(row + 1) % 5]->click();
    radios[row]->click();
    QCOMPARE(f.CurrentUnit.UnitFactor, factor);
    QCOMPARE(QString::fromStdString(f.CurrentUnit.UnitText), unit);
    QCOMPARE(f.Label26->text(), unit);
    QCOMPARE(f.Label23->text(), peakCaption);
    QVERIFY(f.Label26->width() >= f.Label26->sizeHint().width());
  }

  void versionBoxAndHistoryWindow() {
    Window w;
    TForm1& f = *w.form;
    tsc::ui::TForm2 form2;
    f.SetHistoryWindow(&form2);
    f.About1->trigger();
    QCOMPARE(w.dialogs.boxes.size(), 1);
    QCOMPARE(w.dialogs.boxes[0].owner, static_cast<QWidget*>(&f));
    QCOMPARE(w.dialogs.boxes[0].icon, BoxIcon::kNone);
    QVERIFY(!form2.isVisible());
    f.N5->trigger();
    QVERIFY(form2.isVisible());
  }

  void exitClosesTheWindow() {
    Window w;
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    w.form->Exit1->trigger();
    QVERIFY(!w.form->isVisible());
    QVERIFY(w.dialogs.boxes.isEmpty());
  }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
