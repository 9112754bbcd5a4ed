// SPDX-License-Identifier: GPL-3.0-or-later
// The update history window and the version box.
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPointer>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QTest>
#include <QWindow>

#include <memory>
#include <vector>

#include "text/cp932.h"
#include "text/history_texts.h"
#include "ui/app_setup.h"
#include "ui/dialogs.h"
#include "ui/form2.h"
#include "ui/version_box.h"

using tsc::ui::TForm2;

namespace {

// Checks two fixed Japanese texts and the windows that show them. The text cases split the strings
// from tsc::text into lines and match them against patterns, or against each other, without
// opening a window. The window cases build a TForm2, call ShowHistory, wait until it is exposed or
// active, and then read geometry, focus, scroll bars or painted pixels. The version box is driven
// through a recording Dialogs implementation, so no message box opens. Apart from the style and
// fonts set once at the start, the cases share no state and can run in any order.
const QString kIdeo = QString(QChar(0x3000));

QStringList HistoryLines() {
  // split keeps empty parts, so line n of the text is at index n - 1 even after blank lines, and a
  // final line break would add an empty last element.
  return QString::fromStdString(tsc::text::HistoryText()).split(QLatin1Char('\n'));
}

QStringList VersionLines() {
  return QString::fromStdString(tsc::text::VersionBoxText()).split(QLatin1Char('\n'));
}

// Full-width year, month and day; a one-digit day stands after one U+3000.
const QString kDate =
    QStringLiteral("[０-９]{4}．[０-９]{1,2}．(?:[１-３][０-９]|\u3000[１-９])");

// Captures the digits of a full-width date as an integer yyyymmdd.
int DateValue(const QString& date) {
  QString ascii;
  for (QChar c : date) {
    if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
      ascii += QChar(u'0' + (c.unicode() - 0xFF10));
    else
      ascii += QLatin1Char(' ');
  }
  const QStringList parts = ascii.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Anything but three groups of digits gives -1, which is below any real date, so callers can
  // test for a value above 0.
  if (parts.size() != 3) return -1;
  return parts[0].toInt() * 10000 + parts[1].toInt() * 100 + parts[2].toInt();
}

// The arguments of one MessageBox call. The owner is only a pointer to compare and is not owned
// here.
struct MessageBoxCall {
  QWidget* owner;
  QString caption;
  QString text;
  tsc::ui::BoxIcon icon;
};

// Stands in for the real dialogs: MessageBox calls are stored in order, and the other methods
// report that nothing was chosen. Because nothing is displayed, no modal loop can block a test.
class FakeDialogs : public tsc::ui::Dialogs {
 public:
  void MessageBox(QWidget* owner, const QString& caption, const QString& text,
                  tsc::ui::BoxIcon icon) override {
    calls.push_back({owner, caption, text, icon});
  }
  bool ExecuteFileDialog(QWidget*, tsc::ui::FileDialogKind,
                         tsc::ui::FileDialogState&) override {
    return false;
  }
  bool ExecuteOpenFilesDialog(QWidget*, tsc::ui::FileDialogState&, QStringList&) override {
    return false;
  }
  std::vector<int> ChooseRows(QWidget*, const QString&, const QString&, const QStringList&,
                              const std::vector<QStringList>&, const std::vector<bool>&,
                              bool) override {
    return {};
  }
  std::vector<MessageBoxCall> calls;
};

// The platform's close button: a close event delivered to the window.
void CloseFromTitleBar(QWidget* widget) {
  // sendEvent delivers at once, so the close is handled before this returns. The widget must have
  // been shown beforehand, because windowHandle() is null until the native window exists.
  QCloseEvent event;
  QCoreApplication::sendEvent(widget->windowHandle(), &event);
}

bool IpaFontsInstalled() {
  return QFontDatabase::families().contains(QStringLiteral("IPAPGothic"));
}

}  // namespace

// Qt Test runs the private slots as cases and feeds each slot the rows of the slot with the same
// name plus _data. A failed QVERIFY or QCOMPARE returns from the slot at once, so the checks
// placed first also protect the lines after them.
class Form2Test : public QObject {
  Q_OBJECT

 private slots:
  // The program's style and fonts, so the window is tested as users see it.
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  // Forms on the stack are already gone here. This catches a heap form left behind when a check
  // fails before its delete. qobject_cast gives null for other top-level widgets, and deleting
  // null does nothing.
  void cleanup() {
    // Each case builds its own window; nothing may survive into the next.
    for (QWidget* widget : QApplication::topLevelWidgets()) delete qobject_cast<TForm2*>(widget);
  }

  // --- The history text -------------------------------------------------

  void historyTextHasTwentyLines() {
    const QStringList lines = HistoryLines();
    // The count alone would accept nineteen lines with a break at the end, since the empty last
    // part counts as the twentieth. Hence the second check.
    QCOMPARE(lines.size(), 20);
    // A final line break would make the memo show a 21st line.
    QVERIFY(!QString::fromStdString(tsc::text::HistoryText()).endsWith(QLatin1Char('\n')));
  }

  void historyLine_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("pattern");  // whole line, indent counted exactly
    // Excluding both kinds of space makes the counts around a name exact: with one U+3000 too
    // many, the name part cannot absorb it and the row fails.
    const QString name = QStringLiteral("[^\u3000 ]+");
    QTest::newRow("1 indent only") << 1 << QStringLiteral("\u3000{3}");
    QTest::newRow("2 greeting") << 2
        << QStringLiteral("\u3000{2}この度は私のTSC法による熱刺激放出特性計算プログラムを"
                          "ダウンロードしていただき誠に有難うござい");
    QTest::newRow("3 greeting end") << 3 << QStringLiteral("\u3000ます。");
    // One sentence broken across lines 4 and 5: a single full stop, at the end.
    QTest::newRow("4 origin") << 4 << QStringLiteral("\u3000[^\u3000 。][^。]*");
    QTest::newRow("5 origin end") << 5 << QStringLiteral("\u3000[^\u3000 。][^。]*。");
    QTest::newRow("6 freeware") << 6
        << QStringLiteral("\u3000{2}このプログラムはフリーウェアです。なお、このプログラムで"
                          "生じた損害は一切責任を取れませんのであ");
    QTest::newRow("7 freeware end") << 7 << QStringLiteral("\u3000しからず。");
    // An empty pattern is anchored at both ends by historyLine(), so it matches only an empty
    // line, not one made of spaces.
    QTest::newRow("8 empty") << 8 << QString();
    QTest::newRow("9 empty") << 9 << QString();
    // arg() replaces every %1 in the pattern, so one call fills in both names.
    QTest::newRow("10 maker") << 10 << QStringLiteral("\u3000{33}%1\u3000{2}%1").arg(name);
    QTest::newRow("11 empty") << 11 << QString();
    QTest::newRow("12 author") << 12
        << QStringLiteral("\u3000{38}%1\u3000{2}%1\u3000%1\u3000%1").arg(name);
    QTest::newRow("13 empty") << 13 << QString();
    QTest::newRow("14 empty") << 14 << QString();
    QTest::newRow("15 heading") << 15 << QStringLiteral("\u3000・更新履歴");
    // This entry is indented and spaced with ASCII spaces, unlike the four below, which use
    // U+3000. The first character after the gap must not be a space, which fixes the gap at four.
    QTest::newRow("16 Ver.1.2") << 16
        << QStringLiteral(" {6}%1\u3000Ver\\.1\\.2 {4}[^\u3000 ].*。").arg(kDate);
    QTest::newRow("17 Ver.1.1") << 17
        << QStringLiteral("\u3000{3}%1\u3000Ver\\.1\\.1\u3000{2}"
                          "実行結果の電流値の単位を変更できるように改良。").arg(kDate);
    QTest::newRow("18 Ver.1.0") << 18
        << QStringLiteral("\u3000{3}%1\u3000Ver\\.1\\.0\u3000{2}"
                          "リリース版。とりあえず一通り使えます。（笑）").arg(kDate);
    QTest::newRow("19 Ver.0.8") << 19
        << QStringLiteral("\u3000{3}%1\u3000Ver\\.0\\.8\u3000{2}"
                          "積分精度と温度間隔の変更ができるように設定項目を追加。").arg(kDate);
    // Exactly one U+3000 after the last entry, not none and not two.
    QTest::newRow("20 Ver.0.1") << 20
        << QStringLiteral("\u3000{3}%1\u3000Ver\\.0\\.1\u3000{2}開発着手。\u3000").arg(kDate);
  }

  void historyLine() {
    QFETCH(int, line);
    QFETCH(QString, pattern);
    const QStringList lines = HistoryLines();
    // The rows run even when the line count test has failed, so the index has to be guarded here
    // too.
    QVERIFY(lines.size() >= line);
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    QVERIFY(re.isValid());
    QVERIFY2(re.match(lines[line - 1]).hasMatch(), qPrintable(lines[line - 1]));
  }

  void historyEntriesStandNewestFirst() {
    const QStringList lines = HistoryLines();
    const QRegularExpression date(kDate);
    // Starts above any date with a four-digit year, so the first entry always passes the
    // comparison. The strict < below also rejects two entries with the same date.
    int previous = 99999999;
    for (int i = 15; i < 20; ++i) {
      const QRegularExpressionMatch match = date.match(lines[i]);
      QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
      const int value = DateValue(match.captured());
      QVERIFY2(value > 0 && value < previous, qPrintable(lines[i]));
      previous = value;
    }
  }

  // The two texts name the same invented maker and author.
  void versionBoxNamesMatchHistory() {
    const QStringList history = HistoryLines();
    const QStringList version = VersionLines();
    QCOMPARE(version.size(), 9);
    // Skipping empty parts drops the long indent of U+3000 and leaves just the names. The sizes
    // are checked before the parts are indexed.
    const QStringList maker = history[9].split(kIdeo, Qt::SkipEmptyParts);
    const QStringList author = history[11].split(kIdeo, Qt::SkipEmptyParts);
    QCOMPARE(maker.size(), 2);
    QCOMPARE(author.size(), 4);
    QVERIFY(version[2].endsWith(maker[0] + kIdeo + maker[1]));
    QVERIFY(version[4].endsWith(author[0]));
    // The version box separates these names with two ASCII spaces and then one, where the history
    // uses U+3000, so the expected ending is rebuilt from the parts.
    QVERIFY(version[6].endsWith(author[1] + QStringLiteral("  ") + author[2] +
                                QLatin1Char(' ') + author[3]));
  }

  void versionBoxLine_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("pattern");
    const QString name = QStringLiteral("[^\u3000 ]+");
    QTest::newRow("1 title") << 1 << QStringLiteral("TSC法による熱刺激放出電流特性\u3000Ver\\.1\\.2");
    QTest::newRow("3 maker") << 3 << QStringLiteral(" 製作者\u3000 %1\u3000%1").arg(name);
    QTest::newRow("5 laboratory") << 5 << QStringLiteral("\u3000{3} {7}%1").arg(name);
    QTest::newRow("7 author") << 7 << QStringLiteral(" \u3000{2} {20}%1 {2}%1 %1").arg(name);
    QTest::newRow("9 date") << 9 << QStringLiteral(" 製作日\u3000 [0-9]{4}\\.[0-9]{1,2}\\.[0-9]{1,2}");
    for (int even : {2, 4, 6, 8})
      QTest::newRow(qPrintable(QStringLiteral("%1 empty").arg(even))) << even << QString();
  }

  void versionBoxLine() {
    QFETCH(int, line);
    QFETCH(QString, pattern);
    const QStringList lines = VersionLines();
    QCOMPARE(lines.size(), 9);
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    QVERIFY2(re.match(lines[line - 1]).hasMatch(), qPrintable(lines[line - 1]));
  }

  // The program stores its texts in code page 932; a character outside it
  // would be written as "?".
  void textsFitCodePage932() {
    // The test is a round trip: a character replaced by "?" does not come back as itself, so the
    // strings differ. The std::string conversions give the braced list a single element type.
    for (const std::string& utf8 :
         {tsc::text::HistoryText(), tsc::text::VersionBoxText(),
          std::string(tsc::text::kHistoryCaption), std::string(tsc::text::kHistoryCloseCaption),
          std::string(tsc::text::kVersionBoxCaption)}) {
      const std::string cp932 = tsc::text::Utf8ToCp932(utf8);
      QVERIFY2(tsc::text::Cp932ToUtf8(cp932) == utf8, utf8.c_str());
    }
  }

  // --- The window -------------------------------------------------------

  void layoutAsBuilt() {
    TForm2 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("更新履歴"));
    QVERIFY(form.isWindow());
    QVERIFY(form.isHidden());  // created hidden; shown only on request
    QCOMPARE(form.Button1->text(), QStringLiteral("閉じる"));
    QCOMPARE(form.Button1->geometry(), QRect(480, 272, 75, 25));
    // The memo ends at y = 8 + 257 = 265, so the button at y = 272 stands 7 pixels below it. A
    // change to either rectangle must keep them from overlapping.
    QCOMPARE(form.Memo1->geometry(), QRect(8, 8, 545, 257));
    QCOMPARE(form.Memo1->toPlainText(), QString::fromStdString(tsc::text::HistoryText()));
    QCOMPARE(form.Memo1->document()->blockCount(), 20);
    QCOMPARE(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(form.Memo1->lineWrapMode(), QTextEdit::WidgetWidth);
    for (QWidget* widget :
         {static_cast<QWidget*>(form.Button1), static_cast<QWidget*>(form.Memo1)}) {
      // family() returns the name that was asked for, not the font that was found, so this holds
      // on machines without that font.
      QCOMPARE(widget->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
      QCOMPARE(widget->font().pixelSize(), 12);
    }

    form.ShowHistory();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The frame includes the title bar and borders, which are known only once the window system
    // has shown the window.
    QCOMPARE(form.frameGeometry(), QRect(278, 253, 571, 331));
  }

  void longLinesWrapInsideTheMemo() {
    TForm2 form;
    form.ShowHistory();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Line 2 is wider than the memo; without wrapping it would be cut off.
    const QTextBlock line2 = form.Memo1->document()->findBlockByNumber(1);
    QVERIFY(line2.layout()->lineCount() > 1);
  }

  // Every line of the history stands inside the memo and is painted there
  // when the window is first shown, with no scroll bar; a memo too small for
  // the text shows one, so no line is ever out of reach.
  void allTwentyLinesAreInSight_data() {
    QTest::addColumn<int>("memoHeight");
    QTest::addColumn<bool>("fits");
    QTest::newRow("as laid out") << 257 << true;
    QTest::newRow("too small for the text") << 150 << false;
  }

  void allTwentyLinesAreInSight() {
    QFETCH(int, memoHeight);
    QFETCH(bool, fits);
    TForm2 form;
    // Resized before the first show, so the text is laid out for this height from the start. The
    // width is left alone because it decides where lines wrap.
    form.Memo1->resize(form.Memo1->width(), memoHeight);
    form.ShowHistory();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget* viewport = form.Memo1->viewport();
    QCOMPARE(form.Memo1->verticalScrollBar()->isVisible(), !fits);
    // For the small memo the visible scroll bar is the whole check; its last lines are expected to
    // be out of view.
    if (!fits) return;
    const QImage image = viewport->grab().toImage();
    const QTextDocument* document = form.Memo1->document();
    QCOMPARE(document->blockCount(), 20);
    for (int i = 0; i < document->blockCount(); ++i) {
      const QTextBlock block = document->findBlockByNumber(i);
      // A wrapped line covers several rows, so its extent runs from the cursor at the start of the
      // block to the cursor at its end. cursorRect() uses viewport coordinates, the same origin as
      // the grabbed image.
      QTextCursor first(block);
      QTextCursor last(block);
      last.movePosition(QTextCursor::EndOfBlock);
      const QRect top = form.Memo1->cursorRect(first);
      const QRect bottom = form.Memo1->cursorRect(last);
      const QString where = QStringLiteral("line %1: rows %2 to %3 of %4")
                                .arg(i + 1)
                                .arg(top.top())
                                .arg(bottom.bottom())
                                .arg(viewport->height());
      // QRect::bottom() is the last row inside the rectangle, so it must be strictly less than the
      // height.
      QVERIFY2(top.top() >= 0 && bottom.bottom() < viewport->height(), qPrintable(where));
      // trimmed() also removes U+3000, so the first line, which is only indent, is skipped along
      // with the empty ones.
      if (block.text().trimmed().isEmpty()) continue;
      // Its characters are painted in those rows.
      int dark = 0;
      // Each comparison adds 0 or 1, so this counts the pixels darker than mid-grey across the
      // full width of those rows.
      for (int y = top.top(); y <= bottom.bottom(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
      QVERIFY2(dark > 10, qPrintable(where));
    }
  }

  void resizingMovesNoControl() {
    TForm2 form;
    form.ShowHistory();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // One size is far larger than the layout and one is smaller than the memo itself, so a control
    // that stretched, shrank or followed an edge would show up.
    for (const QSize size : {QSize(900, 700), QSize(200, 150)}) {
      form.resize(size);
      QCoreApplication::processEvents();
      QCOMPARE(form.Button1->geometry(), QRect(480, 272, 75, 25));
      QCOMPARE(form.Memo1->geometry(), QRect(8, 8, 545, 257));
    }
  }

  void historyCannotBeEdited() {
    TForm2 form;
    form.ShowHistory();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QString before = form.Memo1->toPlainText();
    form.Memo1->setFocus();
    QTest::keyClicks(form.Memo1, QStringLiteral("abc"));
    QTest::keyClick(form.Memo1, Qt::Key_Backspace);
    QTest::keyClick(form.Memo1, Qt::Key_Delete);
    QTest::keyClick(form.Memo1, Qt::Key_Return);
    // The order matters: Ctrl+A selects the whole text first, so a working cut would empty the
    // memo and a working paste would replace it.
    QTest::keyClick(form.Memo1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form.Memo1, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(form.Memo1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.Memo1->toPlainText(), before);
    QVERIFY(form.Memo1->isReadOnly());
  }

  void closeButtonHasFirstFocusThenMemo() {
    TForm2 form;
    form.ShowHistory();
    // Waits for activation, not just exposure, because focusWidget() reports nothing while no
    // window of the application is active.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.Button1));
    QTest::keyClick(&form, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.Memo1));
  }

  // Both ways of closing hide the window, keep it alive and keep the
  // application running, even when it is the only window shown.
  void closingHidesAndNeverQuits_data() {
    QTest::addColumn<bool>("viaButton");
    QTest::newRow("閉じる") << true;
    QTest::newRow("title bar close") << false;
  }

  void closingHidesAndNeverQuits() {
    QFETCH(bool, viaButton);
    // On the heap, because a close that deleted the window would destroy a stack object twice. The
    // QPointer turns null if that happens.
    auto* form = new TForm2;
    QPointer<TForm2> alive(form);
    form->ShowHistory();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);

    // The application counts its last window only inside its event loop.
    QTimer::singleShot(0, qApp, [&] {
      if (viaButton)
        QTest::mouseClick(form->Button1, Qt::LeftButton);
      else
        CloseFromTitleBar(form);
      // Leaving is put off by one more turn of the loop, so a lastWindowClosed caused by the close
      // can still reach the spy.
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
    QCoreApplication::exec();
    // Carries out any pending deleteLater() now; otherwise a window already marked for deletion
    // would still look alive in the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(alive);
    QVERIFY(form->isHidden());
    QCOMPARE(lastClosed.count(), 0);
    delete form;
  }

  void showCloseShowKeepsOneWindowInPlace() {
    TForm2 form;
    form.ShowHistory();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Where the user left it.
    form.move(300, 320);
    form.resize(600, 400);
    QCoreApplication::processEvents();
    // Read after the events are processed, so it holds the position and size that the window
    // really got.
    const QRect placed = form.frameGeometry();

    form.ShowHistory();  // while shown: only to the front
    QVERIFY(form.isVisible());
    QCOMPARE(form.frameGeometry(), placed);

    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(form.isHidden());
    form.ShowHistory();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Showing the window again must not put it back at its starting place of 278, 253.
    QCOMPARE(form.frameGeometry(), placed);
    QVERIFY(QTest::qWaitForWindowActive(&form));

    int forms = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<TForm2*>(widget) != nullptr) ++forms;
    QCOMPARE(forms, 1);
  }

  void showRestoresAMinimisedWindow() {
    TForm2 form;
    form.ShowHistory();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.showMinimized();
    QCoreApplication::processEvents();
    form.ShowHistory();
    // Qt counts a minimised window as visible, so isVisible() alone would pass without any
    // restore.
    QVERIFY(!form.isMinimized());
    QVERIFY(form.isVisible());
  }

  // --- The version box --------------------------------------------------

  void versionBoxGoesThroughTheSeam() {
    FakeDialogs dialogs;
    QWidget owner;
    tsc::ui::ShowVersionBox(&owner, dialogs);
    QCOMPARE(dialogs.calls.size(), std::size_t{1});
    const MessageBoxCall& call = dialogs.calls.front();
    QCOMPARE(call.owner, &owner);
    QCOMPARE(call.caption, QStringLiteral("バージョン情報"));
    QCOMPARE(call.icon, tsc::ui::BoxIcon::kNone);
    QCOMPARE(call.text, QString::fromStdString(tsc::text::VersionBoxText()));
    QCOMPARE(call.text.split(QLatin1Char('\n')).size(), 9);
  }

  // --- Rendering --------------------------------------------------------

  // Every character of the window must come from the mapped Japanese font,
  // not from a fallback or a missing-glyph box.
  void japaneseRendersInTheMappedFont() {
    // Without this font the family and glyph checks say nothing about the window, so the case is
    // skipped instead of failed.
    if (!IpaFontsInstalled()) QSKIP("fonts-ipafont-gothic is not installed");
    TForm2 form;
    form.ShowHistory();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // QFontInfo reports the font actually in use, unlike QFont::family(), so this proves the
    // mapping took effect.
    QCOMPARE(QFontInfo(form.Memo1->font()).family(), QStringLiteral("IPAPGothic"));
    // A raw font is one physical font without fallback, so supportsCharacter() cannot be satisfied
    // by a substitute.
    const QRawFont raw = QRawFont::fromFont(form.Memo1->font());
    QVERIFY(raw.isValid());
    const QString all = form.Memo1->toPlainText() + form.Button1->text() + form.windowTitle();
    // Goes by whole code points, so a surrogate pair would be checked as one character. The line
    // break is skipped because it has no glyph.
    for (uint ucs4 : all.toUcs4()) {
      if (ucs4 == '\n') continue;
      QVERIFY2(raw.supportsCharacter(ucs4), qPrintable(QString::number(ucs4, 16)));
    }

    // A picture for a person to look at.
    const QString dir = qEnvironmentVariableIsSet("TSC_BUILD_DIR")
                            ? qEnvironmentVariable("TSC_BUILD_DIR")
                            : QDir::currentPath();
    // save() returns false if the folder does not exist or cannot be written, and that fails the
    // case.
    const QString path = QDir(dir).filePath(QStringLiteral("form2.png"));
    QVERIFY2(form.grab().save(path), qPrintable(path));
  }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(Form2Test)
#include "form2_test.moc"
