// SPDX-License-Identifier: GPL-3.0-or-later
// Reports a user hands on: the PDF report on as many readable pages as it
// needs, its table rounded as the window shows it; the results file with R2
// (code page 932 has no ²), χ², AIC, BIC, the status's doubts and every
// warning; the charge, Nt and Monte Carlo intervals in the peak table and
// the results file.
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QSpinBox>
#include <QUndoStack>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "analysis_fixture.h"
#include "analysis_model_curves.h"
#include "text/analysis_ui_texts.h"
#include "text/cp932.h"
#include "ui/analysis/chart_export.h"
#include "ui/analysis/curve_plot.h"
#include "ui/plot/plot.h"
#include "ui/analysis/deconvolution/peak_table.h"

using tsc::ui::analysis::PeakTable;
using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::CurveAt;

namespace fit = tsc::analysis::fit;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A fit in no time: a peak at each start with errors of every size, the
// second lost in its error, and a warning.
fit::FitResult NoisyFit(const fit::FitDescription& description) {
  fit::FitResult result;
  result.status = fit::FitStatus::kConverged;
  result.message = "収束しました";
  result.fomPercent = 3.21;
  result.r2 = 0.998765432109876;
  result.reducedChi2 = 1.234567890123e-4;
  result.aic = -1514.789;
  result.bic = -1496.15;
  result.pointCount = 165;
  result.parameterCount = 6;
  result.warnings = {"ピーク 2（400 K）の 次数 b が上下限に達しました"};
  result.curves.temperaturesK = description.temperaturesK;
  result.curves.data = description.intensities;
  result.curves.fit = description.intensities;
  result.curves.residual.assign(description.temperaturesK.size(), 0.0);
  result.curves.background.assign(description.temperaturesK.size(), 0.0);
  for (std::size_t i = 0; i < description.startPeakTemperaturesK.size(); ++i) {
    fit::PeakFit peak;
    peak.tmK = description.startPeakTemperaturesK[i] + 0.123456789012345;
    peak.tmSigmaK = 0.0312345678901;
    peak.im = 0.987654321098765;
    peak.imSigma = 0.00123456789;
    peak.energyEv = i == 1 ? 0.48761234567 : 1.18234567890123;
    peak.energySigmaEv = i == 1 ? 99.0 : 0.00123456789;
    peak.share = 1.0 / static_cast<double>(description.startPeakTemperaturesK.size());
    if (i == 1) peak.atBound = {"次数 b"};
    result.peaks.push_back(peak);
    result.curves.peaks.push_back(description.intensities);
  }
  return result;
}

}  // namespace

class AnalysisReportTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  // A few peaks fit on one page; fifteen take the table on to a second.
  void reportTakesThePagesItNeeds_data() {
    QTest::addColumn<int>("peaks");
    QTest::addColumn<int>("pages");
    QTest::newRow("two peaks") << 2 << 1;
    QTest::newRow("fifteen peaks") << 15 << 2;
  }
  void reportTakesThePagesItNeeds() {
    QFETCH(int, peaks);
    QFETCH(int, pages);
    QTemporaryDir dir;
    AnalysisWindowFixture window;
    window.Tab()->UseFitFunction(NoisyFit);
    const auto curve = CurveAt(1.0, true);
    window.Analysis()->ShowCurve(curve, QStringLiteral("curve"));
    for (int i = 0; i < peaks; ++i)
      window.Tab()->AddPeak(curve.temperaturesK.front() + 5.0 * (i + 1));
    QVERIFY(window.FitAndWait());
    // A few peaks are named in the legend the pictures show, beside the
    // data and the fit; many only in the table.
    if (peaks <= 5)
      QTRY_COMPARE(window.Tab()->plot->main()->LegendEntries(), 2 + peaks);
    else
      QTRY_VERIFY(window.Tab()->plot->main()->LegendEntries() <= 3);
    const tsc::ui::analysis::Report report = window.Tab()->BuildReport();
    // The table as shown: rounded, never the 17 digits of the doubles.
    QCOMPARE(static_cast<int>(report.table.rows.size()), peaks);
    const QRegularExpression rawDigits(QStringLiteral("\\d{9,}"));
    for (int r = 0; r < peaks; ++r) {
      const QStringList& row = report.table.rows[static_cast<std::size_t>(r)];
      QCOMPARE(row.at(1 + PeakTable::kEnergy),
               window.Tab()->peakTable->item(r, PeakTable::kEnergy)->text());
      for (const QString& cell : row) QVERIFY2(!rawDigits.match(cell).hasMatch(), qPrintable(cell));
    }
    QVERIFY(report.table.rows[1].at(1 + PeakTable::kEnergy).contains(U("（不定）")));
    const QString results = report.results.join(QLatin1Char('\n'));
    for (const char* part : {"要注意", "FOM = ", "R² = ", "換算χ² = ", "AIC = ", "BIC = ", "注意: "})
      QVERIFY2(results.contains(U(part)), qPrintable(results));
    QVERIFY(report.heading.join(QLatin1Char('\n')).contains(QStringLiteral("curve")));

    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    const auto written = tsc::ui::analysis::SaveReportPdf(report, path);
    QVERIFY(written);
    QCOMPARE(written->pages, pages);
    QVERIFY2(written->smallestTextPt >= 7.0, qPrintable(QString::number(written->smallestTextPt)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QVERIFY(bytes.contains("/Count " + QByteArray::number(pages)));
  }

  // Monte Carlo replicas after the fit: the 95 % intervals in the results
  // (and so in the report), around the fitted values; undo and redo keep
  // them with their fit.
  void monteCarloIntervalsFollowTheFit() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(tsc::ui::testing::Glocanin("Refglow001.csv"));
    window.Tab()->orderChoice->setCurrentIndex(0);
    window.Tab()->heatingRateEdit->setText(QStringLiteral("1"));
    window.Tab()->monteCarloSpin->setValue(20);
    window.Tab()->AddPeak(490);
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    const double energy = window.Tab()->CurrentFit()->peaks.at(0).energyEv;
    const QString panel = window.Tab()->resultPanel->toPlainText();
    QVERIFY2(panel.contains(U("モンテカルロ 95 % 区間")), qPrintable(panel));
    const QRegularExpression e(QStringLiteral("E ([0-9.]+) \\[([0-9.]+), ([0-9.]+)\\] eV"));
    const auto match = e.match(panel);
    QVERIFY2(match.hasMatch(), qPrintable(panel));
    QVERIFY(match.captured(2).toDouble() <= energy + 1e-3 && energy - 1e-3 <= match.captured(3).toDouble());
    QVERIFY(window.Tab()->BuildReport().results.join(QLatin1Char('\n')).contains(U("モンテカルロ")));
    window.Tab()->peakHistory->undo();
    QVERIFY(!window.Tab()->resultPanel->toPlainText().contains(U("モンテカルロ")));
    window.Tab()->peakHistory->redo();
    QVERIFY(window.Tab()->resultPanel->toPlainText().contains(U("モンテカルロ 95 % 区間")));
  }

  // The calculator's run (a current) with an electrode area and Monte Carlo
  // replicas: the peak table and the results file carry the charge, Nt and
  // the 95 % intervals the library computed; the charge follows the rate
  // in the field; a fit without them leaves the cells empty.
  void chargeAndIntervalsInTableAndFile() {
    QTemporaryDir dir;
    AnalysisWindowFixture window;
    window.form->N4->trigger();
    window.CalculateFromMenu();
    window.menu->analyseRunAction->trigger();
    window.Tab()->orderChoice->setCurrentIndex(0);
    window.Tab()->peakCountSpin->setValue(1);
    window.Tab()->areaEdit->setText(QStringLiteral("100"));
    window.Tab()->monteCarloSpin->setValue(20);
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    const auto intervals = window.Tab()->CurrentMonteCarlo();
    QVERIFY(intervals && intervals->peaks.size() == 1);
    const fit::PeakFit peak = window.Tab()->CurrentFit()->peaks.at(0);
    QVERIFY(peak.chargeC && peak.trapDensityPerCm2);
    const PeakTable* table = window.Tab()->peakTable;
    const auto cell = [table](int column) { return table->item(0, column)->text(); };
    const auto near = [](double shown, double computed) {
      return std::abs(shown / computed - 1) < 1e-3;  // four digits shown
    };
    QVERIFY2(near(cell(PeakTable::kCharge).toDouble(), *peak.chargeC), qPrintable(cell(PeakTable::kCharge)));
    QVERIFY(near(cell(PeakTable::kTrapDensity).toDouble(), *peak.trapDensityPerCm2));
    const QRegularExpression interval(QStringLiteral("^\\[(\\S+), (\\S+)\\]$"));
    const fit::PeakMonteCarlo& mc = intervals->peaks[0];
    QVERIFY(mc.energyEv && mc.tmK);
    for (int column : {PeakTable::kCharge, PeakTable::kTrapDensity, PeakTable::kTmInterval,
                       PeakTable::kEnergyInterval})
      QVERIFY(!table->isColumnHidden(column));
    for (const auto& [column, computed, fitted] :
         {std::tuple{PeakTable::kEnergyInterval, *mc.energyEv, peak.energyEv},
          std::tuple{PeakTable::kTmInterval, *mc.tmK, peak.tmK}}) {
      const auto match = interval.match(cell(column));
      QVERIFY2(match.hasMatch(), qPrintable(cell(column)));
      QVERIFY(near(match.captured(1).toDouble(), computed.low));
      QVERIFY(near(match.captured(2).toDouble(), computed.high));
      QVERIFY(computed.low <= fitted && fitted <= computed.high);
    }
    // The report's table has them too.
    const auto report = window.Tab()->BuildReport().table;
    QVERIFY(report.header.contains(U(tsc::text::kColumnCharge)));
    QVERIFY(report.header.contains(U(tsc::text::kColumnEnergyInterval)));
    QCOMPARE(report.rows.at(0).at(report.header.indexOf(U(tsc::text::kColumnEnergyInterval))),
             cell(PeakTable::kEnergyInterval));
    // The charge for the rate in the field, as the panel's.
    const double rate = window.Tab()->heatingRateEdit->text().toDouble();
    window.Tab()->heatingRateEdit->setText(QString::number(2 * rate));
    QVERIFY(near(cell(PeakTable::kCharge).toDouble(), *peak.chargeC / 2));
    window.Tab()->heatingRateEdit->setText(QString::number(rate));

    const auto saved = [&](const char* name) {
      const QString path = dir.filePath(QString::fromLatin1(name));
      window.dialogs.answers.push_back(path);
      window.Tab()->saveResultsButton->click();
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) return std::pair<QStringList, QStringList>{};
      QStringList rows;
      for (const QString& line : QString::fromStdString(tsc::text::Cp932ToUtf8(file.readAll().toStdString()))
                                     .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1Char('%'))) rows << line;
      if (rows.size() < 2) return std::pair<QStringList, QStringList>{};
      return std::pair{rows[0].split(QLatin1Char(',')), rows[1].split(QLatin1Char(','))};
    };
    const auto [header, row] = saved("with.csv");
    QVERIFY(window.dialogs.boxes.isEmpty());
    QCOMPARE(row.size(), header.size());
    const auto value = [&](const char* name) {
      const auto at = header.indexOf(QString::fromLatin1(name));
      return at < 0 ? QStringLiteral("missing") : row[at];
    };
    // Every digit: the very numbers the library gave.
    QCOMPARE(value("charge_C").toDouble(), *peak.chargeC);
    QCOMPARE(value("Nt_per_cm2").toDouble(), *peak.trapDensityPerCm2);
    QCOMPARE(value("E_low_eV").toDouble(), mc.energyEv->low);
    QCOMPARE(value("E_high_eV").toDouble(), mc.energyEv->high);
    QCOMPARE(value("Tm_low_K").toDouble(), mc.tmK->low);
    QCOMPARE(value("Tm_high_K").toDouble(), mc.tmK->high);
    if (mc.frequencyPerS) {
      QCOMPARE(value("s_low_per_s").toDouble(), mc.frequencyPerS->low);
      QVERIFY(mc.frequencyPerS->low <= *peak.frequencyPerS &&
              *peak.frequencyPerS <= mc.frequencyPerS->high);
    }

    // No area, no replicas: dashes in the table, empty cells in the file.
    window.Tab()->areaEdit->clear();
    window.Tab()->monteCarloSpin->setValue(0);
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    for (int column : {PeakTable::kCharge, PeakTable::kTrapDensity, PeakTable::kTmInterval,
                       PeakTable::kEnergyInterval}) {
      QCOMPARE(cell(column), QStringLiteral("-"));
      QVERIFY(table->isColumnHidden(column));
    }
    QVERIFY(!window.Tab()->BuildReport().table.header.contains(U(tsc::text::kColumnCharge)));
    const auto [plainHeader, plainRow] = saved("without.csv");
    QCOMPARE(plainRow.size(), plainHeader.size());
    for (const char* name : {"charge_C", "Nt_per_cm2", "E_low_eV", "s_high_per_s"}) {
      const auto at = plainHeader.indexOf(QString::fromLatin1(name));
      QVERIFY(at >= 0);
      QVERIFY2(plainRow[at].isEmpty(), name);
    }
  }

  // The results file says what the window says, in code page 932.
  void resultsFileHasTheFiguresAndWarnings() {
    QTemporaryDir dir;
    AnalysisWindowFixture window;
    window.Tab()->UseFitFunction(NoisyFit);
    const auto curve = CurveAt(1.0, true);
    window.Analysis()->ShowCurve(curve, QStringLiteral("curve"));
    window.Tab()->AddPeak(curve.temperaturesK.front() + 10);
    window.Tab()->AddPeak(curve.temperaturesK.front() + 20);
    QVERIFY(window.FitAndWait());
    const QString path = dir.filePath(QStringLiteral("results.csv"));
    window.dialogs.answers.push_back(path);
    window.Tab()->saveResultsButton->click();
    QVERIFY(window.dialogs.boxes.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Every character had its code: nothing became a question mark.
    QVERIFY2(!bytes.contains('?'), bytes.constData());
    const QString text = QString::fromStdString(tsc::text::Cp932ToUtf8(bytes.toStdString()));
    for (const char* line : {"% R2: 0.998765432109876", "% chi2_reduced: 0.0001234567890123",
                             "% AIC: -1514.789", "% BIC: -1496.15", "% n / p: 165 / 6",
                             "% 注意: ピーク 2（400 K）の 次数 b が上下限に達しました"})
      QVERIFY2(text.contains(U(line)), qPrintable(text));
    QVERIFY2(text.contains(U("要注意")), qPrintable(text));
  }
};

QTEST_MAIN(AnalysisReportTest)
#include "analysis_report_test.moc"
