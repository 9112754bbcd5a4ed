// The chart's axes: the two label formats, the round tick values, and the
// automatic scaling that follows every change of the series.
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QtTest>
#include <cmath>
#include <limits>

#include "ui/app_setup.h"
#include "ui/axis_labels.h"
#include "ui/chart_setup.h"

using tsc::ui::GroupedLabel;
using tsc::ui::NiceTicks;
using tsc::ui::ScientificLabel;

class ChartAxesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tsc::ui::SetUpApplicationLook(); }

  void scientificLabel_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");
    QTest::newRow("four decimals, rounded") << 1.23456e-11 << QChar('.') << "1.2346E-11";
    QTest::newRow("trailing zeros and point dropped") << 5e-12 << QChar('.') << "5E-12";
    QTest::newRow("zero") << 0.0 << QChar('.') << "0E+00";
    QTest::newRow("negative zero") << -0.0 << QChar('.') << "0E+00";
    QTest::newRow("plus sign, two digits") << 1.5 << QChar('.') << "1.5E+00";
    QTest::newRow("rounding carries into exponent") << 99999.5 << QChar('.') << "1E+05";
    QTest::newRow("negative") << -2.5e-3 << QChar('.') << "-2.5E-03";
    QTest::newRow("three-digit exponent") << 1e100 << QChar('.') << "1E+100";
    QTest::newRow("smallest normal range") << 2.2250738585072014e-308 << QChar('.')
                                           << "2.2251E-308";
    QTest::newRow("regional comma") << 1.25 << QChar(',') << "1,25E+00";
  }

  void scientificLabel() {
    QFETCH(double, value);
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    QCOMPARE(ScientificLabel(value, separator), text);
  }

  void groupedLabel_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("thousands");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 400.0 << QChar('.') << QChar(',') << "400";
    QTest::newRow("grouped with decimals") << 1234.5 << QChar('.') << QChar(',') << "1,234.5";
    QTest::newRow("millions, three decimals") << 1234567.891 << QChar('.') << QChar(',')
                                              << "1,234,567.891";
    QTest::newRow("fourth decimal rounds away") << 0.0004 << QChar('.') << QChar(',') << "0";
    QTest::newRow("no minus on a rounded zero") << -0.0004 << QChar('.') << QChar(',') << "0";
    QTest::newRow("negative grouped") << -1234.25 << QChar('.') << QChar(',') << "-1,234.25";
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << QChar('.') << QChar(',') << "0.3";
    QTest::newRow("rounding carries a group") << 999.9996 << QChar('.') << QChar(',') << "1,000";
    QTest::newRow("regional separators") << 1234.5 << QChar(',') << QChar('.') << "1.234,5";
  }

  void groupedLabel() {
    QFETCH(double, value);
    QFETCH(QChar, decimal);
    QFETCH(QChar, thousands);
    QFETCH(QString, text);
    QCOMPARE(GroupedLabel(value, decimal, thousands), text);
  }

  void niceTicksOfARun() {
    QCOMPARE(NiceTicks(200, 400, 8), (std::vector<double>{200, 250, 300, 350, 400}));
    const std::vector<double> currents = NiceTicks(1.1e-20, 1.372e-11, 8);
    QCOMPARE(currents.size(), 6u);
    QCOMPARE(ScientificLabel(currents.front(), '.'), QStringLiteral("2E-12"));
    QCOMPARE(ScientificLabel(currents.back(), '.'), QStringLiteral("1.2E-11"));
  }

  // Ticks stay inside the range, rise, are few, and the search ends, for
  // ranges from the narrowest to the widest a double holds.
  void niceTicksBounds_data() {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<bool>("expectTicks");
    const double big = std::numeric_limits<double>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("whole double range") << -big << big << true;
    QTest::newRow("subnormal range") << 0.0 << 5e-324 << true;
    QTest::newRow("far from zero, narrow") << 1e300 << 1.0000000000000002e300 << true;
    QTest::newRow("negative") << -5e-12 << -1e-12 << true;
    QTest::newRow("empty") << 3.0 << 3.0 << false;
    QTest::newRow("reversed") << 4.0 << 3.0 << false;
    QTest::newRow("nan") << nan << 1.0 << false;
    QTest::newRow("infinite") << 0.0 << inf << false;
  }

  void niceTicksBounds() {
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(bool, expectTicks);
    const std::vector<double> ticks = NiceTicks(min, max, 8);
    QCOMPARE(!ticks.empty(), expectTicks);
    QVERIFY(ticks.size() <= 9);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      QVERIFY(ticks[i] >= min && ticks[i] <= max);
      if (i > 0) QVERIFY(ticks[i] > ticks[i - 1]);
    }
  }

  // The axes span the points after each change, labels sit on the ticks,
  // and values that are not finite do not stretch them.
  void axesFollowTheSeries() {
    QChartView view;
    view.resize(513, 417);
    QLineSeries* series = tsc::ui::SetUpChart(&view);
    auto* bottom = qobject_cast<QCategoryAxis*>(view.chart()->axes(Qt::Horizontal).first());
    auto* left = qobject_cast<QCategoryAxis*>(view.chart()->axes(Qt::Vertical).first());
    QVERIFY(bottom && left);
    QVERIFY(left->categoriesLabels().isEmpty());

    series->replace(QList<QPointF>{{1000, 1e-12},
                                   {1500, std::numeric_limits<double>::infinity()},
                                   {2500, 4e-12}});
    QCOMPARE(bottom->min(), 1000.0);
    QCOMPARE(bottom->max(), 2500.0);
    QCOMPARE(left->min(), 1e-12);
    QCOMPARE(left->max(), 4e-12);
    QVERIFY(bottom->categoriesLabels().contains(QStringLiteral("2,000")));
    QCOMPARE(bottom->endValue(QStringLiteral("2,000")), 2000.0);
    QVERIFY(left->categoriesLabels().contains(QStringLiteral("2E-12")));
    for (const QString& label : left->categoriesLabels())
      QCOMPARE(ScientificLabel(left->endValue(label), '.'), label);

    // One point still gets a span around it.
    series->replace(QList<QPointF>{{300, 0}});
    QVERIFY(bottom->min() < 300 && bottom->max() > 300);
    QVERIFY(left->min() < 0 && left->max() > 0);
    QVERIFY(left->categoriesLabels().contains(QStringLiteral("0E+00")));

    series->clear();
    QVERIFY(left->categoriesLabels().isEmpty());
    QVERIFY(bottom->categoriesLabels().isEmpty());
  }
};

QTEST_MAIN(ChartAxesTest)
#include "chart_axes_test.moc"
