// SPDX-License-Identifier: GPL-3.0-or-later
// The heating-rate tab's global fit: curves of one first-order trap at four
// rates fitted at once give back its E and s, off the window's thread; the
// button cancels a fit that runs; without every rate it asks for them.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>
#include <cmath>
#include <utility>

#include "analysis_fixture.h"
#include "analysis_model_curves.h"
#include "text/global_fit_ui_texts.h"
#include "ui/analysis/heating_rate/global_fit_panel.h"
#include "ui/analysis/heating_rate/heating_rate_tab.h"

using tsc::ui::analysis::GlobalFitPanel;
using tsc::ui::analysis::HeatingRateTab;
using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::CurveAt;
using tsc::ui::testing::kEnergyEv;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The number after the label, without the "(<1)" of a value whose error is
// below its last digit.
double After(const QString& text, const QString& label) {
  const qsizetype at = text.indexOf(label);
  if (at < 0) return std::nan("");
  return text.mid(at + label.size())
      .section(QLatin1Char(' '), 0, 0)
      .section(QLatin1Char('('), 0, 0)
      .toDouble();
}

}  // namespace

class AnalysisGlobalFitTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  void fourRatesGiveTheSharedTrap() {
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    for (double beta : {0.5, 1.0, 2.0, 4.0}) tab->AddCurve(CurveAt(beta, true), QString());
    GlobalFitPanel* panel = tab->globalFit;
    QSignalSpy finished(panel, &GlobalFitPanel::Finished);
    panel->fitButton->click();
    QVERIFY(panel->running());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    const QString result = panel->resultText->toPlainText();
    QVERIFY2(std::abs(After(result, QStringLiteral("E = ")) - kEnergyEv) < 0.01, qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("log10 s = ")), qPrintable(result));
    QCOMPARE(panel->fitButton->text(), U(tsc::text::kGlobalFitButton));
  }

  void theButtonCancelsARunningFit() {
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    for (double beta : {0.5, 1.0}) tab->AddCurve(CurveAt(beta, true), QString());
    GlobalFitPanel* panel = tab->globalFit;
    QSignalSpy finished(panel, &GlobalFitPanel::Finished);
    panel->fitButton->click();
    QVERIFY(panel->running());
    panel->fitButton->click();  // at once: the window does not wait for the worker
    QVERIFY(!panel->running());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(panel->resultText->toPlainText(), U(tsc::text::kGlobalFitCancelled));
  }

  // The models the library's global fit takes, each with its own parameter
  // in the result under the peak table's name for it.
  void theChoiceHoldsTheModelsOfTheGlobalFit() {
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    GlobalFitPanel* panel = tab->globalFit;
    QStringList offered;
    for (int i = 0; i < panel->orderBox->count(); ++i) offered << panel->orderBox->itemText(i);
    QCOMPARE(offered, (QStringList{U("一次"), U("二次"), U("一般"), U("OTOR"), U("混合次数")}));
    for (double beta : {0.5, 2.0}) tab->AddCurve(CurveAt(beta, true), QString());
    for (const auto& [choice, label] : {std::pair{3, QStringLiteral("R = ")},
                                        std::pair{4, QStringLiteral("α = ")}}) {
      panel->orderBox->setCurrentIndex(choice);
      QSignalSpy finished(panel, &GlobalFitPanel::Finished);
      panel->fitButton->click();
      QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
      const QString result = panel->resultText->toPlainText();
      // A first-order trap: R and α near their first-order end, 0; the
      // value may be written "(1.0 ± 0.1)e-06".
      const QRegularExpressionMatch value =
          QRegularExpression(QRegularExpression::escape(label) +
                             QStringLiteral(R"(\(?([0-9.]+)[^)\n]*\)?(e[-+][0-9]+)?)"))
              .match(result);
      QVERIFY2(value.hasMatch(), qPrintable(result));
      QVERIFY2((value.captured(1) + value.captured(2)).toDouble() < 0.05, qPrintable(result));
      QVERIFY2(std::abs(After(result, QStringLiteral("E = ")) - kEnergyEv) < 0.02,
               qPrintable(result));
    }
  }

  void aMissingRateOrASingleCurveIsRefused() {
    AnalysisWindowFixture window;
    HeatingRateTab* tab = window.Analysis()->heatingRate;
    tab->AddCurve(CurveAt(1.0, true), QString());
    tab->globalFit->fitButton->click();
    QVERIFY(!tab->globalFit->running());
    QCOMPARE(tab->globalFit->resultText->toPlainText(), U(tsc::text::kGlobalFitNeedsRates));
    tab->AddCurve(CurveAt(2.0, false), QString());  // no rate in its file
    tab->globalFit->fitButton->click();
    QVERIFY(!tab->globalFit->running());
    QCOMPARE(tab->globalFit->resultText->toPlainText(), U(tsc::text::kGlobalFitNeedsRates));
  }
};

QTEST_MAIN(AnalysisGlobalFitTest)
#include "analysis_global_fit_test.moc"
