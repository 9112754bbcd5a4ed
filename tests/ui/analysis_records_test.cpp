// SPDX-License-Identifier: GPL-3.0-or-later
// Instrument files in the analysis window: opening a BIN/BINX, XSYG or XLUM
// file lists its records and takes the TL record the user picks, with the
// file's heating rate; records that are no TL curve cannot be taken; a
// cancel keeps the curve shown; the heating-rate tab takes several records
// of one file at once.
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstring>
#include <QtTest>

#include "analysis_fixture.h"
#include "ui/analysis/heating_rate/heating_rate_tab.h"
#include "ui/qt_dialogs.h"

using tsc::ui::analysis::HeatingRateTab;
using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::Glocanin;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QString Instrument(const char* name) {
  const QDir here = QFileInfo(QStringLiteral(__FILE__)).absoluteDir();
  return here.absoluteFilePath(QStringLiteral("../data/luminescence/") + QString::fromLatin1(name));
}

// Every box shown, for a failure's message.
QString Boxes(const AnalysisWindowFixture& window) {
  QStringList texts;
  for (const auto& box : window.dialogs.boxes) texts << box.text;
  return texts.join(QLatin1Char('\n'));
}

}  // namespace

class AnalysisRecordsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  // The record asked for, by file and format: its name, its points and the
  // heating rate the file gives (K/min in the field).
  void takesTheChosenTlRecord_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("rate");
    QTest::newRow("BINX v8, 28 TL") << Instrument("TL_SAR_v08.binx") << 2 << 28
                                    << U("TL_SAR_v08.binx レコード 3（250 点）") << U("300");
    QTest::newRow("BIN v3") << Instrument("TL_SAR_v03.bin") << 27 << 28
                            << U("TL_SAR_v03.bin レコード 28（250 点）") << U("300");
  }
  void takesTheChosenTlRecord() {
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, records);
    QFETCH(QString, caption);
    QFETCH(QString, rate);
    AnalysisWindowFixture window;
    window.dialogs.rowAnswers.push_back({row});
    window.OpenThroughMenu(file);
    QCOMPARE(window.dialogs.rowChoices.size(), 1);
    const auto& choice = window.dialogs.rowChoices.front();
    QCOMPARE(static_cast<int>(choice.rows.size()), records);
    QVERIFY(!choice.several);
    QCOMPARE(window.Tab()->curveLabel->text(), caption);
    QCOMPARE(window.Tab()->heatingRateEdit->text(), rate);
    QVERIFY2(window.dialogs.boxes.isEmpty(), qPrintable(Boxes(window)));
  }

  // Both dialogs that open measured data offer one entry, other than "all
  // files", that lists every file they read, whatever the name's case.
  void openDialogsListMeasuredFiles_data() {
    QTest::addColumn<bool>("heatingRateTab");
    QTest::newRow("解析 > 測定データを開いて解析") << false;
    QTest::newRow("昇温速度法 > ファイルを追加") << true;
  }
  void openDialogsListMeasuredFiles() {
    QFETCH(bool, heatingRateTab);
    AnalysisWindowFixture window;
    window.dialogs.answers.push_back(QString());  // cancelled
    if (heatingRateTab) {
      window.Analysis()->heatingRate->addFileButton->click();
    } else {
      window.menu->analyseFileAction->trigger();
    }
    QCOMPARE(window.dialogs.fileDialogs.size(), 1);
    const QStringList names = {U("seq.bin"), U("SEQ.BINX"), U("a.binx"), U("lexsyg.xsyg"),
                               U("run.xlum"), U("glow.csv"), U("glow.txt")};
    bool listed = false;
    for (const QString& entry : tsc::ui::QtNameFilters(window.dialogs.fileDialogs[0].before.filter)) {
      const QString patterns = entry.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
      if (patterns.split(QLatin1Char(' ')).contains(QStringLiteral("*.*"))) continue;
      listed = listed || std::all_of(names.begin(), names.end(), [&](const QString& name) {
        return QDir::match(patterns, name);
      });
    }
    QVERIFY2(listed, qPrintable(window.dialogs.fileDialogs[0].before.filter));
  }

  // A saved analysis names the record: reopened, it is the same curve
  // without asking again.
  void savedAnalysisKeepsTheRecord() {
    AnalysisWindowFixture window;
    window.dialogs.rowAnswers.push_back({4});
    window.OpenThroughMenu(Instrument("TL_SAR_v07.binx"));
    const QString caption = window.Tab()->curveLabel->text();
    QCOMPARE(caption, U("TL_SAR_v07.binx レコード 5（250 点）"));
    const QByteArray json = window.Tab()->AnalysisJson();
    QVERIFY2(json.contains("\"record\": 5") || json.contains("\"record\":5"), json.constData());

    AnalysisWindowFixture reopened;
    reopened.Tab()->OpenAnalysisJson(json, QStringLiteral("saved.json"));
    QVERIFY(reopened.WaitForRead());
    QVERIFY2(reopened.dialogs.boxes.isEmpty(), qPrintable(Boxes(reopened)));
    QVERIFY(reopened.dialogs.rowChoices.isEmpty());
    QCOMPARE(reopened.Tab()->curveLabel->text(), caption);
    QCOMPARE(reopened.Tab()->AnalysisJson(), json);
  }

  // A sequence of TL, OSL and IRSL records: every record is listed, only
  // the TL ones can be taken, and a row that is none is not taken.
  void onlyTlRecordsCanBeTaken() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    const QString before = window.Tab()->curveLabel->text();
    const int oslRow = 2;  // record 3 of the mixed sequence is an OSL record
    window.dialogs.rowAnswers.push_back({oslRow});
    window.OpenThroughMenu(Instrument("SAR_mixed_v08.binx"));
    QCOMPARE(window.dialogs.rowChoices.size(), 1);
    const auto& choice = window.dialogs.rowChoices.front();
    QCOMPARE(static_cast<int>(choice.rows.size()), 60);
    QCOMPARE(std::count(choice.selectable.begin(), choice.selectable.end(), true), 30);
    QCOMPARE(choice.rows[oslRow][1], QStringLiteral("OSL"));
    QVERIFY(!choice.selectable[oslRow]);
    // An OSL record's RATE is no heating rate: its cell stays empty.
    const int rate = static_cast<int>(choice.columns.indexOf(U("昇温速度 [K/s]")));
    QVERIFY(rate >= 0);
    QCOMPARE(choice.rows[0][rate], QStringLiteral("5"));
    QVERIFY(choice.rows[oslRow][rate].isEmpty());
    QCOMPARE(window.Tab()->curveLabel->text(), before);
  }

  // Cancelled: the curve shown before stays, and nothing is said.
  void cancelKeepsTheCurve() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    const QString before = window.Tab()->curveLabel->text();
    window.OpenThroughMenu(Instrument("TL_SAR_v05.binx"));  // no answer: cancelled
    QCOMPARE(window.dialogs.rowChoices.size(), 1);
    QCOMPARE(window.Tab()->curveLabel->text(), before);
    QVERIFY(window.dialogs.boxes.isEmpty());
  }

  // The lexsyg glow curve starts before the heater moves: its repeated
  // temperatures are merged, and the status says how many.
  void xsygCurveSaysWhatWasMerged() {
    AnalysisWindowFixture window;
    window.dialogs.rowAnswers.push_back({0});
    window.OpenThroughMenu(Instrument("XSYG_file.xsyg"));
    QVERIFY2(window.dialogs.boxes.isEmpty(), qPrintable(Boxes(window)));
    QVERIFY(window.Tab()->curveLabel->text().startsWith(U("XSYG_file.xsyg レコード ")));
    QVERIFY2(window.Tab()->statusLabel->text().contains(U("同じ温度の点")),
             qPrintable(window.Tab()->statusLabel->text()));
  }

  // A broken file is refused with the reader's message, naming the file.
  void brokenFileIsRefused() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Instrument("xlum_invalid.xlum"));
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QVERIFY2(window.dialogs.boxes.front().text.contains(QStringLiteral("xlum_invalid.xlum")),
             qPrintable(Boxes(window)));
    QVERIFY(window.dialogs.rowChoices.isEmpty());
  }

  // Records of one file at several rates go into the heating-rate tab at
  // once, each a row of its own.
  void heatingRateTabTakesSeveralRecords() {
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    window.dialogs.rowAnswers.push_back({0, 1, 2});
    tab->AddFiles({Instrument("TL_SAR_v06.binx")});
    QVERIFY(window.WaitForRead());
    QCOMPARE(window.dialogs.rowChoices.size(), 1);
    QVERIFY(window.dialogs.rowChoices.front().several);
    QCOMPARE(tab->curveTable->rowCount(), 3);
    QCOMPARE(tab->curveTable->item(2, HeatingRateTab::kFile)->text(),
             U("TL_SAR_v06.binx レコード 3"));
  }

  // Records of one file at different rates: the list shows each TL
  // record's rate as the file gives it (RATE, K/s), and the tab takes them.
  void recordListShowsHeatingRates() {
    QFile source(Instrument("TL_SAR_v08.binx"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    constexpr int kRecordBytes = 1507, kRateAt = 15 + 323;  // v8: 507 + 4 · 250; b + 323
    const float rates[] = {2.0f, 5.0f, 10.0f};
    for (int r = 0; r < 3; ++r) {
      std::memcpy(bytes.data() + r * kRecordBytes + kRateAt, &rates[r], sizeof(float));
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("rates.binx"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    out.close();

    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    window.dialogs.rowAnswers.push_back({0, 1, 2});
    tab->AddFiles({path});
    QVERIFY(window.WaitForRead());
    QVERIFY2(window.dialogs.boxes.isEmpty(), qPrintable(Boxes(window)));
    QCOMPARE(window.dialogs.rowChoices.size(), 1);
    const auto& choice = window.dialogs.rowChoices.front();
    const int column = static_cast<int>(choice.columns.indexOf(U("昇温速度 [K/s]")));
    QVERIFY2(column >= 0, qPrintable(choice.columns.join(QLatin1Char(' '))));
    const QStringList shown = {U("2"), U("5"), U("10")};
    const QStringList taken = {U("120"), U("300"), U("600")};  // K/min
    QCOMPARE(tab->curveTable->rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
      QCOMPARE(choice.rows[static_cast<std::size_t>(r)][column], shown[r]);
      QCOMPARE(tab->curveTable->item(r, HeatingRateTab::kRate)->text(), taken[r]);
    }
  }
};

QTEST_MAIN(AnalysisRecordsTest)
#include "analysis_records_test.moc"
