// SPDX-License-Identifier: GPL-3.0-or-later
// The deconvolution tab's models beyond the kinetic orders: each one's own
// curve (the forward model) fitted back, its parameter in the peak table's
// fourth column under its own name, in the results file and on the
// clipboard, and the choice kept through a saved analysis.
#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "analysis/common/constants.h"
#include "analysis/kinetics/trap_models.h"
#include "analysis_fixture.h"
#include "text/cp932.h"
#include "ui/analysis/deconvolution/peak_table.h"

using tsc::analysis::ModelTrapLevel;
using tsc::analysis::TrapModel;
using tsc::ui::analysis::PeakTable;
using tsc::ui::testing::AnalysisWindowFixture;

// QTest carries the model column as a meta-type value, so the enum is declared here at namespace
// scope, ahead of the addColumn and QFETCH that name it.
Q_DECLARE_METATYPE(TrapModel)

class AnalysisModelsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  // The choice is an index into the tab's orderChoice and has to select the same model that
  // generates the curve. The last two rows share column title and key, so those texts alone cannot
  // tell them apart; the model, parameter and index do.
  void modelFittedBackAndKept_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<TrapModel>("model");
    QTest::addColumn<double>("parameter");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("key");
    QTest::newRow("otor") << 3 << TrapModel::kOtor << 0.3 << "R" << "R";
    QTest::newRow("mixed") << 4 << TrapModel::kMixedOrder << 0.6 << "α" << "alpha";
    QTest::newRow("gauss") << 5 << TrapModel::kGaussianDepths << 0.05 << "σE [eV]" << "E_width";
    QTest::newRow("expdist") << 6 << TrapModel::kExponentialDepths << 0.03 << "σE [eV]"
                             << "E_width";
  }
  void modelFittedBackAndKept() {
    QFETCH(int, choice);
    QFETCH(TrapModel, model);
    QFETCH(double, parameter);
    QFETCH(QString, column);
    QFETCH(QString, key);
    const ModelTrapLevel trap{model, 1.0, 1e12, 1e6, parameter};
    tsc::analysis::MeasuredCurve curve;
    // Both ends are included, which gives 181 points 1 K apart.
    for (double t = 300.0; t <= 480.0; t += 1.0) curve.temperaturesK.push_back(t);
    curve.signal = tsc::analysis::ModelGlowCurve({&trap, 1}, {0.0, 1.0}, curve.temperaturesK,
                                                 tsc::analysis::kCodata2018);
    QTemporaryDir dir;
    const QString analysisPath = dir.filePath(QStringLiteral("analysis.json"));
    {
      AnalysisWindowFixture window;
      window.Tab()->SetCurve(curve, QStringLiteral("model"), QString());
      // The curve is handed over without a heating rate, so the one it was generated with, 1 K/s,
      // is entered by hand.
      window.Tab()->heatingRateEdit->setText(QStringLiteral("1"));
      window.Tab()->rateUnitChoice->setCurrentIndex(1);
      window.Tab()->orderChoice->setCurrentIndex(choice);
      window.Tab()->AddPeak(385.0);
      QVERIFY(window.FitAndWait());
      const auto fit = window.Tab()->CurrentFit();
      QVERIFY(fit);
      QCOMPARE(fit->peaks.size(), std::size_t{1});
      QVERIFY(fit->peaks[0].modelParameter);
      // Relative for the parameter, so 0.03 may come back as 0.0297 to 0.0303; the energy below is
      // held to an absolute 2 meV.
      QVERIFY(std::abs(*fit->peaks[0].modelParameter / parameter - 1.0) < 0.01);
      QVERIFY(std::abs(fit->peaks[0].energyEv - 1.0) < 2e-3);

      auto* table = window.Analysis()->findChild<PeakTable*>(QStringLiteral("PeakTable"));
      QVERIFY(table);
      QCOMPARE(table->horizontalHeaderItem(PeakTable::kOrder)->text(), column);
      // The fitted value, not b's 1 (a curve without noise: "0.3000000(<1)").
      const QString cell = table->item(0, PeakTable::kOrder)->text();
      // Cutting at the bracket and then at a space leaves "0.3000000" of "0.3000000(<1)". Text
      // that is no number converts to 0, which gives a deviation of 1 and fails.
      QVERIFY2(std::abs(cell.section(QLatin1Char('('), 0, 0).section(QLatin1Char(' '), 0, 0)
                                .toDouble() / parameter - 1.0) < 0.01,
               qPrintable(cell));
      const QStringList copied = table->CopyText().split(QLatin1Char('\n'));
      // Splitting at tabs compares whole headings, so a short one such as "R" cannot match inside
      // a longer one.
      QVERIFY(copied[0].split(QLatin1Char('\t')).contains(column));

      const QString resultsPath = dir.filePath(QStringLiteral("results.csv"));
      window.dialogs.answers.push_back(resultsPath);
      window.Tab()->saveResultsButton->click();
      QFile results(resultsPath);
      QVERIFY(results.open(QIODevice::ReadOnly));
      const QString text =
          QString::fromStdString(tsc::text::Cp932ToUtf8(results.readAll().toStdString()));
      // The commas on both sides pin the key as a full column name, directly followed by its sigma
      // column.
      QVERIFY2(text.contains(QStringLiteral(",%1,sigma_%1,").arg(key)), qPrintable(text));

      window.dialogs.answers.push_back(analysisPath);
      window.Tab()->saveAnalysisButton->click();
      QVERIFY(window.dialogs.boxes.isEmpty());
    }
    AnalysisWindowFixture again;
    // Attached before the click, so a fit finishing early is still counted. Opening the analysis
    // fits again, hence the long timeout.
    QSignalSpy fitted(again.Tab(), &tsc::ui::analysis::DeconvolutionTab::FitDone);
    again.dialogs.answers.push_back(analysisPath);
    again.Tab()->openAnalysisButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(fitted.count(), 1, 60000);
    QCOMPARE(again.Tab()->orderChoice->currentIndex(), choice);
  }
};

QTEST_MAIN(AnalysisModelsTest)
#include "analysis_models_test.moc"
