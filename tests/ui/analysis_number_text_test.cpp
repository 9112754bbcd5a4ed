// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis window's number rules: a value with its error, the scale
// of the current axis from about 1e-20 A up, and the tick step.
#include <QtTest>
#include <cmath>
#include <limits>
#include <optional>

#include "ui/analysis/intensity_scale.h"
#include "ui/plot/nice_axis.h"
#include "ui/analysis/value_text.h"

using namespace tsc::ui::analysis;
using tsc::ui::plot::NiceStep;
using tsc::ui::plot::StepDecimals;

class AnalysisNumberTextTest : public QObject {
  Q_OBJECT

 private slots:
  void valueWithError_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("sigma");  // NaN: none
    QTest::addColumn<QString>("expected");
    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("energy") << 1.18234 << 0.00123 << QString::fromUtf8("1.1823 ± 0.0012");
    QTest::newRow("temperature") << 490.47 << 0.031 << QString::fromUtf8("490.470 ± 0.031");
    QTest::newRow("error above 10") << 12345.6 << 23.0 << QString::fromUtf8("12346 ± 23");
    QTest::newRow("frequency") << 8.013e10 << 1.2e9 << QString::fromUtf8("(8.01 ± 0.12)e+10");
    QTest::newRow("small current") << 3.2e-13 << 4e-15
                                   << QString::fromUtf8("(3.200 ± 0.040)e-13");
    QTest::newRow("error larger than value") << 0.5 << 3.0 << QString::fromUtf8("0.5 ± 3.0");
    // A curve without noise: seven digits and "less than one in the last".
    QTest::newRow("tiny error") << 0.80005604852 << 6.8e-10
                                << QString::fromUtf8("0.8000560(<1)");
    QTest::newRow("tiny error, temperature") << 378.084804393 << 1.1e-8
                                             << QString::fromUtf8("378.0848(<1)");
    QTest::newRow("tiny error, large value") << 1.234567891e12 << 2.1e3
                                             << QString::fromUtf8("1.234568(<1)e+12");
    // s known to no digit: the value's own power of ten.
    QTest::newRow("error above a large value") << 5e17 << 1.2e18
                                               << QString::fromUtf8("(5 ± 12)e+17");
    QTest::newRow("error rounds up a decade") << 2.0 << 0.0996 << QString::fromUtf8("2.00 ± 0.10");
    QTest::newRow("no error") << 1.18234 << none << QStringLiteral("1.182");
    QTest::newRow("zero error") << 1.18234 << 0.0 << QStringLiteral("1.182");
    QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << 1.0
                                << QStringLiteral("-");
  }
  void valueWithError() {
    QFETCH(double, value);
    QFETCH(double, sigma);
    QFETCH(QString, expected);
    const std::optional<double> error = std::isnan(sigma) ? std::nullopt : std::optional(sigma);
    QCOMPARE(QString::fromStdString(ValueErrorText(value, error)), expected);
  }

  void separatorIsPassedIn() {
    QCOMPARE(QString::fromStdString(ValueErrorText(1.18234, 0.00123, ',')),
             QString::fromUtf8("1,1823 ± 0,0012"));
    QCOMPARE(QString::fromStdString(ExactText(0.1, ',')), QStringLiteral("0,1"));
  }

  // Copying keeps every digit: the text reads back as the same double.
  void exactTextRoundTrips() {
    for (double v : {0.1, 1.0 / 3.0, 1.182345678901234, 8.0e10, 1e-20, -2.5e300}) {
      const std::string text = ExactText(v);
      QCOMPARE(std::stod(text), v);
    }
  }

  void intensityScale_data() {
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("amperesPerUnit");  // 0: arbitrary units
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("unit");
    QTest::newRow("1e-20 A") << 1e-20 << 1.0 << 1e21 << QStringLiteral("zA");
    QTest::newRow("femtoamperes") << 3.2e-13 << 1.0 << 1e15 << QStringLiteral("fA");
    QTest::newRow("run in pA") << 450.0 << 1e-12 << 1.0 << QStringLiteral("pA");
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
    QVERIFY2(std::abs(scale.factor / factor - 1) < 1e-12, qPrintable(QString::number(scale.factor)));
    QCOMPARE(QString::fromStdString(scale.unitText), unit);
    // The largest value shown lies in [1, 1000), short on the axis.
    if (largest > 0 && !unit.isEmpty()) {
      const double shown = largest * scale.factor;
      QVERIFY2(shown >= 1 - 1e-9 && shown < 1000, qPrintable(QString::number(shown)));
    }
  }

  void tickSteps_data() {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");
    QTest::newRow("whole curve") << 301.0 << 556.0 << 50.0 << 0;
    QTest::newRow("zoomed") << 400.1 << 400.35 << 0.05 << 2;
    QTest::newRow("scaled current") << 0.0 << 7.3 << 2.0 << 0;
    QTest::newRow("empty range") << 5.0 << 5.0 << 1.0 << 0;
  }
  void tickSteps() {
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    QFETCH(int, decimals);
    const double got = NiceStep(min, max, 6);
    QVERIFY2(std::abs(got / step - 1) < 1e-9, qPrintable(QString::number(got)));
    QCOMPARE(StepDecimals(got), decimals);
  }
};

QTEST_MAIN(AnalysisNumberTextTest)
#include "analysis_number_text_test.moc"
