// SPDX-License-Identifier: GPL-3.0-or-later
// Open, Save, the file dialogs' settings and memory, the unit change around
// a run, and Default parameters with Clear, all through the real controls.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <utility>
#include <vector>

#include "core/listing.h"
#include "core/number_from_text.h"
#include "core/number_text.h"
#include "core/result_file.h"
#include "ui/command_guard.h"
#include "ui/qt_dialogs.h"
#include "window_fixture.h"

using tsc::ui::BoxIcon;
using tsc::ui::FileDialogKind;
using tsc::ui::FileDialogState;
using tsc::ui::TForm1;
using tsc::ui::testing::DefaultFields;
using tsc::ui::testing::Window;

Q_DECLARE_METATYPE(FileDialogKind)

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const char kFilter[] = "テキストファイル(*.txt)|*.txt|全てのファイル(*.*)|*.*";

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList Lines(const tsc::Listing& listing) {
  QStringList lines;
  for (const auto& line : listing) lines << QString::fromStdString(line);
  return lines;
}

// What the user sees in a memo, line by line. An empty memo shows no line.
QStringList MemoLines(const QPlainTextEdit* memo) {
  const QString text = memo->toPlainText();
  if (text.isEmpty()) return {};
  return text.split(QLatin1Char('\n'));
}

// `count` lines of `line`, each ended by CR LF.
QByteArray Repeated(const QByteArray& line, int count) {
  QByteArray bytes;
  bytes.reserve((line.size() + 2) * count);
  for (int i = 0; i < count; ++i) bytes += line + "\r\n";
  return bytes;
}

// The chart's points, compared exactly (QPointF compares fuzzily).
std::vector<std::pair<double, double>> Points(const TForm1& form) {
  std::vector<std::pair<double, double>> points;
  for (const QPointF& point : form.Series1->points()) points.emplace_back(point.x(), point.y());
  return points;
}

// Everything a command other than Calculate or Clear must leave alone.
struct Results {
  tsc::Listing data;
  QString memo2;
  std::vector<std::pair<double, double>> points;
  QStringList fields;  // Edit1 .. Edit11

  static Results Of(const Window& window) {
    const TForm1& form = *window.form;
    Results r{form.Listings.data, form.Memo2->toPlainText(), Points(form), {}};
    for (int i = 0; i < 9; ++i) r.fields << window.Field(i)->text();
    r.fields << form.Edit10->text() << form.Edit11->text();
    return r;
  }

  bool operator==(const Results&) const = default;
};

// Answers the next real file dialog from inside its event loop: `answer`
// reads what it shows, then confirms or cancels it.
void AnswerNextFileDialog(std::function<void(QFileDialog&)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(top);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      timer->stop();
      timer->deleteLater();
      answer(*dialog);
      return;
    }
  });
  timer->start();
}

// What a real file dialog showed when it came up.
struct Shown {
  QStringList nameFilters;
  QString selectedNameFilter;
  QStringList modelPatterns;  // what the file list is filtered by
  QString defaultSuffix;
  QString directory;
  QStringList selectedFiles;
  bool confirmsOverwrite = true;
  QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;

  static Shown Of(const QFileDialog& dialog) {
    Shown s;
    s.nameFilters = dialog.nameFilters();
    s.selectedNameFilter = dialog.selectedNameFilter();
    if (const auto* model = dialog.findChild<QFileSystemModel*>())
      s.modelPatterns = model->nameFilters();
    s.defaultSuffix = dialog.defaultSuffix();
    s.directory = dialog.directory().absolutePath();
    s.selectedFiles = dialog.selectedFiles();
    s.confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
    s.acceptMode = dialog.acceptMode();
    return s;
  }
};

}  // namespace

class FilesUnitsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString Path(const QString& name) const { return dir_.filePath(name); }

 private slots:
  void initTestCase() {
    tsc::ui::SetUpApplicationLook();
    QVERIFY(dir_.isValid());
  }

  // Open through the menu after a complete run: the display listing shows
  // the file (or, when refused, what it showed before) and nothing else of
  // the window changes.
  void openShowsFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");  // shown; ignored when refused
    QTest::addColumn<QString>("box");        // empty: no box

    const QStringList three = {"first", "second", "third"};
    QTest::newRow("LF") << QByteArray("first\nsecond\nthird\n") << three << QString();
    QTest::newRow("CR") << QByteArray("first\rsecond\rthird\r") << three << QString();
    QTest::newRow("CR LF") << QByteArray("first\r\nsecond\r\nthird\r\n") << three << QString();
    QTest::newRow("CR LF, last line unterminated")
        << QByteArray("first\r\nsecond\r\nthird") << three << QString();
    QTest::newRow("empty lines kept, LF CR mixed")
        << QByteArray("a\n\r\rb") << QStringList{"a", "", "", "b"} << QString();
    QTest::newRow("NUL in the middle")
        << QByteArray("first\r\nsec\0ond\r\nthird\r\n", 23) << QStringList{"first", "sec"}
        << QString();
    QTest::newRow("NUL first") << QByteArray("\0first\r\n", 8) << QStringList{} << QString();
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QString();
    QTest::newRow("one line break only") << QByteArray("\n") << QStringList{""} << QString();
    // 日本語テキスト / ソ表ー (trail bytes 0x5C and 0x5B) / half-width ｱ.
    QTest::newRow("CP932 Japanese")
        << QByteArray("\x93\xfa\x96\x7b\x8c\xea\x83\x65\x83\x4c\x83\x58\x83\x67\r\n"
                      "\x83\x5c\x95\x5c\x81\x5b\n"
                      "\xb1")
        << QStringList{U("日本語テキスト"), U("ソ表ー"), U("ｱ")} << QString();
    QTest::newRow("CP932 μ and the full-width hyphen")
        << QByteArray("\x83\xca\x81\x7c") << QStringList{U("\u03BC\uFF0D")} << QString();
    QTest::newRow("invalid single byte")
        << QByteArray("a\xff" "b\r\nnext") << QStringList{U("a\uFFFDb"), "next"} << QString();
    QTest::newRow("unassigned double byte")
        << QByteArray("a\x85\x40" "b") << QStringList{U("a\uFFFD@b")} << QString();
    QTest::newRow("lead byte at the end") << QByteArray("abc\x81") << QStringList{U("abc\uFFFD")}
                                          << QString();
    // The byte after a lead byte is never a line break, even when it is LF
    // or CR: the broken pair stays inside its line, one U+FFFD a byte.
    QTest::newRow("lead byte before LF")
        << QByteArray("a\x81\nb\r\nnext") << QStringList{U("a\uFFFD\uFFFDb"), "next"}
        << QString();
    QTest::newRow("lead byte before CR")
        << QByteArray("a\x81\rb\r\nnext") << QStringList{U("a\uFFFD\uFFFDb"), "next"}
        << QString();
    QTest::newRow("lead byte before CR LF")
        << QByteArray("a\x81\r\nb") << QStringList{U("a\uFFFD\uFFFD"), "b"} << QString();

    const auto limit = static_cast<int>(tsc::kMaxDisplayTextBytes);
    const QString tooLarge = U("文字列の大きさが メモ の制限を越えました.");
    QTest::newRow("one byte over the limit") << QByteArray(limit + 1, 'a') << QStringList{}
                                             << tooLarge;
    // Within the limit as read, beyond it once each LF has become CR LF.
    QTest::newRow("LF lines over the limit only as CR LF")
        << QByteArray(limit / 2 + 1, '\n') << QStringList{} << tooLarge;
    // Beyond the limit only in what follows the NUL: that part is dropped.
    QByteArray beforeNul("kept\r\n");
    beforeNul += '\0';
    beforeNul += QByteArray(limit, 'x');
    QTest::newRow("over the limit after a NUL") << beforeNul << QStringList{"kept"} << QString();
    // Exactly the limit, 64 bytes a line.
    const QByteArray line(62, 'x');
    QTest::newRow("exactly the limit")
        << Repeated(line, limit / 64)
        << QStringList(limit / 64, QString::fromLatin1(line)) << QString();
  }

  void openShowsFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(QString, box);
    Window window;
    TForm1& form = *window.form;
    window.SetFields(DefaultFields());
    window.CalculateFromButton();
    const Results before = Results::Of(window);
    const tsc::Listing displayBefore = form.Listings.display;
    const QString memo1Before = form.Memo1->toPlainText();

    const QString path = Path(QStringLiteral("open.txt"));
    QVERIFY(WriteAll(path, bytes));
    window.dialogs.answers.push_back(path);
    form.Open1->trigger();

    QCOMPARE(window.dialogs.fileDialogs.size(), 1);
    QCOMPARE(window.dialogs.fileDialogs[0].kind, FileDialogKind::kOpen);
    QCOMPARE(form.FileName, path);
    if (box.isEmpty()) {
      QVERIFY(window.dialogs.boxes.isEmpty());
      QCOMPARE(Lines(form.Listings.display), lines);
      // A memo cannot show "no line" apart from "one empty line".
      QCOMPARE(form.Memo1->toPlainText(), lines.join(QLatin1Char('\n')));
    } else {
      QCOMPARE(window.dialogs.boxes.size(), 1);
      const auto& shown = window.dialogs.boxes[0];
      QCOMPARE(shown.text, box);
      QCOMPARE(shown.icon, BoxIcon::kError);
      QCOMPARE(shown.caption, tsc::ui::ExceptionBoxCaption());
      QCOMPARE(shown.owner, nullptr);
      QVERIFY(form.Listings.display == displayBefore);
      QCOMPARE(form.Memo1->toPlainText(), memo1Before);
    }
    QVERIFY(Results::Of(window) == before);
    QCOMPARE(form.Label16->text(), U("完 了"));
    QCOMPARE(form.ProgressBar1->value(), 400);
  }

  // A run stopped by the order check leaves the header alone; Save writes
  // exactly it, replacing an existing file without a question.
  void saveAfterFailedCheck_data() {
    QTest::addColumn<QByteArray>("existing");  // "<none>": no file there
    QTest::newRow("new file") << QByteArray("<none>");
    QTest::newRow("replaces a longer file") << QByteArray(100000, 'z');
    QTest::newRow("replaces an empty file") << QByteArray();
  }

  void saveAfterFailedCheck() {
    QFETCH(QByteArray, existing);
    Window window;
    TForm1& form = *window.form;
    QStringList fields = DefaultFields();
    fields[4] = "100";  // end below start
    window.SetFields(fields);
    window.CalculateFromButton();
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QCOMPARE(window.dialogs.boxes[0].text, U("開始温度と終了温度の大小関係が違います"));

    const QString path = Path(QStringLiteral("header.txt"));
    QFile::remove(path);
    if (existing != "<none>") QVERIFY(WriteAll(path, existing));
    window.dialogs.answers.push_back(path);
    form.Button2->click();

    const tsc::Listing header = {
        "%入力したパラメータ",
        "%　・活性化エネルギー Et = 0.8 [ eV ]",
        "%　・脱出周波数 νt = 100000000 [ Hz ]",
        "%　・トラップの面密度 Nt = 10000000000000 [ cm-2 ]",
        "%　・開始温度 To = 200 [ K ]",
        "%　・終了温度 Te = 100 [ K ]",
        "%　・昇温率 β = 2 [ K/min ]",
        "%　・電極面積 S = 1 [ mm2 ]",
        "%　・積分精度 = 0.05",
        "",
        "",
        "%温度 [K]   放出電流Itsc[ A ]",
    };
    const QByteArray bytes = ReadAll(path);
    QCOMPARE(bytes, QByteArray::fromStdString(tsc::ListingBytes(header)));
    QVERIFY(bytes.startsWith("%\x93\xfc\x97\xcd\x82\xb5\x82\xbd\x83\x70\x83\x89\x83\x81\x81\x5b"
                             "\x83\x5e\r\n"));
    QCOMPARE(bytes.count("\r\n"), 12);
    // No question: the warning of the run is the only box, one dialog.
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QCOMPARE(window.dialogs.fileDialogs.size(), 1);
    QCOMPARE(form.FileName, path);
  }

  // The saved result file, opened again, shows the data listing line for
  // line, "%" included.
  void saveThenOpenShowsDataListing_data() {
    QTest::addColumn<int>("unitRow");
    QTest::newRow("[ A ]") << 0;
    QTest::newRow("[ μA ]") << 2;  // the μ goes through CP932 and back
  }

  void saveThenOpenShowsDataListing() {
    QFETCH(int, unitRow);
    Window window;
    TForm1& form = *window.form;
    QRadioButton* const radios[] = {form.RadioButton1, form.RadioButton2, form.RadioButton3,
                                    form.RadioButton4, form.RadioButton5};
    radios[unitRow]->click();
    window.SetFields(DefaultFields());
    window.CalculateFromMenu();
    const QString path = Path(QStringLiteral("roundtrip.txt"));
    window.dialogs.answers = {path, path};
    form.Save1->trigger();
    form.Open1->trigger();
    QVERIFY(window.dialogs.boxes.isEmpty());
    QCOMPARE(form.Listings.display.size(), 216u);
    QCOMPARE(Lines(form.Listings.display), Lines(form.Listings.data));
    QCOMPARE(MemoLines(form.Memo1), MemoLines(form.Memo2));
    QVERIFY(MemoLines(form.Memo1).first().startsWith(QLatin1Char('%')));
  }

  // The settings each dialog opens with the first time, from every control
  // that opens one.
  void fileDialogFirstSettings_data() {
    QTest::addColumn<int>("control");
    QTest::addColumn<FileDialogKind>("kind");
    QTest::newRow("menu 計算結果を保存") << 0 << FileDialogKind::kSave;
    QTest::newRow("button 保 存") << 1 << FileDialogKind::kSave;
    QTest::newRow("menu 開く") << 2 << FileDialogKind::kOpen;
  }

  void fileDialogFirstSettings() {
    QFETCH(int, control);
    QFETCH(FileDialogKind, kind);
    Window window;
    TForm1& form = *window.form;
    if (control == 0) form.Save1->trigger();
    if (control == 1) form.Button2->click();
    if (control == 2) form.Open1->trigger();
    QCOMPARE(window.dialogs.fileDialogs.size(), 1);
    const auto& opened = window.dialogs.fileDialogs[0];
    QCOMPARE(opened.kind, kind);
    QCOMPARE(opened.owner, nullptr);
    QCOMPARE(opened.before.filter, U(kFilter));
    QCOMPARE(opened.before.filterIndex, 2);
    QCOMPARE(opened.before.defaultExt, QStringLiteral("txt"));
    QVERIFY(opened.before.fileName.isEmpty());
  }

  // Each dialog remembers its own confirmed path and filter entry; neither
  // the other dialog nor FileName feeds it, and a cancel forgets nothing.
  void fileDialogMemory() {
    Window window;
    TForm1& form = *window.form;
    auto& dialogs = window.dialogs;
    const QString saved = Path(QStringLiteral("saved.txt"));
    const QString opened = Path(QStringLiteral("opened.dat"));
    QVERIFY(WriteAll(opened, "x"));

    dialogs.answers = {saved};
    dialogs.filterIndexes = {1};
    form.Save1->trigger();
    QCOMPARE(form.SaveDialog1.filterIndex, 1);

    dialogs.answers = {opened};
    form.Open1->trigger();  // confirmed with the entry it opened with
    QCOMPARE(dialogs.fileDialogs[1].before.fileName, QString());
    QCOMPARE(dialogs.fileDialogs[1].before.filterIndex, 2);
    QCOMPARE(form.FileName, opened);

    dialogs.answers = {QString()};
    form.Button2->click();  // cancelled
    QCOMPARE(dialogs.fileDialogs[2].before.fileName, saved);
    QCOMPARE(dialogs.fileDialogs[2].before.filterIndex, 1);

    dialogs.answers = {QString()};
    form.Open1->trigger();  // cancelled
    QCOMPARE(dialogs.fileDialogs[3].before.fileName, opened);
    QCOMPARE(dialogs.fileDialogs[3].before.filterIndex, 2);

    // The cancels changed nothing.
    dialogs.answers = {QString(), QString()};
    form.Save1->trigger();
    form.Open1->trigger();
    QCOMPARE(dialogs.fileDialogs[4].before.fileName, saved);
    QCOMPARE(dialogs.fileDialogs[4].before.filterIndex, 1);
    QCOMPARE(dialogs.fileDialogs[5].before.fileName, opened);
    QCOMPARE(dialogs.fileDialogs[5].before.filterIndex, 2);
    QCOMPARE(form.FileName, opened);

    // Every dialog opened with the same fixed settings.
    for (const auto& shown : dialogs.fileDialogs) {
      QCOMPARE(shown.before.filter, U(kFilter));
      QCOMPARE(shown.before.defaultExt, QStringLiteral("txt"));
    }
    QVERIFY(dialogs.boxes.isEmpty());
  }

  // A failed Save still moves its dialog's memory and FileName, never the
  // other dialog's memory.
  void failedSaveIsRemembered() {
    Window window;
    TForm1& form = *window.form;
    const QString bad = Path(QStringLiteral("no-folder/result.txt"));
    window.dialogs.answers = {bad, QString()};
    window.dialogs.filterIndexes = {1};
    form.Button2->click();
    QCOMPARE(window.dialogs.boxes.size(), 1);
    form.Open1->trigger();
    QCOMPARE(window.dialogs.fileDialogs[1].before.fileName, QString());
    QCOMPARE(window.dialogs.fileDialogs[1].before.filterIndex, 2);
    QCOMPARE(form.SaveDialog1.fileName, bad);
    QCOMPARE(form.SaveDialog1.filterIndex, 1);
  }

  void qtNameFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("the window's filter")
        << U(kFilter) << QStringList{U("テキストファイル(*.txt)"), U("全てのファイル(*.*)")};
    QTest::newRow("name without its pattern")
        << QStringLiteral("Text|*.txt") << QStringList{QStringLiteral("Text (*.txt)")};
    QTest::newRow("empty") << QString() << QStringList{};
  }

  void qtNameFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    QCOMPARE(tsc::ui::QtNameFilters(filter), names);
  }

  // The real dialog: Qt reads the patterns out of the names, the second
  // entry comes up selected, a name typed without extension gets ".txt",
  // and the confirmed path and entry come back into the state.
  void realFileDialog_data() {
    QTest::addColumn<FileDialogKind>("kind");
    QTest::newRow("save") << FileDialogKind::kSave;
    QTest::newRow("open") << FileDialogKind::kOpen;
  }

  void realFileDialog() {
    QFETCH(FileDialogKind, kind);
    tsc::ui::QtDialogs dialogs;
    FileDialogState state;
    state.filter = U(kFilter);
    state.filterIndex = 2;
    state.defaultExt = QStringLiteral("txt");
    const QStringList names = tsc::ui::QtNameFilters(state.filter);

    Shown first;
    AnswerNextFileDialog([&](QFileDialog& dialog) {
      first = Shown::Of(dialog);
      dialog.setDirectory(dir_.path());
      dialog.selectNameFilter(names[0]);
      // Typed into the name field; selectFile() leaves a focused field alone.
      if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(QStringLiteral("typed"));
      static_cast<QDialog&>(dialog).accept();  // as the OK button does
      // A dialog that refuses the name would wait for a person.
      if (dialog.isVisible()) dialog.reject();
    });
    QVERIFY(dialogs.ExecuteFileDialog(nullptr, kind, state));
    QCOMPARE(first.nameFilters, names);
    QCOMPARE(first.selectedNameFilter, names[1]);
    QCOMPARE(first.modelPatterns, QStringList{QStringLiteral("*.*")});
    QCOMPARE(first.defaultSuffix, QStringLiteral("txt"));
    QVERIFY(!first.confirmsOverwrite);
    QCOMPARE(first.acceptMode, kind == FileDialogKind::kSave ? QFileDialog::AcceptSave
                                                            : QFileDialog::AcceptOpen);
    const QString typed = Path(QStringLiteral("typed.txt"));
    QCOMPARE(state.fileName, typed);
    QCOMPARE(state.filterIndex, 1);

    // Next time it opens where it was confirmed, on the entry then chosen;
    // a cancel keeps that memory.
    Shown second;
    AnswerNextFileDialog([&](QFileDialog& dialog) {
      second = Shown::Of(dialog);
      dialog.selectNameFilter(names[1]);
      dialog.reject();
    });
    QVERIFY(!dialogs.ExecuteFileDialog(nullptr, kind, state));
    QCOMPARE(second.directory, QDir(dir_.path()).absolutePath());
    QCOMPARE(second.selectedFiles, QStringList{typed});
    QCOMPARE(second.selectedNameFilter, names[0]);
    QCOMPARE(second.modelPatterns, QStringList{QStringLiteral("*.txt")});
    QCOMPARE(state.fileName, typed);
    QCOMPARE(state.filterIndex, 1);
  }

  // A unit change reaches the labels at once and the numbers at the next
  // run; going back to [ A ] gives the first run again exactly.
  // The open dialog that takes several files: existing files only, the
  // names typed as the dialog takes them, all returned and the first kept
  // as the state's; a cancel leaves both alone.
  void realOpenFilesDialog() {
    tsc::ui::QtDialogs dialogs;
    for (const char* name : {"first.txt", "second.txt"}) {
      QFile file(Path(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    FileDialogState state;
    state.filter = U(kFilter);
    state.filterIndex = 2;
    state.fileName = Path(QStringLiteral("first.txt"));
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode accept = QFileDialog::AcceptSave;
    AnswerNextFileDialog([&](QFileDialog& dialog) {
      mode = dialog.fileMode();
      accept = dialog.acceptMode();
      if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(QStringLiteral("\"first.txt\" \"second.txt\""));
      static_cast<QDialog&>(dialog).accept();
      if (dialog.isVisible()) dialog.reject();
    });
    QStringList files;
    QVERIFY(dialogs.ExecuteOpenFilesDialog(nullptr, state, files));
    QCOMPARE(mode, QFileDialog::ExistingFiles);
    QCOMPARE(accept, QFileDialog::AcceptOpen);
    QCOMPARE(files, (QStringList{Path(QStringLiteral("first.txt")),
                                 Path(QStringLiteral("second.txt"))}));
    QCOMPARE(state.fileName, files.first());

    AnswerNextFileDialog([](QFileDialog& dialog) { dialog.reject(); });
    QStringList none{QStringLiteral("kept")};
    QVERIFY(!dialogs.ExecuteOpenFilesDialog(nullptr, state, none));
    QCOMPARE(none, QStringList{QStringLiteral("kept")});
    QCOMPARE(state.fileName, Path(QStringLiteral("first.txt")));
  }

  void unitChangeAroundRun() {
    Window window;
    TForm1& form = *window.form;
    const QString startLabel23 = form.Label23->text();
    const QString startLabel26 = form.Label26->text();
    window.SetFields(DefaultFields());
    window.CalculateFromButton();
    const Results ampere = Results::Of(window);
    const tsc::Listing ampereDisplay = form.Listings.display;
    const QString ampereMemo1 = form.Memo1->toPlainText();
    const double amperePeak = form.RunState.PeakCurrent;

    form.RadioButton2->click();
    QCOMPARE(form.Label23->text(), U("ピ\uFF0Dク電流 [ mA ]"));
    QCOMPARE(form.Label26->text(), U("[ mA ]"));
    QVERIFY(Results::Of(window) == ampere);
    QVERIFY(form.Listings.display == ampereDisplay);
    QCOMPARE(form.Memo1->toPlainText(), ampereMemo1);

    window.CalculateFromButton();
    QVERIFY(window.dialogs.boxes.isEmpty());
    const char sep = tsc::LocaleDecimalSeparator();
    const auto milli = Points(form);
    QCOMPARE(milli.size(), ampere.points.size());
    for (std::size_t i = 0; i < milli.size(); ++i) {
      const auto [temperature, current] = ampere.points[i];
      const double expected = current * 1e3;  // rounded to double once
      // Exact: a fuzzy compare would pass a current rounded twice.
      QVERIFY2(milli[i].first == temperature && milli[i].second == expected,
               qPrintable(QStringLiteral("point %1: %2").arg(i).arg(milli[i].second, 0, 'g', 17)));
      const std::string line = tsc::DataLine(temperature, expected, sep);
      const auto row = static_cast<std::size_t>(12 + i);
      QCOMPARE(form.Listings.display[row], line);
      QCOMPARE(form.Listings.data[row], line);
    }
    QVERIFY(form.RunState.PeakCurrent == amperePeak * 1e3);
    QCOMPARE(form.Edit11->text(), QString::fromStdString(tsc::NumberText(amperePeak * 1e3, sep)));
    QCOMPARE(form.Edit10->text(), ampere.fields[9]);
    for (const tsc::Listing* listing : {&form.Listings.display, &form.Listings.data}) {
      QVERIFY(QString::fromStdString((*listing)[11]).endsWith(U("放出電流Itsc[ mA ]")));
      QVERIFY(QString::fromStdString(listing->back()).endsWith(U(" [ mA ]")));
      QVERIFY(QString::fromStdString(listing->back())
                  .endsWith(U(" Ipeak = ") + form.Edit11->text() + U(" [ mA ]")));
    }

    form.RadioButton5->click();
    form.RadioButton1->click();
    QVERIFY(form.RadioButton1->isChecked());
    QVERIFY(form.CurrentUnit.UnitFactor == 1.0);
    QCOMPARE(form.CurrentUnit.UnitText, std::string("[ A ]"));
    QCOMPARE(form.Label23->text(), startLabel23);
    QCOMPARE(form.Label23->text(), U("ピ\uFF0Dク電流 [ A ]"));
    QCOMPARE(form.Label26->text(), startLabel26);
    window.CalculateFromButton();
    QVERIFY(Results::Of(window) == ampere);
    QVERIFY(form.Listings.display == ampereDisplay);
  }

  // Default parameters then Calculate runs what typing the seven values by
  // hand runs, with the settings and unit as they are.
  void defaultThenCalculate_data() {
    QTest::addColumn<QString>("precision");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("unitRow");
    QTest::addColumn<int>("dataLines");
    QTest::newRow("initial settings") << "0.05" << "1" << 0 << 201;
    QTest::newRow("interval 3, nA") << "0.05" << "3" << 3 << 67;
    QTest::newRow("precision 0.1, interval 2.5, pA") << "0.1" << "2.5" << 4 << 81;
  }

  void defaultThenCalculate() {
    QFETCH(QString, precision);
    QFETCH(QString, interval);
    QFETCH(int, unitRow);
    QFETCH(int, dataLines);

    // The same run with the values typed in.
    Window typed;
    QStringList fields = DefaultFields();
    fields[7] = precision;
    fields[8] = interval;
    typed.SetFields(fields);
    typed.CalculateFromButton();

    Window window;
    TForm1& form = *window.form;
    QRadioButton* const radios[] = {form.RadioButton1, form.RadioButton2, form.RadioButton3,
                                    form.RadioButton4, form.RadioButton5};
    radios[unitRow]->click();
    window.SetFields({"9", "9", "9", "9", "9", "9", "9", precision, interval});
    form.N4->trigger();
    window.CalculateFromMenu();

    QVERIFY(window.dialogs.boxes.isEmpty());
    const auto points = Points(form);
    QCOMPARE(points.size(), static_cast<std::size_t>(dataLines));
    QCOMPARE(form.Listings.display.size(), static_cast<std::size_t>(12 + dataLines + 3));
    QCOMPARE(form.Listings.display[9 - 1], "　・積分精度 = " + precision.toStdString());
    const double factor = form.CurrentUnit.UnitFactor;
    const auto reference = Points(*typed.form);
    QCOMPARE(reference.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      QVERIFY2(points[i].first == reference[i].first &&
                   points[i].second == reference[i].second * factor,
               qPrintable(QStringLiteral("point %1").arg(i)));
    }
    QCOMPARE(form.Edit10->text(), typed.form->Edit10->text());
    QCOMPARE(form.Listings.display[11], "温度 [K]   放出電流Itsc" + form.CurrentUnit.UnitText);
    // Header lines 1 to 8 are those of the typed run.
    for (std::size_t i = 0; i < 8; ++i)
      QCOMPARE(form.Listings.display[i], typed.form->Listings.display[i]);
  }

  // Clear then Default parameters: the fields filled, every result empty,
  // settings and unit as they were.
  void clearThenDefault() {
    Window window;
    TForm1& form = *window.form;
    window.SetFields(DefaultFields());
    form.Edit9->setText("2");
    form.RadioButton4->click();
    window.CalculateFromButton();
    form.Button3->click();
    form.N4->trigger();

    const QStringList defaults = DefaultFields();
    for (int i = 0; i < 7; ++i) QCOMPARE(window.Field(i)->text(), defaults[i]);
    QCOMPARE(form.Edit8->text(), QStringLiteral("0.05"));
    QCOMPARE(form.Edit9->text(), QStringLiteral("2"));
    QVERIFY(form.RadioButton4->isChecked());
    QCOMPARE(form.Label26->text(), U("[ nA ]"));
    QVERIFY(form.Listings.display.empty());
    QVERIFY(form.Listings.data.empty());
    QVERIFY(form.Memo1->toPlainText().isEmpty());
    QVERIFY(form.Memo2->toPlainText().isEmpty());
    QCOMPARE(form.Series1->count(), 0);
    QVERIFY(form.Edit10->text().isEmpty());
    QVERIFY(form.Edit11->text().isEmpty());
    QCOMPARE(form.ProgressBar1->value(), 0);
    QCOMPARE(form.ProgressBar2->value(), 0);
    QCOMPARE(form.Label16->text(), U("処理中"));
    QCOMPARE(form.Label18->text(), U("処理中"));

    // And a Save of that state writes nothing.
    const QString path = Path(QStringLiteral("cleared.txt"));
    window.dialogs.answers.push_back(path);
    form.Save1->trigger();
    QCOMPARE(ReadAll(path), QByteArray());
    QVERIFY(window.dialogs.boxes.isEmpty());
  }
};

QTEST_MAIN(FilesUnitsTest)
#include "files_units_test.moc"
