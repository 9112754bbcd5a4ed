// SPDX-License-Identifier: GPL-3.0-or-later
// Open through the window at each of its limits and one past it: a text
// within them is shown whole; one past any of them gets the too-large box
// and leaves the display listing and the memo as they were.
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>
#include <string>

#include "core/read_text_file.h"
#include "tests/core/limit_texts.h"
#include "ui/command_guard.h"
#include "window_fixture.h"

using tsc::ui::BoxIcon;
using tsc::ui::TForm1;
using tsc::ui::testing::Window;

namespace {

// WriteOnly truncates, so each row can reuse the same two file names. Without the Text flag the
// line ends reach the disk unchanged, and the file is closed on return, before the window opens
// it.
bool WriteAll(const QString& path, const std::string& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) &&
         file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
             static_cast<qint64>(bytes.size());
}

std::string Repeat(const std::string& piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

}  // namespace

class OpenLimitsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  // A failure here makes Qt Test skip the test functions, so none runs without a folder to write
  // to.
  void initTestCase() { QVERIFY(dir_.isValid()); }

  void edges_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines");  // -1: refused
    using tsc::kMaxDisplayLineChars;
    using tsc::kMaxDisplayLines;
    using tsc::testing::TextOfSizeLimit;
    // Copies by explicit length, so a row keeps its bytes after the temporary string is gone.
    const auto bytes = [](const std::string& text) {
      return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    };
    const std::string atSize = TextOfSizeLimit();
    const int sizeLines =
        static_cast<int>(tsc::kMaxDisplayTextBytes / (tsc::testing::SizeTestLineChars() + 2));
    QTest::newRow("size at the limit") << bytes(atSize) << sizeLines;
    QTest::newRow("size one byte over") << bytes(atSize + "a") << -1;
    // A line end closes its line and opens no further one: as many newlines as the limit must give
    // exactly that many empty lines.
    QTest::newRow("lines at the limit")
        << bytes(std::string(kMaxDisplayLines, '\n')) << static_cast<int>(kMaxDisplayLines);
    QTest::newRow("lines one over") << bytes(std::string(kMaxDisplayLines + 1, '\n')) << -1;
    // Characters, not bytes: each kanji is two bytes.
    QTest::newRow("line at the limit")
        << bytes("first\r\n" + Repeat("\x93\xFA", kMaxDisplayLineChars)) << 2;
    QTest::newRow("line one character over")
        << bytes("first\r\n" + Repeat("\x93\xFA", kMaxDisplayLineChars + 1)) << -1;
  }

  // Runs once per row with a fresh window. A small file is opened first, so that a refused open
  // has a listing and a memo text to leave untouched.
  void edges() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    Window window;
    TForm1& form = *window.form;
    const QString before = dir_.filePath(QStringLiteral("before.txt"));
    QVERIFY(WriteAll(before, "shown before\r\n"));
    // The answer must be queued before the trigger, which asks for the path and finishes the open
    // before it returns.
    window.dialogs.answers.push_back(before);
    form.Open1->trigger();
    QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("shown before"));

    const QString path = dir_.filePath(QStringLiteral("open.txt"));
    QVERIFY(WriteAll(path, bytes.toStdString()));
    window.dialogs.answers.push_back(path);
    form.Open1->trigger();
    // The name changes to the new path even when the text is refused; only the listing and the
    // memo stay.
    QCOMPARE(form.FileName, path);

    if (lines >= 0) {
      QVERIFY(window.dialogs.boxes.isEmpty());
      QCOMPARE(form.Listings.display.size(), static_cast<std::size_t>(lines));
      QCOMPARE(form.Memo1->blockCount(), lines);
      // Comparing the last line catches a cut tail; in the long-line row this is the whole line at
      // the limit.
      QCOMPARE(QString::fromStdString(form.Listings.display.back()),
               form.Memo1->document()->lastBlock().text());
    } else {
      // QCOMPARE leaves the function on a mismatch, so boxes[0] below is read only when one box
      // exists.
      QCOMPARE(window.dialogs.boxes.size(), 1);
      QCOMPARE(window.dialogs.boxes[0].text,
               QString::fromUtf8("文字列の大きさが メモ の制限を越えました."));
      QCOMPARE(window.dialogs.boxes[0].icon, BoxIcon::kError);
      QCOMPARE(window.dialogs.boxes[0].caption, tsc::ui::ExceptionBoxCaption());
      QVERIFY(form.Listings.display == tsc::Listing{"shown before"});
      QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("shown before"));
    }
  }
};

QTEST_MAIN(OpenLimitsTest)
#include "open_limits_test.moc"
