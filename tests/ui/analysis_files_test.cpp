// SPDX-License-Identifier: GPL-3.0-or-later
// Files in and out of the analysis window: saved analyses reopened and
// refused, the results file of both tabs, dropped files, printing and
// pictures.
#include <QCheckBox>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QMimeData>
#include <QUndoStack>
#include <QtTest>
#include <atomic>
#include <cmath>
#include <set>
#include <thread>

#include "analysis/files/curve_file.h"
#include "analysis/fit/fit_curve.h"
#include "analysis_fixture.h"
#include "text/cp932.h"
#include "ui/analysis/heating_rate/heating_rate_tab.h"
#include "ui/analysis/deconvolution/peak_table.h"
#include "ui/plot/plot.h"
#include "ui/plot/tick_watch.h"
#include "analysis/common/value_text.h"

using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::Glocanin;

// Each test drives a real analysis window through the fixture instead of calling the file code
// underneath. A path is queued in `dialogs.answers`, a button is clicked, and the test then reads
// the written file or the window's state; messages the window would have shown collect in
// `dialogs.boxes`. The answer has to be queued before the click that asks for it. Reading is
// waited for with WaitForRead() and fitting with FitAndWait() or the FitDone signal, before
// results are checked. The tests share no state: each builds its own window, and those that write
// files use their own temporary folder.
class AnalysisFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  // Save, open in a fresh window: the same curve, choices and peaks, and a
  // fit with the same numbers; a run's curve travels inside the file.
  void savedAnalysisReopensAndRefitsIdentically_data() {
    QTest::addColumn<bool>("fromRun");
    // True leaves the peak count at 0 and skips the peak search, so the fit starts with no peaks
    // given.
    QTest::addColumn<bool>("placedByFit");  // no peaks placed: the library placed them
    QTest::newRow("file") << false << false;
    QTest::newRow("run") << true << false;
    QTest::newRow("run, peaks placed by the fit") << true << true;
  }

  void savedAnalysisReopensAndRefitsIdentically() {
    QFETCH(bool, fromRun);
    QFETCH(bool, placedByFit);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("analysis.json"));
    std::vector<double> energies;
    {
      // This scope destroys the first window before the second one opens, so only the JSON file
      // and `energies` carry over to the comparison.
      AnalysisWindowFixture window;
      if (fromRun) {
        window.form->N4->trigger();
        window.CalculateFromMenu();
        window.menu->analyseRunAction->trigger();
      } else {
        window.OpenThroughMenu(Glocanin("Refglow003.csv"));
        window.Tab()->heatingRateEdit->setText(QStringLiteral("1"));
        window.Tab()->rateUnitChoice->setCurrentIndex(1);
        // A limit typed by hand, so that the reopened window can be checked for the same text; the
        // run cases leave the range alone.
        window.Tab()->rangeLowEdit->setText(QStringLiteral("330"));
      }
      window.Tab()->orderChoice->setCurrentIndex(0);
      // The count is 0 when the fit places the peaks, otherwise 1 for the run and 3 for the
      // measured file. With 0 the search below is skipped, and automaticPeaks() must then be true
      // after the fit.
      window.Tab()->peakCountSpin->setValue(placedByFit ? 0 : fromRun ? 1 : 3);
      if (!placedByFit) QVERIFY(window.FindPeaksAndWait());
      QVERIFY(window.FitAndWait());
      QCOMPARE(window.Tab()->automaticPeaks(), placedByFit);
      QVERIFY(window.Tab()->CurrentFit());
      // Held in a local so that what CurrentFit() returns outlives the loop over its peaks.
      const auto fitted = window.Tab()->CurrentFit();
      for (const auto& peak : fitted->peaks) energies.push_back(peak.energyEv);
      window.dialogs.answers.push_back(path);
      window.Tab()->saveAnalysisButton->click();
      QVERIFY(window.dialogs.boxes.isEmpty());
    }
    AnalysisWindowFixture again;
    // The spy is connected before the click, so a FitDone sent early is still counted. Nothing
    // below asks for a fit: opening the analysis has to start it by itself.
    QSignalSpy fitted(again.Tab(), &tsc::ui::analysis::DeconvolutionTab::FitDone);
    again.dialogs.answers.push_back(path);
    again.Tab()->openAnalysisButton->click();
    // QVERIFY2 may evaluate its description on a pass too, when `boxes` is empty, so the index 0
    // is guarded.
    QVERIFY2(again.dialogs.boxes.isEmpty(),
             qPrintable(again.dialogs.boxes.isEmpty() ? QString() : again.dialogs.boxes[0].text));
    QTRY_COMPARE_WITH_TIMEOUT(fitted.count(), 1, 60000);
    QVERIFY(again.Tab()->CurrentFit());
    QCOMPARE(again.Tab()->orderChoice->currentIndex(), 0);
    if (!fromRun) QCOMPARE(again.Tab()->rangeLowEdit->text(), QStringLiteral("330"));
    std::vector<double> reopened;
    const auto refitted = again.Tab()->CurrentFit();
    for (const auto& peak : refitted->peaks) reopened.push_back(peak.energyEv);
    // Comparing std::vector uses plain ==, without the tolerance QCOMPARE gives single doubles.
    // The energies must match to the last bit and in the same order, so a digit lost in saving
    // that shifts the refit fails here.
    QCOMPARE(reopened, energies);
    QCOMPARE(again.Tab()->automaticPeaks(), placedByFit);
    // Not an analysis: a message, the window as it was.
    const QString other = dir.filePath(QStringLiteral("other.json"));
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Well-formed JSON with a foreign format value, so parsing alone does not give a reason to
    // refuse it.
    file.write("{\"format\": \"something else\"}");
    // Closing flushes the buffered bytes to disk before the window reads the file.
    file.close();
    again.dialogs.answers.push_back(other);
    again.Tab()->openAnalysisButton->click();
    QVERIFY(again.WaitForRead());
    QCOMPARE(again.dialogs.boxes.size(), 1);
    // The fit from the first file must survive the refused one.
    QVERIFY(again.Tab()->CurrentFit());
  }

  // A saved analysis whose curve travels inside it is checked like a curve
  // file: a bad one gives the message and leaves the window as it was.
  void savedAnalysisWithABadCurveIsRefused_data() {
    // The columns hold JSON text rather than numbers, so a row can spell a value that no double
    // can hold.
    QTest::addColumn<QByteArray>("temperatures");
    QTest::addColumn<QByteArray>("signal");
    // Four temperatures and four signals: the lengths agree, so only the number of points is
    // wrong.
    QTest::newRow("too few points") << QByteArray("[300, 301, 302, 303]")
                                    << QByteArray("[1, 2, 3, 2]");
    // Five of each, but 301 follows 302.
    QTest::newRow("not ascending") << QByteArray("[300, 302, 301, 303, 304]")
                                   << QByteArray("[1, 2, 3, 2, 1]");
    QTest::newRow("signal short") << QByteArray("[300, 301, 302, 303, 304]")
                                  << QByteArray("[1, 2, 3, 2]");
    // 1e999 is beyond the largest double, about 1.8e308, so it cannot be read as a finite number.
    QTest::newRow("infinite temperature") << QByteArray("[300, 301, 302, 303, 1e999]")
                                          << QByteArray("[1, 2, 3, 2, 1]");
    QTest::newRow("infinite signal") << QByteArray("[300, 301, 302, 303, 304]")
                                     << QByteArray("[1, 2, -1e999, 2, 1]");
  }

  void savedAnalysisWithABadCurveIsRefused() {
    QFETCH(QByteArray, temperatures);
    QFETCH(QByteArray, signal);
    AnalysisWindowFixture window;
    // A good curve is loaded first, so there is something the refused file could have replaced.
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    const QByteArray json = "{\"format\": \"tsc-analysis\", \"version\": 1, \"curve\": "
                            "{\"name\": \"run\", \"temperaturesK\": " + temperatures +
                            ", \"signal\": " + signal + "}}";
    // The bytes go in directly, without a dialog; the second argument is the name the message has
    // to mention.
    window.Tab()->OpenAnalysisJson(json, QStringLiteral("bad.json"));
    QVERIFY(window.WaitForRead());
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QVERIFY2(window.dialogs.boxes[0].text.contains(QStringLiteral("bad.json")),
             qPrintable(window.dialogs.boxes[0].text));
    QVERIFY(window.Tab()->curveLabel->text().contains(QStringLiteral("Refglow001.csv")));
  }

  // One results file: header with file, rate, order and FOM; a row per peak
  // with every digit. The heating-rate tab writes the same kind of file.
  void resultsFileFromBothTabs() {
    QTemporaryDir dir;
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.Tab()->orderChoice->setCurrentIndex(0);
    window.Tab()->heatingRateEdit->setText(QStringLiteral("1"));
    window.Tab()->rateUnitChoice->setCurrentIndex(1);
    window.Tab()->AddPeak(490);
    QVERIFY(window.FitAndWait());
    const QString path = dir.filePath(QStringLiteral("results.csv"));
    window.dialogs.answers.push_back(path);
    window.Tab()->saveResultsButton->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The results file is in CP932, so it is decoded before its text is searched.
    const QString text = QString::fromStdString(tsc::text::Cp932ToUtf8(file.readAll().toStdString()));
    QVERIFY(text.contains(QStringLiteral("Refglow001.csv")));
    QVERIFY(text.contains(QStringLiteral("% FOM")));
    QVERIFY(text.contains(QStringLiteral("\r\n")));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Empty parts are skipped, so the piece after the final line break does not count and the last
    // line is the row of the only peak.
    const QStringList row = lines.last().split(QLatin1Char(','));
    QCOMPARE(row[0], QStringLiteral("1"));
    // QCOMPARE on doubles allows a relative difference of about 1e-12, so an energy or a frequency
    // written with only a few digits would fail.
    QCOMPARE(row[5].toDouble(), window.Tab()->CurrentFit()->peaks[0].energyEv);
    QCOMPARE(row[7].toDouble(), *window.Tab()->CurrentFit()->peaks[0].frequencyPerS);

    auto* rate = window.Analysis()->heatingRate;
    for (const char* name : {"Refglow001.csv", "Refglow003.csv"}) {
      auto curve = tsc::analysis::ReadCurveFile(QFile::encodeName(Glocanin(name)).toStdString());
      rate->AddCurve(curve, QString::fromLatin1(name));
    }
    // A separator must stand right before the last three digits: 489.123 passes, 489.12 and
    // 489.1234 do not. Point and comma are both accepted, as the locale may choose either.
    QVERIFY(rate->curveTable->item(0, tsc::ui::analysis::HeatingRateTab::kTm)
                ->text()
                .contains(QRegularExpression(QStringLiteral("[.,]\\d{3}$"))));
    const QString ratePath = dir.filePath(QStringLiteral("rate.csv"));
    window.dialogs.answers.push_back(ratePath);
    rate->saveResultsButton->click();
    QFile rateFile(ratePath);
    QVERIFY(rateFile.open(QIODevice::ReadOnly));
    const QString rateText =
        QString::fromStdString(tsc::text::Cp932ToUtf8(rateFile.readAll().toStdString()));
    // The comma after the name shows that it ends its cell in the table.
    QVERIFY2(rateText.contains(QStringLiteral("Refglow003.csv,")), qPrintable(rateText));
  }

  // Files dropped on the window: one curve into the deconvolution tab, and
  // several at once into the heating-rate tab.
  void droppedFilesOpen() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    // Plays a drag over the middle of the window: first the enter event, which the window must
    // accept, then the drop. sendEvent() delivers at once, so `data` can live on the stack
    // although both events only point to it.
    const auto drop = [&](const QStringList& paths) {
      QMimeData data;
      QList<QUrl> urls;
      for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
      data.setUrls(urls);
      const QPointF at(window.Analysis()->width() / 2.0, window.Analysis()->height() / 2.0);
      QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
      QCoreApplication::sendEvent(window.Analysis(), &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
      QCoreApplication::sendEvent(window.Analysis(), &dropped);
    };
    drop({Glocanin("Refglow004.csv")});
    QVERIFY(window.WaitForRead());
    // The label named Refglow001.csv before, so the new name shows that the drop replaced the
    // curve.
    QVERIFY(window.Tab()->curveLabel->text().contains(QStringLiteral("Refglow004.csv")));
    window.Analysis()->tabs->setCurrentWidget(window.Analysis()->heatingRate);
    drop({Glocanin("Refglow005.csv"), Glocanin("Refglow006.csv"), Glocanin("Refglow007.csv")});
    QVERIFY(window.WaitForRead());
    // One row for each of the three files dropped together.
    QCOMPARE(window.Analysis()->heatingRate->curveTable->rowCount(), 3);
    QVERIFY(window.dialogs.boxes.isEmpty());
  }

  // Print to a PDF file: one page with the chart and the results.
  void printsToPdf() {
    QTemporaryDir dir;
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.Tab()->AddPeak(490);
    QVERIFY(window.FitAndWait());
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    window.dialogs.answers.push_back(path);
    window.Tab()->printButton->click();
    QVERIFY(window.dialogs.boxes.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // In a PDF the page tree's /Count entry gives the number of pages.
    QVERIFY(bytes.contains("/Count 1"));
  }

  // The SVG names a generic family after its own, so other renderers find
  // Japanese glyphs; the PNG has the chosen size and its title.
  void picturesRenderElsewhere() {
    QTemporaryDir dir;
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window.Analysis()));
    const QString svgPath = dir.filePath(QStringLiteral("chart.svg"));
    window.dialogs.answers.push_back(svgPath);
    window.Tab()->exportSvgButton->click();
    QFile svg(svgPath);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(svg.readAll());
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    int families = 0;
    // it.next() moves the iterator on, so it is called exactly once per round; captured(1) is the
    // attribute's value without its quotes.
    for (auto it = family.globalMatch(text); it.hasNext(); ++families)
      QVERIFY(it.next().captured(1).endsWith(QStringLiteral("sans-serif")));
    // Without a single match the loop above would pass having checked nothing.
    QVERIFY(families > 0);
    QVERIFY(text.contains(QStringLiteral("Refglow001.csv")));
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    // The second renderer is optional: where rsvg-convert is not installed, this part is skipped
    // and the test goes on.
    if (!rsvg.isEmpty()) {
      QProcess convert;
      convert.start(rsvg, {QStringLiteral("-o"), dir.filePath(QStringLiteral("r.png")), svgPath});
      QVERIFY(convert.waitForFinished(60000));
      QCOMPARE(convert.exitCode(), 0);
      QVERIFY(!QImage(dir.filePath(QStringLiteral("r.png"))).isNull());
    }
    const QString pngPath = dir.filePath(QStringLiteral("chart.png"));
    window.Tab()->pngWidthSpin->setValue(1200);
    window.Tab()->pngHeightSpin->setValue(900);
    window.dialogs.answers.push_back(pngPath);
    window.Tab()->exportPngButton->click();
    const QImage png(pngPath);
    // A picture that failed to load has size 0x0 and stops here, before its pixels are read.
    QCOMPARE(png.size(), QSize(1200, 900));
    // The title line: dark pixels in the top band, well right of the start
    // where a clipped title would have ended.
    int dark = 0;
    // Each pixel darker than mid grey in the top 40 rows adds one; a blank band would leave the
    // count at zero.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < png.width(); ++x) dark += qGray(png.pixel(x, y)) < 128;
    QVERIFY(dark > 20);
  }
};

// Supplies main(), which runs the private slots as tests. Q_OBJECT sits in a .cpp file, so the moc
// output is included below it.
QTEST_MAIN(AnalysisFilesTest)
#include "analysis_files_test.moc"
