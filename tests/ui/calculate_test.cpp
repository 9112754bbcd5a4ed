// SPDX-License-Identifier: GPL-3.0-or-later
// Calculate on the real window: the default run from the button and the
// menu, every early end and what each leaves on screen, the boxes a run
// shows, and the exception box's caption.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QtTest>

#include "core/errors.h"
#include "core/units.h"
#include "text/core_texts.h"
#include "ui/command_guard.h"
#include "window_fixture.h"

using tsc::ui::BoxIcon;
using tsc::ui::TForm1;
using tsc::ui::testing::DefaultFields;
using tsc::ui::testing::Window;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// How an early end shows itself.
enum class Box { kException, kWarning };

}  // namespace

Q_DECLARE_METATYPE(Box)

class CalculateTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  void defaultRun_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("button 実 行") << false;
    QTest::newRow("menu 計算実行") << true;
  }

  void defaultRun() {
    QFETCH(bool, fromMenu);
    Window window;
    window.SetFields(DefaultFields());
    fromMenu ? window.CalculateFromMenu() : window.CalculateFromButton();
    TForm1& form = *window.form;

    QVERIFY(window.dialogs.boxes.isEmpty());
    QCOMPARE(form.Listings.display.size(), 216u);
    QCOMPARE(form.Listings.data.size(), 216u);
    const QStringList memo1 = window.MemoLines(form.Memo1);
    const QStringList memo2 = window.MemoLines(form.Memo2);
    QCOMPARE(memo1.size(), 216);
    QCOMPARE(memo2.size(), 216);
    QCOMPARE(memo1[0], U("入力したパラメータ"));
    QCOMPARE(memo2[0], U("%入力したパラメータ"));
    QCOMPARE(memo1[3], U("　・トラップの面密度 Nt = 10000000000000 [ cm-2 ]"));
    QCOMPARE(memo1[11], U("温度 [K]   放出電流Itsc[ A ]"));
    QVERIFY(memo1[12].startsWith(" 200        1.10697"));
    QCOMPARE(memo1[12], memo2[12]);
    QVERIFY(memo1[212].startsWith(" 400        2.517"));
    QCOMPARE(memo1[214], U("　・ピーク温度 Tpeak = 378 [ K ]"));
    QCOMPARE(memo2[215], U("%") + memo1[215]);
    // Each memo shows exactly its listing.
    for (int i = 0; i < 216; ++i) {
      QCOMPARE(memo1[i], QString::fromStdString(form.Listings.display[i]));
      QCOMPARE(memo2[i], QString::fromStdString(form.Listings.data[i]));
    }

    const QList<QPointF> points = form.Series1->points();
    QCOMPARE(points.size(), 201);
    QCOMPARE(points.first().x(), 200.0);
    QCOMPARE(points.last().x(), 400.0);
    QCOMPARE(points[178].x(), 378.0);
    QCOMPARE(points[178].y(), form.RunState.PeakCurrent);

    QCOMPARE(form.Edit10->text(), QStringLiteral("378"));
    QVERIFY2(form.Edit11->text().startsWith("1.372") && form.Edit11->text().endsWith("E-11"),
             qPrintable(form.Edit11->text()));
    QCOMPARE(memo1[215], U("　・ピーク電流 Ipeak = ") + form.Edit11->text() + U(" [ A ]"));
    for (QProgressBar* bar : {form.ProgressBar1, form.ProgressBar2}) {
      QCOMPARE(bar->minimum(), 0);
      QCOMPARE(bar->maximum(), 400);
      QCOMPARE(bar->value(), 400);
    }
    QCOMPARE(form.Label16->text(), U("完 了"));
    QCOMPARE(form.Label18->text(), U("完 了"));
    // A command never switches the tab in front.
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet3);
  }

  // Every way a run can end early, each after a completed run, so that what
  // must stay from it (peak fields, status labels) is seen to stay.
  void earlyEnd_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Box>("box");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("minLines");  // lines of each listing
    QTest::addColumn<int>("maxLines");

    const QString notANumber = U("'%1' は浮動小数点数ではありません.");
    QTest::newRow("Nt not a number") << 2 << "x" << Box::kException << notANumber.arg("x") << 0 << 0;
    QTest::newRow("precision emptied") << 7 << "" << Box::kException << notANumber.arg("") << 0 << 0;
    QTest::newRow("Et beyond double") << 0 << "1e400" << Box::kException
                                      << U("浮動小数点数のオーバーフロー.") << 0 << 0;
    QTest::newRow("start below zero") << 3 << "-1" << Box::kWarning
                                      << U(tsc::text::kNegativeTemperature) << 12 << 12;
    QTest::newRow("end below start") << 4 << "100" << Box::kWarning
                                     << U(tsc::text::kTemperatureOrder) << 12 << 12;
    QTest::newRow("interval zero refused") << 8 << "0" << Box::kWarning
                                           << U(tsc::text::kTempStepNotPositive) << 12 << 12;
    QTest::newRow("start 0 divides by zero")
        << 3 << "0" << Box::kException << U("0 による浮動小数点数除算.") << 12 << 12;
    QTest::newRow("heating rate 0 divides by zero")
        << 5 << "0" << Box::kException << U("0 による浮動小数点数除算.") << 12 << 12;
  }

  void earlyEnd() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(Box, box);
    QFETCH(QString, message);
    QFETCH(int, minLines);
    QFETCH(int, maxLines);

    Window window;
    TForm1& form = *window.form;
    window.SetFields(DefaultFields());
    window.CalculateFromButton();
    const QString peakTemp = form.Edit10->text();
    const QString peakCurrent = form.Edit11->text();

    window.Field(field)->setText(text);
    window.CalculateFromButton();

    QCOMPARE(window.dialogs.boxes.size(), 1);
    const auto& shown = window.dialogs.boxes.first();
    QCOMPARE(shown.text, message);
    if (box == Box::kWarning) {
      QCOMPARE(shown.caption, U("エラー"));
      QCOMPARE(shown.icon, BoxIcon::kWarning);
      QCOMPARE(shown.owner, static_cast<QWidget*>(&form));
    } else {
      QCOMPARE(shown.caption, tsc::ui::ExceptionBoxCaption());
      QCOMPARE(shown.icon, BoxIcon::kError);
      QCOMPARE(shown.owner, nullptr);
    }

    const int lines = static_cast<int>(form.Listings.display.size());
    QVERIFY2(lines >= minLines && lines <= maxLines, qPrintable(QString::number(lines)));
    QCOMPARE(static_cast<int>(form.Listings.data.size()), lines);
    // "Empty" means no line at all, not one empty line.
    if (lines == 0)
      QVERIFY(form.Memo1->toPlainText().isEmpty());
    else
      QCOMPARE(window.MemoLines(form.Memo1).size(), lines);
    QCOMPARE(form.Series1->count(), lines > 12 ? lines - 12 : 0);
    for (QProgressBar* bar : {form.ProgressBar1, form.ProgressBar2}) QCOMPARE(bar->value(), 0);
    QCOMPARE(form.Edit10->text(), peakTemp);
    QCOMPARE(form.Edit11->text(), peakCurrent);
    QCOMPARE(form.Label16->text(), U("完 了"));
    QCOMPARE(form.Label18->text(), U("完 了"));
  }

  // A floating-point error inside the loop keeps the lines and points of
  // the temperatures completed before it, and writes no footer.
  void errorInsideLoopKeepsWhatWasWritten() {
    Window window;
    TForm1& form = *window.form;
    // A negative escape frequency makes the exponent grow with the
    // temperature until the current no longer fits a double.
    window.SetFields({"0.01", "-0.69", "1e30", "200", "260", "2", "1", "0.05", "1"});
    window.CalculateFromMenu();

    QCOMPARE(window.dialogs.boxes.size(), 1);
    QCOMPARE(window.dialogs.boxes[0].text, U("浮動小数点数のオーバーフロー."));
    const int lines = static_cast<int>(form.Listings.display.size());
    QVERIFY2(lines > 12 && lines < 12 + 61, qPrintable(QString::number(lines)));
    const QList<QPointF> points = form.Series1->points();
    QCOMPARE(points.size(), lines - 12);
    QCOMPARE(window.MemoLines(form.Memo1).size(), lines);
    QCOMPARE(window.MemoLines(form.Memo2).size(), lines);
    // The last line is the last data line: no footer.
    const QString last = window.MemoLines(form.Memo1).last();
    QVERIFY2(last.startsWith(QStringLiteral(" %1 ").arg(points.last().x())), qPrintable(last));
    QVERIFY(form.Edit10->text().isEmpty());
    QCOMPARE(form.Label16->text(), U("処理中"));
  }

  // The warning box comes up with the header already on screen behind it.
  void warningShowsHeaderBehindIt() {
    struct PeekingDialogs : tsc::ui::testing::FakeDialogs {
      TForm1* form = nullptr;
      qsizetype memoLines = -1;
      void MessageBox(QWidget* owner, const QString& caption, const QString& text,
                      BoxIcon icon) override {
        memoLines = form->Memo1->toPlainText().split('\n').size();
        FakeDialogs::MessageBox(owner, caption, text, icon);
      }
    } dialogs;
    TForm1 form(dialogs);
    dialogs.form = &form;
    const QStringList fields = {"0.8", "1e8", "10e12", "300", "200", "2", "1", "0.05", "1"};
    QLineEdit* const edits[] = {form.Edit1, form.Edit2, form.Edit3, form.Edit4, form.Edit5,
                                form.Edit6, form.Edit7, form.Edit8, form.Edit9};
    for (int i = 0; i < 9; ++i) edits[i]->setText(fields[i]);
    form.Button1->click();
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.memoLines, 12);
  }

  // Every exponential of the run overflows; the user sees one report.
  void expOverflowReportedOncePerRun() {
    Window window;
    TForm1& form = *window.form;
    QStringList fields = DefaultFields();
    // Et = -30 eV puts every Boltzmann exponent above the overflow limit.
    fields[0] = "-30";
    window.SetFields(fields);
    for (int run = 1; run <= 2; ++run) {
      window.CalculateFromButton();
      QCOMPARE(window.dialogs.boxes.size(), run);
      const auto& report = window.dialogs.boxes.last();
      QCOMPARE(report.text, U("exp: OVERFLOW error"));
      QCOMPARE(report.icon, BoxIcon::kError);
      QCOMPARE(report.owner, nullptr);
      QCOMPARE(report.caption, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
      QCOMPARE(form.Listings.display.size(), 216u);
    }
  }

  // The chosen unit scales every listed and plotted current and the peak.
  void unitScalesCurrents() {
    Window ampere;
    ampere.SetFields(DefaultFields());
    ampere.CalculateFromButton();
    Window pico;
    pico.SetFields(DefaultFields());
    pico.form->RadioButton5->click();
    pico.CalculateFromButton();

    const QList<QPointF> a = ampere.form->Series1->points();
    const QList<QPointF> p = pico.form->Series1->points();
    QCOMPARE(p.size(), a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
      QCOMPARE(p[i].x(), a[i].x());
      QCOMPARE(p[i].y(), a[i].y() * 1e12);
    }
    QCOMPARE(pico.form->Edit10->text(), ampere.form->Edit10->text());
    QCOMPARE(pico.form->RunState.PeakCurrent, ampere.form->RunState.PeakCurrent * 1e12);
    QCOMPARE(pico.MemoLines(pico.form->Memo1)[11], U("温度 [K]   放出電流Itsc[ pA ]"));
  }

  // The exception box: message with the "." rule, caption from this
  // program's file name, error icon, no owner. And the next command works.
  void exceptionBoxAndRecovery() {
    Window window;
    window.CalculateFromButton();  // Edit1 is empty
    QCOMPARE(window.dialogs.boxes.size(), 1);
    const auto& box = window.dialogs.boxes[0];
    QCOMPARE(box.text, U("'' は浮動小数点数ではありません."));
    // The title rule keeps the first character as it is and lowers the
    // rest: this program, calculate_test, gives "calculate_test".
    QCOMPARE(QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
             QStringLiteral("calculate_test"));
    QCOMPARE(box.caption, QStringLiteral("calculate_test"));
    QCOMPARE(box.icon, BoxIcon::kError);
    QCOMPARE(box.owner, nullptr);

    window.SetFields(DefaultFields());
    window.CalculateFromButton();
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QCOMPARE(window.form->Series1->count(), 201);
  }

  // The dispatch point catches whatever a handler throws.
  void dispatchCatchesEveryKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("tsc::Exception, letter at end") << 0 << "disk full.";
    QTest::newRow("tsc::Exception, '.' at end") << 1 << "done.";
    QTest::newRow("std::exception") << 2 << "std::bad_alloc.";
  }

  void dispatchCatchesEveryKind() {
    QFETCH(int, kind);
    QFETCH(QString, shown);
    tsc::ui::testing::FakeDialogs dialogs;
    const bool ok = tsc::ui::RunGuarded(dialogs, [kind] {
      if (kind == 0) throw tsc::EWriteError("disk full");
      if (kind == 1) throw tsc::EWriteError("done.");
      throw std::bad_alloc();
    });
    QVERIFY(!ok);
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes[0].text, shown);
    QCOMPARE(dialogs.boxes[0].icon, BoxIcon::kError);
  }
};

QTEST_MAIN(CalculateTest)
#include "calculate_test.moc"
