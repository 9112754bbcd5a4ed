// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis window's number rules: the scale of the current axis from
// about 1e-20 A up, and the tick step. (A value with its error: see
// tests/analysis/common/value_text_test.cpp.)
#include <QtTest>
#include <cmath>
#include <limits>
#include <optional>

#include "ui/analysis/intensity_scale.h"
#include "ui/plot/nice_axis.h"

using namespace tsc::ui::analysis;
using tsc::ui::plot::NiceStep;
using tsc::ui::plot::StepDecimals;

// Checks two pure number rules of the plots, each through a table of rows that Qt Test feeds one
// by one from a _data slot to the slot of the same name. The first asks ScaleFor for a factor and
// a unit text; the second asks NiceStep for a tick step and passes that result on to StepDecimals.
// No window is opened and the rows share no state.
class AnalysisNumberTextTest : public QObject {
  Q_OBJECT

 private slots:
  void intensityScale_data() {
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("amperesPerUnit");  // 0: arbitrary units
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("unit");
    QTest::newRow("1e-20 A") << 1e-20 << 1.0 << 1e21 << QStringLiteral("zA");
    QTest::newRow("femtoamperes") << 3.2e-13 << 1.0 << 1e15 << QStringLiteral("fA");
    QTest::newRow("run in pA") << 450.0 << 1e-12 << 1.0 << QStringLiteral("pA");
    // 4500 pA times 1e-3 reads 4.5 on the axis, so the factor applies to the run's own unit, not
    // to amperes.
    QTest::newRow("run in pA, nA range") << 4500.0 << 1e-12 << 1e-3 << QStringLiteral("nA");
    QTest::newRow("microamperes") << 2.5 << 1e-6 << 1.0 << QString::fromUtf8("μA");
    QTest::newRow("exactly 1 mA") << 1e-3 << 1.0 << 1e3 << QStringLiteral("mA");
    QTest::newRow("counts") << 4.1e5 << 0.0 << 1e-3 << QString::fromUtf8("×10³");
    QTest::newRow("small counts") << 12.0 << 0.0 << 1.0 << QString();
    QTest::newRow("tiny counts") << 2e-7 << 0.0 << 1e9 << QString::fromUtf8("×10⁻⁹");
    QTest::newRow("flat zero") << 0.0 << 0.0 << 1.0 << QString();
  }
  void intensityScale() {
    QFETCH(double, largest);
    QFETCH(double, amperesPerUnit);
    QFETCH(double, factor);
    QFETCH(QString, unit);
    const auto scale =
        ScaleFor(largest, amperesPerUnit > 0 ? std::optional(amperesPerUnit) : std::nullopt);
    // Compared as a ratio, since the factors run from 1e-3 to 1e21; every row therefore needs a
    // nonzero factor.
    QVERIFY2(std::abs(scale.factor / factor - 1) < 1e-12, qPrintable(QString::number(scale.factor)));
    QCOMPARE(QString::fromStdString(scale.unitText), unit);
    // The largest value shown lies in [1, 1000), short on the axis.
    if (largest > 0 && !unit.isEmpty()) {
      const double shown = largest * scale.factor;
      // The lower bound has slack because 1e-3 * 1e3 may round to just under 1.
      QVERIFY2(shown >= 1 - 1e-9 && shown < 1000, qPrintable(QString::number(shown)));
    }
  }

  void tickSteps_data() {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");
    // A span of 255 over 6 is 42.5, and the step expected is the rounder 50.
    QTest::newRow("whole curve") << 301.0 << 556.0 << 50.0 << 0;
    QTest::newRow("zoomed") << 400.1 << 400.35 << 0.05 << 2;
    QTest::newRow("scaled current") << 0.0 << 7.3 << 2.0 << 0;
    // With no span to divide, the step must still be usable: 1.
    QTest::newRow("empty range") << 5.0 << 5.0 << 1.0 << 0;
  }
  void tickSteps() {
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    QFETCH(int, decimals);
    const double got = NiceStep(min, max, 6);
    QVERIFY2(std::abs(got / step - 1) < 1e-9, qPrintable(QString::number(got)));
    // Takes the computed step, not the table's, so rounding error in it must not add decimals.
    QCOMPARE(StepDecimals(got), decimals);
  }
};

QTEST_MAIN(AnalysisNumberTextTest)
#include "analysis_number_text_test.moc"
