// SPDX-License-Identifier: GPL-3.0-or-later
// Files read off the window's thread: the window answers while a read runs,
// says what it reads, and takes a cancel; a cancelled or superseded read
// never reports, a bad file still gets its box once the read ends, and the
// window may go while a read runs. A stand-in reader that waits at a gate
// keeps a read in flight for as long as a test needs, whatever the speed of
// the machine.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include "analysis/files/curve_file.h"
#include "analysis_fixture.h"
#include "ui/analysis/heating_rate/heating_rate_tab.h"

using tsc::ui::BoxIcon;
using tsc::ui::analysis::CurveReadFunction;
using tsc::ui::analysis::DeconvolutionTab;
using tsc::ui::analysis::HeatingRateTab;
using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::Glocanin;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Holds the read of one file until opened; every other file reads at once.
// The held read goes on to the end whatever its cancel flag says, so that a
// result the window should drop is there to drop.
struct Gate {
  explicit Gate(QString held) : heldName(std::move(held)) {}
  QString heldName;
  std::atomic<bool> entered{false};
  std::atomic<bool> sawCancel{false};

  void Open() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

  CurveReadFunction Reader() {
    return [this](const std::string& path, const tsc::analysis::CurveReadOptions& options) {
      if (QString::fromStdString(path).endsWith(heldName)) {
        entered = true;
        // A window that read on its own thread would never open the gate:
        // give up after a minute, so that such a fault fails, not hangs.
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
        sawCancel = options.cancel && options.cancel->load();
      }
      return tsc::analysis::ReadCurveFile(path);
    };
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Declared after the window: the gate opens before the window waits for
// its reads as it goes.
struct OpenAtEnd {
  Gate& gate;
  ~OpenAtEnd() { gate.Open(); }
};

// Every read handed to the thread pool has ended and what it reported has
// been handled.
bool ReadsSettled() {
  if (!QThreadPool::globalInstance()->waitForDone(60000)) return false;
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  return true;
}

bool Shows(const DeconvolutionTab* tab, const char* name) {
  return tab->curveLabel->text().contains(QString::fromLatin1(name));
}

}  // namespace

class AnalysisReadingTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString largest_;
  qsizetype largestPoints_ = 0;

  QString Write(const char* name, const QByteArray& bytes) {
    const QString path = dir_.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
    return path;
  }

 private slots:
  void initTestCase() {
    tsc::ui::SetUpApplicationLook();
    QVERIFY(dir_.isValid());
    // As long as a curve file may be: 16 MiB of two columns.
    QByteArray csv = "T,I\n";
    for (qsizetype i = 0;; ++i) {
      const double t = 300.0 + 0.0004 * static_cast<double>(i);
      const QByteArray line =
          QByteArray::number(t, 'f', 4) + ',' +
          QByteArray::number(1e-9 * std::exp(-0.5 * std::pow((t - 450.0) / 15.0, 2)), 'e', 6) +
          '\n';
      if (static_cast<std::size_t>(csv.size() + line.size()) > tsc::analysis::kMaxCurveFileBytes)
        break;
      csv += line;
      ++largestPoints_;
    }
    largest_ = Write("largest.csv", csv);
    QVERIFY(!largest_.isEmpty());
  }

  // While the read is held the window's own timer fires and its tab can be
  // changed; the status names the file, the bar moves, only cancel is
  // enabled; the curve shown stays until the new one arrives whole.
  void windowAnswersWhileReading() {
    AnalysisWindowFixture window;
    Gate gate{QStringLiteral("Refglow004.csv")};
    OpenAtEnd atEnd{gate};
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.Tab()->UseCurveReadFunction(gate.Reader());
    QSignalSpy done(window.Tab(), &DeconvolutionTab::ReadDone);
    window.StartOpenThroughMenu(Glocanin("Refglow004.csv"));
    QTRY_VERIFY_WITH_TIMEOUT(gate.entered, 60000);
    bool ticked = false;
    QTimer::singleShot(0, window.Analysis(), [&] { ticked = true; });
    QTRY_VERIFY(ticked);
    window.Analysis()->tabs->setCurrentWidget(window.Analysis()->heatingRate);
    window.Analysis()->tabs->setCurrentWidget(window.Tab());
    QVERIFY(window.Tab()->Reading());
    QVERIFY2(window.Tab()->statusLabel->text().contains(U("Refglow004.csv を読み込み中")),
             qPrintable(window.Tab()->statusLabel->text()));
    QVERIFY(window.Tab()->busyBar->isVisible());
    QVERIFY(window.Tab()->cancelButton->isEnabled());
    QVERIFY(!window.Tab()->fitButton->isEnabled() && !window.Tab()->openAnalysisButton->isEnabled());
    QVERIFY(Shows(window.Tab(), "Refglow001.csv"));
    QCOMPARE(done.count(), 0);
    gate.Open();
    QVERIFY(window.WaitForRead());
    QCOMPARE(done.count(), 1);
    QVERIFY(Shows(window.Tab(), "Refglow004.csv"));
    QVERIFY(!window.Tab()->busyBar->isVisible() && window.Tab()->fitButton->isEnabled());
    QVERIFY(window.dialogs.boxes.isEmpty());
  }

  // The largest file the window takes is read by the library's own reader
  // off the window's thread, and all its points arrive.
  void largestFileArrivesWhole() {
    AnalysisWindowFixture window;
    window.StartOpenThroughMenu(largest_);
    QVERIFY(window.Tab()->Reading());
    QVERIFY(window.Analysis()->isVisible());
    QVERIFY(window.WaitForRead());
    QVERIFY2(window.dialogs.boxes.isEmpty(),
             qPrintable(window.dialogs.boxes.isEmpty() ? QString() : window.dialogs.boxes[0].text));
    QVERIFY(Shows(window.Tab(), "largest.csv"));
    QVERIFY2(window.Tab()->curveLabel->text().contains(QString::number(largestPoints_)),
             qPrintable(window.Tab()->curveLabel->text()));
  }

  // A saved analysis records the curve file as it was read: a file changed
  // after the read, then saved, is reported as changed when opened again;
  // one left alone is not.
  void savedAnalysisRecordsTheFileAsRead_data() {
    QTest::addColumn<bool>("changeAfterRead");
    QTest::newRow("left alone") << false;
    QTest::newRow("changed after the read") << true;
  }
  void savedAnalysisRecordsTheFileAsRead() {
    QFETCH(bool, changeAfterRead);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("curve.csv"));
    QVERIFY(QFile::copy(Glocanin("Refglow001.csv"), path));
    AnalysisWindowFixture window;
    window.OpenThroughMenu(path);
    QVERIFY(Shows(window.Tab(), "curve.csv"));
    if (changeAfterRead) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::Append));
      file.write("# a note added later\n");
    }
    const QByteArray saved = window.Tab()->AnalysisJson();
    AnalysisWindowFixture again;
    again.Tab()->OpenAnalysisJson(saved, QStringLiteral("a.json"));
    QVERIFY(again.WaitForRead());
    QCOMPARE(again.dialogs.boxes.size(), changeAfterRead ? 1 : 0);
    if (changeAfterRead) {
      QVERIFY2(again.dialogs.boxes[0].text.contains(path),
               qPrintable(again.dialogs.boxes[0].text));
    }
  }

  // Cancelled by its button or by Esc, on either tab: the window is free at
  // once and says so, the read is told to stop, and what it read all the
  // same is never shown.
  void cancelDropsTheRead_data() {
    QTest::addColumn<bool>("heatingRate");
    QTest::addColumn<bool>("escape");
    QTest::newRow("deconvolution, button") << false << false;
    QTest::newRow("deconvolution, Esc") << false << true;
    QTest::newRow("heating rate, button") << true << false;
    QTest::newRow("heating rate, Esc") << true << true;
  }
  void cancelDropsTheRead() {
    QFETCH(bool, heatingRate);
    QFETCH(bool, escape);
    AnalysisWindowFixture window;
    Gate gate{QStringLiteral("Refglow004.csv")};
    OpenAtEnd atEnd{gate};
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    HeatingRateTab* rates = window.Analysis()->heatingRate;
    window.Tab()->UseCurveReadFunction(gate.Reader());
    rates->UseCurveReadFunction(gate.Reader());
    QSignalSpy done(window.Tab(), &DeconvolutionTab::ReadDone);
    QSignalSpy ratesDone(rates, &HeatingRateTab::ReadDone);
    if (heatingRate) {
      window.Analysis()->tabs->setCurrentWidget(rates);
      rates->AddFiles({Glocanin("Refglow004.csv")});
      QVERIFY(rates->Reading() && rates->readBar->isVisible());
    } else {
      window.StartOpenThroughMenu(Glocanin("Refglow004.csv"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(gate.entered, 60000);
    if (escape) {
      QVERIFY(QTest::qWaitForWindowActive(window.Analysis()));
      QTest::keyClick(window.Analysis(), Qt::Key_Escape);
    } else {
      (heatingRate ? rates->cancelReadButton : window.Tab()->cancelButton)->click();
    }
    // The gate is still shut: only the cancel can have ended the read.
    QTRY_VERIFY(!window.Tab()->Reading() && !rates->Reading());
    QLabel* status = heatingRate ? rates->readStatus : window.Tab()->statusLabel;
    QCOMPARE(status->text(), U("読み込みを中止しました"));
    QCOMPARE((heatingRate ? ratesDone : done).count(), 1);
    gate.Open();
    QVERIFY(ReadsSettled());
    QVERIFY(gate.sawCancel);
    QCOMPARE(done.count() + ratesDone.count(), 1);
    QVERIFY(Shows(window.Tab(), "Refglow001.csv"));
    QCOMPARE(rates->curveTable->rowCount(), 0);
    QVERIFY(window.dialogs.boxes.isEmpty());
  }

  // A second file opened while the first is read: only the second arrives,
  // and the first is told to stop.
  void secondOpenSupersedesTheFirst() {
    AnalysisWindowFixture window;
    Gate gate{QStringLiteral("Refglow004.csv")};
    OpenAtEnd atEnd{gate};
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.Tab()->UseCurveReadFunction(gate.Reader());
    QSignalSpy done(window.Tab(), &DeconvolutionTab::ReadDone);
    window.StartOpenThroughMenu(Glocanin("Refglow004.csv"));
    QTRY_VERIFY_WITH_TIMEOUT(gate.entered, 60000);
    window.OpenThroughMenu(Glocanin("Refglow003.csv"));
    QVERIFY(Shows(window.Tab(), "Refglow003.csv"));
    QCOMPARE(done.count(), 1);
    gate.Open();
    QVERIFY(ReadsSettled());
    QVERIFY(gate.sawCancel);
    QVERIFY(Shows(window.Tab(), "Refglow003.csv"));
    QCOMPARE(done.count(), 1);
    QVERIFY(window.dialogs.boxes.isEmpty());
  }

  // Files added to the heating-rate tab while it reads join that read:
  // every one arrives, in the order given, none twice.
  void heatingRateFilesJoinTheRead() {
    AnalysisWindowFixture window;
    Gate gate{QStringLiteral("Refglow004.csv")};
    OpenAtEnd atEnd{gate};
    HeatingRateTab* rates = window.Analysis()->heatingRate;
    rates->UseCurveReadFunction(gate.Reader());
    rates->AddFiles({Glocanin("Refglow004.csv")});
    QTRY_VERIFY_WITH_TIMEOUT(gate.entered, 60000);
    rates->AddFiles({Glocanin("Refglow005.csv"), Glocanin("Refglow006.csv")});
    QVERIFY2(rates->readStatus->text().contains(U("ファイル 3 個を読み込み中")),
             qPrintable(rates->readStatus->text()));
    gate.Open();
    QVERIFY(window.WaitForRead());
    QVERIFY(ReadsSettled());
    QCOMPARE(rates->curveTable->rowCount(), 3);
    const char* names[] = {"Refglow004.csv", "Refglow005.csv", "Refglow006.csv"};
    for (int row = 0; row < 3; ++row)
      QCOMPARE(rates->curveTable->item(row, HeatingRateTab::kFile)->text(),
               QString::fromLatin1(names[row]));
    QVERIFY(window.dialogs.boxes.isEmpty());
  }

  // Bad files give their box once the read has ended, not before, and the
  // window is as it was: a file over the limit from the menu and into the
  // heating-rate tab, and a saved analysis whose curve file is gone.
  void badFilesGiveTheirBoxAfterTheRead_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<BoxIcon>("icon");
    QTest::newRow("too large, menu") << "menu" << U("ファイルが大きすぎます") << BoxIcon::kError;
    QTest::newRow("too large, heating rate") << "rates" << U("ファイルが大きすぎます")
                                             << BoxIcon::kError;
    QTest::newRow("analysis, curve gone") << "analysis" << U("は開けません") << BoxIcon::kError;
    QTest::newRow("analysis, not one") << "not analysis" << U("は解析ファイルではありません")
                                       << BoxIcon::kWarning;
  }
  void badFilesGiveTheirBoxAfterTheRead() {
    QFETCH(QString, how);
    QFETCH(QString, expected);
    QFETCH(BoxIcon, icon);
    QByteArray tooLarge = "300 1\n";
    tooLarge = tooLarge.repeated(static_cast<qsizetype>(tsc::analysis::kMaxCurveFileBytes) /
                                     tooLarge.size() + 1);
    const QString large = Write("too_large.csv", tooLarge);
    const QString gone = dir_.filePath(QStringLiteral("gone.csv"));
    const QString analysis = Write(
        "gone.json", "{\"format\": \"tsc-analysis\", \"version\": 1, \"curve\": {\"path\": \"" +
                         gone.toUtf8() + "\", \"sha256\": \"\"}}");
    const QString notAnalysis = Write("other.json", "[1, 2, 3]");
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    HeatingRateTab* rates = window.Analysis()->heatingRate;
    if (how == "menu") {
      window.StartOpenThroughMenu(large);
      QVERIFY(window.Tab()->Reading());
    } else if (how == "rates") {
      rates->AddFiles({large});
      QVERIFY(rates->Reading());
    } else {
      window.dialogs.answers.push_back(how == "analysis" ? analysis : notAnalysis);
      window.Tab()->openAnalysisButton->click();
      QVERIFY(window.Tab()->Reading());
    }
    QVERIFY(window.dialogs.boxes.isEmpty());
    QVERIFY(window.WaitForRead());
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QVERIFY2(window.dialogs.boxes[0].text.contains(expected),
             qPrintable(window.dialogs.boxes[0].text));
    QCOMPARE(window.dialogs.boxes[0].icon, icon);
    QVERIFY(Shows(window.Tab(), "Refglow001.csv"));
    QCOMPARE(rates->curveTable->rowCount(), 0);
    QVERIFY(window.Tab()->fitButton->isEnabled());
    QVERIFY(window.Analysis()->isVisible());
  }

  // Opened from the main window's menu while the analysis window is not
  // shown, a file refused leaves its box alone: the window shown for its
  // read goes again. One that reads stays, and so does a window that was
  // already shown (above).
  void refusedFromTheMenuLeavesNoEmptyWindow_data() {
    QTest::addColumn<bool>("good");
    QTest::newRow("refused") << false;
    QTest::newRow("read") << true;
  }
  void refusedFromTheMenuLeavesNoEmptyWindow() {
    QFETCH(bool, good);
    const QString binary = Write("picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    AnalysisWindowFixture window;
    QVERIFY(!window.Analysis()->isVisible());
    window.StartOpenThroughMenu(good ? Glocanin("Refglow001.csv") : binary);
    QVERIFY(window.Analysis()->isVisible());
    QVERIFY(window.WaitForRead());
    QCOMPARE(window.dialogs.boxes.size(), good ? 0 : 1);
    QCOMPARE(window.Analysis()->isVisible(), good);
  }

  // Closed while it reads, the window still takes the curve; destroyed
  // while it reads, it stops the read and goes without a crash.
  void windowGoesWhileReading() {
    {
      AnalysisWindowFixture window;
      window.StartOpenThroughMenu(Glocanin("Refglow004.csv"));
      QVERIFY(window.Analysis()->close());
      QVERIFY(window.WaitForRead());
      QVERIFY(Shows(window.Tab(), "Refglow004.csv"));
    }
    for (int i = 0; i < 3; ++i) {
      AnalysisWindowFixture window;
      window.StartOpenThroughMenu(largest_);
      window.Analysis()->heatingRate->AddFiles({largest_, largest_});
      QVERIFY(window.Tab()->Reading() && window.Analysis()->heatingRate->Reading());
    }
    QVERIFY(ReadsSettled());
  }
};

QTEST_MAIN(AnalysisReadingTest)
#include "analysis_reading_test.moc"
