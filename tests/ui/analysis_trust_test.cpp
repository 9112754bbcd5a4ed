// SPDX-License-Identifier: GPL-3.0-or-later
// What the analysis window shows can be believed: a global fit takes the
// peak count asked for (or chooses it) and says when a converged fit is
// poor; F5 without markers fills the results; the initial rise takes the
// selected fitted peak; an undetermined value is shown and marked, never
// as 0; °C files are read as °C; the rate's unit goes with its value; a
// stale global result goes; a calculator's curve gets its constants.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>
#include <cmath>
#include <atomic>
#include <random>
#include <thread>

#include "analysis/fit/peak_shape.h"
#include "analysis_fixture.h"
#include "analysis_model_curves.h"
#include "text/analysis_window_texts.h"
#include "text/cp932.h"
#include "text/global_fit_ui_texts.h"
#include "ui/analysis/curve_plot.h"
#include "ui/analysis/deconvolution/peak_table.h"
#include "ui/analysis/heating_rate/global_fit_panel.h"
#include "ui/analysis/heating_rate/heating_rate_tab.h"

using tsc::ui::analysis::GlobalFitPanel;
using tsc::ui::analysis::HeatingRateTab;
using tsc::ui::analysis::PeakTable;
using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::CurveAt;
using tsc::ui::testing::Glocanin;
using tsc::ui::testing::kBoltzmannEvPerK;

namespace fit = tsc::analysis::fit;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Tm of a first-order trap (s = 1e12 1/s) at a rate, by bisection.
double TmOf(double energyEv, double betaKPerS) {
  double low = 150, high = 900;
  for (int i = 0; i < 200; ++i) {
    const double t = 0.5 * (low + high);
    const double lhs = betaKPerS * energyEv / (kBoltzmannEvPerK * t * t);
    const double rhs = 1e12 * std::exp(-energyEv / (kBoltzmannEvPerK * t));
    (rhs > lhs ? high : low) = t;
  }
  return 0.5 * (low + high);
}

// Two first-order traps, 1.0 and 1.2 eV, equal heights, noise of the top
// (1 % unless given) (seeded: the same curve on every run), 1 K apart; rate in the header.
tsc::analysis::MeasuredCurve TwoTrapCurve(double betaKPerS, unsigned seed, double noiseOfTop = 0.01) {
  tsc::analysis::MeasuredCurve curve;
  const double tm1 = TmOf(1.0, betaKPerS), tm2 = TmOf(1.2, betaKPerS);
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, noiseOfTop);
  for (double t = std::floor(tm1) - 50; t <= tm2 + 40; t += 1.0) {
    curve.temperaturesK.push_back(t);
    curve.signal.push_back(
        fit::PeakIntensity(t, tm1, 1.0, 1.0, 1.0, kBoltzmannEvPerK) +
        fit::PeakIntensity(t, tm2, 1.0, 1.2, 1.0, kBoltzmannEvPerK) + noise(random));
  }
  curve.heatingRateKPerMin = betaKPerS * 60;
  return curve;
}

// The numbers after each "E = " in the text, in order.
std::vector<double> Energies(const QString& text) {
  std::vector<double> energies;
  for (qsizetype at = text.indexOf(QStringLiteral("E = ")); at >= 0;
       at = text.indexOf(QStringLiteral("E = "), at + 1))
    energies.push_back(text.mid(at + 4).section(QLatin1Char(' '), 0, 0).toDouble());
  return energies;
}

// A fit in no time whose one peak's E is lost in its error.
fit::FitResult UndeterminedFit(const fit::FitDescription& description) {
  fit::FitResult result;
  result.status = fit::FitStatus::kConverged;
  result.message = "収束しました";
  result.order = fit::PeakOrder::kGaussianDepths;
  result.fomPercent = 1.0;
  result.curves.temperaturesK = description.temperaturesK;
  result.curves.data = description.intensities;
  result.curves.fit = description.intensities;
  result.curves.residual.assign(description.temperaturesK.size(), 0.0);
  result.curves.background.assign(description.temperaturesK.size(), 0.0);
  for (std::size_t i = 0; i < description.startPeakTemperaturesK.size(); ++i) {
    fit::PeakFit peak;
    peak.tmK = description.startPeakTemperaturesK[i];
    peak.tmSigmaK = 0.5;
    peak.im = 1;
    peak.imSigma = 0.01;
    peak.energyEv = i == 1 ? 0.4876 : 1.0;
    peak.energySigmaEv = i == 1 ? 99.0 : 0.01;
    peak.modelParameter = i == 1 ? 0.068 : 0.02;
    peak.modelParameterSigma = i == 1 ? 18.0 : 0.001;
    peak.share = 0.5;
    result.peaks.push_back(peak);
    result.curves.peaks.push_back(description.intensities);
  }
  return result;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class AnalysisTrustTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  // Four two-trap curves: two peaks give both traps; one peak converges
  // and says it is poor; 自動 chooses two.
  void globalFitTakesThePeakCount_data() {
    QTest::addColumn<int>("peaks");
    QTest::newRow("one peak: converged, but poor") << 1;
    QTest::newRow("two peaks") << 2;
    QTest::newRow("automatic") << 0;
  }
  void globalFitTakesThePeakCount() {
    QFETCH(int, peaks);
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    unsigned seed = 1;
    for (double beta : {0.5, 1.0, 2.0, 4.0}) tab->AddCurve(TwoTrapCurve(beta, seed++), QString());
    GlobalFitPanel* panel = tab->globalFit;
    panel->orderBox->setCurrentIndex(0);  // first order
    panel->peakCountSpin->setValue(peaks);
    QSignalSpy finished(panel, &GlobalFitPanel::Finished);
    panel->fitButton->click();
    QVERIFY(panel->running());
    QVERIFY(panel->busyBar->isVisibleTo(panel));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 240000);
    const QString result = panel->resultText->toPlainText();
    const std::vector<double> energies = Energies(result);
    if (peaks == 1) {
      QCOMPARE(energies.size(), std::size_t{1});
      QVERIFY2(result.contains(U("要注意")) && result.contains(U("FOM")), qPrintable(result));
      return;
    }
    QCOMPARE(energies.size(), std::size_t{2});
    QVERIFY2(std::abs(energies[0] - 1.0) < 0.02 && std::abs(energies[1] - 1.2) < 0.02,
             qPrintable(result));
    QVERIFY2(!result.contains(U("要注意")), qPrintable(result));
    if (peaks == 0) QVERIFY2(result.contains(U("BIC")), qPrintable(result));
    QVERIFY(panel->lastResult());
    // The results file carries the global fit with its peaks.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rate.csv"));
    window.dialogs.answers.push_back(path);
    tab->saveResultsButton->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromStdString(tsc::text::Cp932ToUtf8(file.readAll().toStdString()));
    for (const char* part : {"% 全体フィット: 収束しました", "% 全体フィット ピーク 1: E = ",
                             "% 全体フィット ピーク 2: E = ", "% beta 0.5 K/s: Tm_K = "})
      QVERIFY2(saved.contains(U(part)), qPrintable(saved));
  }

  // Esc cancels a running global fit (here one that runs until told to stop).
  void escapeCancelsTheGlobalFit() {
    AnalysisWindowFixture window;
    window.Analysis()->show();
    window.Analysis()->tabs->setCurrentWidget(window.Analysis()->heatingRate);
    QVERIFY(QTest::qWaitForWindowActive(window.Analysis()));
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    for (double beta : {0.5, 1.0, 2.0}) tab->AddCurve(TwoTrapCurve(beta, 7), QString());
    std::atomic<bool> entered = false;
    tab->globalFit->UseFitFunction([&entered](const fit::GlobalFitDescription& description, int) {
      entered = true;
      while (!description.cancelRequested->load()) std::this_thread::yield();
      return fit::GlobalCountChoice{};
    });
    tab->globalFit->peakCountSpin->setValue(0);
    tab->globalFit->fitButton->click();
    QVERIFY(tab->globalFit->running());
    QVERIFY(tab->globalFit->cancelButton->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(entered, 60000);
    QTest::keyClick(window.Analysis(), Qt::Key_Escape);
    // The button's key clicks it as a mouse would, after its press shows.
    QTRY_VERIFY_WITH_TIMEOUT(!tab->globalFit->running(), 60000);
    QCOMPARE(tab->globalFit->resultText->toPlainText(), U(tsc::text::kGlobalFitCancelled));
    QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 60000);
  }

  // Files removed and others added: the result of the old list goes.
  void aStaleGlobalResultIsCleared() {
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    for (double beta : {0.5, 1.0}) tab->AddCurve(CurveAt(beta, true), QString());
    GlobalFitPanel* panel = tab->globalFit;
    QSignalSpy finished(panel, &GlobalFitPanel::Finished);
    panel->fitButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    QVERIFY(panel->lastResult());
    QVERIFY(Energies(panel->resultText->toPlainText()).size() == 1);
    tab->curveTable->selectRow(0);
    tab->removeFileButton->click();
    tab->AddCurve(CurveAt(4.0, true), QString());
    QVERIFY(!panel->lastResult());
    QCOMPARE(panel->resultText->toPlainText(), U(tsc::text::kGlobalFitStale));
  }

  // F5 with no markers: the results panel has the figures at once.
  void resultsFollowAFitWithoutMarkers() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.Tab()->orderChoice->setCurrentIndex(0);
    window.Tab()->peakCountSpin->setValue(1);
    QVERIFY(window.Tab()->startPeaks().empty());
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    const QString panel = window.Tab()->resultPanel->toPlainText();
    for (const char* figure : {"FOM = ", "R² = ", "換算χ² = ", "AIC = ", "BIC = "})
      QVERIFY2(panel.contains(U(figure)), qPrintable(panel));
    // Undo takes the fit and its markers back; redo brings both.
    window.Tab()->peakHistory->undo();
    QVERIFY(!window.Tab()->CurrentFit());
    QVERIFY(window.Tab()->startPeaks().empty());
    window.Tab()->peakHistory->redo();
    QVERIFY(window.Tab()->CurrentFit());
    QCOMPARE(window.Tab()->startPeaks().size(), std::size_t{1});
    QVERIFY(window.Tab()->resultPanel->toPlainText().contains(QStringLiteral("FOM = ")));
  }

  // Two traps fitted; the second selected: its own E, not the first rise's.
  void initialRiseTakesTheSelectedPeak() {
    AnalysisWindowFixture window;
    // Little noise: the rise of each peak is its low tail, a few per cent of its top.
    tsc::analysis::MeasuredCurve curve = TwoTrapCurve(1.0, 3, 0.001);
    window.Analysis()->ShowCurve(curve, QStringLiteral("two"));
    window.Tab()->orderChoice->setCurrentIndex(0);
    window.Tab()->AddPeak(TmOf(1.0, 1.0));
    window.Tab()->AddPeak(TmOf(1.2, 1.0));
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    for (int row : {0, 1}) {
      window.Tab()->peakTable->selectRow(row);
      window.Tab()->initialRiseButton->click();
      const QString panel = window.Tab()->resultPanel->toPlainText();
      const QString heading = U("初期上昇法（ピーク %1）").arg(row + 1);
      QVERIFY2(panel.contains(heading), qPrintable(panel));
      const std::vector<double> e = Energies(panel.mid(panel.indexOf(heading)));
      QVERIFY(!e.empty());
      QVERIFY2(std::abs(e.front() - (row == 0 ? 1.0 : 1.2)) < 0.05, qPrintable(panel));
    }
    // None selected: every fitted peak, in order.
    window.Tab()->peakTable->clearSelection();
    window.Tab()->initialRiseButton->click();
    const QString all = window.Tab()->resultPanel->toPlainText();
    QVERIFY2(all.contains(U("初期上昇法（ピーク 1）")) && all.contains(U("初期上昇法（ピーク 2）")) &&
                 all.indexOf(U("（ピーク 1）")) < all.indexOf(U("（ピーク 2）")),
             qPrintable(all));
  }

  // A value lost in its error is shown with its own digits and marked.
  void undeterminedValueIsShownAndMarked() {
    AnalysisWindowFixture window;
    window.Tab()->UseFitFunction(UndeterminedFit);
    window.Analysis()->ShowCurve(CurveAt(1.0, true), QStringLiteral("one"));
    const double tm = tsc::ui::testing::PeakTemperature(1.0);
    window.Tab()->AddPeak(tm - 20);
    window.Tab()->AddPeak(tm);
    window.Tab()->orderChoice->setCurrentIndex(5);
    QVERIFY(window.FitAndWait());
    PeakTable* table = window.Tab()->peakTable;
    const QString energy = table->item(1, PeakTable::kEnergy)->text();
    QVERIFY2(energy.startsWith(QStringLiteral("0.49 ± 99")), qPrintable(energy));
    QVERIFY2(energy.contains(U(tsc::text::kUndeterminedMark)), qPrintable(energy));
    const QString width = table->item(1, PeakTable::kOrder)->text();
    QVERIFY2(width.startsWith(QStringLiteral("0.068 ± 18")), qPrintable(width));
    QVERIFY(table->verticalHeaderItem(1)->text().contains(U(tsc::text::kUndeterminedMark)));
    QVERIFY(!table->verticalHeaderItem(0)->text().contains(U(tsc::text::kUndeterminedMark)));
    QVERIFY(!table->item(0, PeakTable::kEnergy)->text().contains(U(tsc::text::kUndeterminedMark)));
    const QString status = window.Tab()->statusLabel->text();
    QVERIFY2(status.contains(U("要注意")) && status.contains(U("ピーク 2")), qPrintable(status));
  }

  // °C named by the header is read as °C with a note; the check reads a
  // file without a unit as °C.
  void celsiusFilesAreReadAsCelsius() {
    QTemporaryDir dir;
    QByteArray rows;
    for (int i = 0; i < 40; ++i)
      rows += QByteArray::number(100 + i) + ',' +
              QByteArray::number(std::exp(-0.01 * (i - 20) * (i - 20))) + '\n';
    const QString named = dir.filePath(QStringLiteral("named.csv"));
    const QString plain = dir.filePath(QStringLiteral("plain.csv"));
    QVERIFY(WriteFile(named, "Temperature (\xC2\xB0" "C),I\n" + rows));
    QVERIFY(WriteFile(plain, "T,I\n" + rows));
    AnalysisWindowFixture window;
    window.OpenThroughMenu(named);
    QCOMPARE(window.dialogs.boxes.size(), 0);
    const auto firstK = [&] { return window.Tab()->plot->main()->Points(
                                  tsc::ui::analysis::CurvePlot::kData).at(0).x(); };
    QVERIFY2(std::abs(firstK() - 373.15) < 1e-9, qPrintable(QString::number(firstK())));
    QVERIFY2(window.Tab()->statusLabel->text().contains(U("°C")),
             qPrintable(window.Tab()->statusLabel->text()));
    window.OpenThroughMenu(plain);
    QVERIFY(std::abs(firstK() - 100) < 1e-9);
    window.Tab()->celsiusCheck->setChecked(true);  // reads the file again
    QVERIFY(window.WaitForRead());
    QTRY_VERIFY(std::abs(firstK() - 373.15) < 1e-9);
  }

  // A curve without a rate: the field blank and its unit K/s, in both tabs.
  void rateUnitGoesWithItsRate() {
    AnalysisWindowFixture window;
    window.Analysis()->ShowCurve(CurveAt(1.0, true), QStringLiteral("with rate"));
    QCOMPARE(window.Tab()->rateUnitChoice->currentIndex(), 0);  // the file's K/min
    window.Analysis()->ShowCurve(CurveAt(1.0, false), QStringLiteral("without"));
    QVERIFY(window.Tab()->heatingRateEdit->text().isEmpty());
    QCOMPARE(window.Tab()->rateUnitChoice->currentIndex(), 1);
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    tab->AddCurve(CurveAt(1.0, true), QStringLiteral("a"));
    tab->AddCurve(CurveAt(2.0, false), QStringLiteral("b"));
    const auto unitOf = [&](int row) {
      return qobject_cast<QComboBox*>(tab->curveTable->cellWidget(row, HeatingRateTab::kRateUnit))
          ->currentIndex();
    };
    QCOMPARE(unitOf(0), 0);
    QCOMPARE(unitOf(1), 1);
    // Typed as the unit shows: 2 K/s.
    tab->curveTable->item(1, HeatingRateTab::kRate)->setText(QStringLiteral("2"));
    QVERIFY2(std::abs(Energies(tab->resultPanel->toPlainText()).at(0) - 1.0) < 0.02,
             qPrintable(tab->resultPanel->toPlainText()));
  }

  // Under 自動 the search places the count the fit chooses: F4 then F5
  // gives as many peaks as F5 alone.
  void automaticSearchAndFitAgree() {
    AnalysisWindowFixture window;
    // The finder sees more bumps here than the BIC keeps peaks.
    window.OpenThroughMenu(Glocanin("Refglow003.csv"));
    window.Tab()->orderChoice->setCurrentIndex(0);
    window.Tab()->peakCountSpin->setValue(0);
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    const std::size_t chosen = window.Tab()->CurrentFit()->peaks.size();
    window.Tab()->clearPeaksButton->click();
    QVERIFY(window.FindPeaksAndWait());
    QCOMPARE(window.Tab()->startPeaks().size(), chosen);
    QVERIFY(!window.Tab()->CurrentFit());
    QVERIFY(window.FitAndWait());
    QCOMPARE(window.Tab()->CurrentFit()->peaks.size(), chosen);
  }

  // A file that cannot be read: the box has the analysis window's title.
  void unreadableFileBoxHasTheWindowsTitle() {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.csv"));
    QVERIFY(WriteFile(bad, "T,I\n300,1\n301,abc\n"));
    AnalysisWindowFixture window;
    window.OpenThroughMenu(bad);
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QCOMPARE(window.dialogs.boxes[0].caption, U("解析"));
    QVERIFY2(!window.dialogs.boxes[0].text.contains(QLatin1Char('.')) ||
                 window.dialogs.boxes[0].text.contains(QStringLiteral(".csv")),
             qPrintable(window.dialogs.boxes[0].text));
  }

  // The electrode area gives each peak's charge and Nt, which follow the
  // rate as s does (Q = area/β); a curve without a current unit is refused.
  void areaGivesChargeAndTrapDensity() {
    AnalysisWindowFixture window;
    window.form->N4->trigger();
    window.CalculateFromMenu();
    window.menu->analyseRunAction->trigger();
    window.Tab()->orderChoice->setCurrentIndex(0);
    window.Tab()->peakCountSpin->setValue(1);
    window.Tab()->areaEdit->setText(QStringLiteral("100"));
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    const auto charge = [&] { return window.Tab()->CurrentFit()->peaks.at(0).chargeC; };
    const auto density = [&] { return window.Tab()->CurrentFit()->peaks.at(0).trapDensityPerCm2; };
    QVERIFY(charge() && density());
    // 100 mm² is 1 cm²: Nt = Q/e with the calculator's e.
    QVERIFY(std::abs(*density() * 1.602e-19 / *charge() - 1) < 1e-9);
    QVERIFY2(window.Tab()->resultPanel->toPlainText().contains(U("電荷 Q = ")),
             qPrintable(window.Tab()->resultPanel->toPlainText()));
    const double before = *charge();
    const double rate = window.Tab()->heatingRateEdit->text().toDouble();
    window.Tab()->heatingRateEdit->setText(QString::number(2 * rate));
    QVERIFY(std::abs(*charge() / before - 0.5) < 1e-12);

    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.Tab()->areaEdit->setText(QStringLiteral("100"));
    window.Tab()->heatingRateEdit->setText(QStringLiteral("1"));
    window.Tab()->AddPeak(490);
    window.Tab()->fitButton->click();
    QVERIFY(!window.Tab()->Busy());
    QCOMPARE(window.dialogs.boxes.size(), 1);
    QCOMPARE(window.dialogs.boxes[0].text, U(tsc::text::kAreaNeedsUnit));
  }

  // The calculator's curve takes its constants; a measured file CODATA.
  void calculatorCurveGetsItsConstants() {
    AnalysisWindowFixture window;
    tsc::analysis::MeasuredCurve run = CurveAt(1.0, true);  // from a result file
    window.Analysis()->ShowCurve(run, QStringLiteral("run"));
    QCOMPARE(window.Tab()->constantsChoice->currentIndex(), 1);
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    QCOMPARE(window.Tab()->constantsChoice->currentIndex(), 0);
    // The heating-rate tab: its first curve chooses.
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    tab->AddCurve(CurveAt(1.0, true), QStringLiteral("run"));
    QCOMPARE(tab->constantsChoice->currentIndex(), 1);
  }
};

QTEST_MAIN(AnalysisTrustTest)
#include "analysis_trust_test.moc"
